#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace zelk {
namespace {

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

std::shared_ptr<const MappedFile> MappedFile::map(const std::filesystem::path& path, std::size_t padding,
                                                  struct stat* info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t file_span = round_up(size, page_size());
    const std::size_t mapped = round_up(size + padding + 1, page_size());
    // Not populated at once: that would hold the process's memory map locked for the whole
    // file, stalling every other thread that starts or touches new memory meanwhile.
    // Zero pages first, then the file over their beginning: the bytes past its end read as
    // zero, where a mapping of the file alone would fault on the pages beyond it.
    void* area = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area != MAP_FAILED && file_span > 0 &&
        ::mmap(area, file_span, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        const int error = errno;
        ::munmap(area, mapped);
        errno = error;
        area = MAP_FAILED;
    }
    if (area == MAP_FAILED) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    if (info) *info = status;
    return std::shared_ptr<const MappedFile>(new MappedFile(fd, static_cast<const char*>(area), size, mapped));
}

MappedFile::~MappedFile() {
    ::munmap(const_cast<char*>(data_), mapped_);
    ::close(fd_);
}

}  // namespace zelk
