#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_file.h"

namespace zelk {
namespace {

std::size_t page_size() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// A file with no name in `dir`, open for reading and writing: nobody else can open it.
int nameless_file_in(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // File systems without nameless files: a private name, gone at once.
    std::string pattern = (dir / ".snapshot-XXXXXX").string();
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(pattern.c_str());
    return named;
}

bool copy_all(int from, int to) {
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied > 0) continue;
        if (copied == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return false;
        // No copy in the kernel between these two: through a buffer.
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(from, buffer, sizeof buffer);
            if (got == 0) return true;
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            for (ssize_t written = 0; written < got;) {
                const ssize_t n = ::write(to, buffer + written, static_cast<std::size_t>(got - written));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                written += n;
            }
        }
    }
}

// A private copy of the file, made by the kernel beside it (or in the temporary folder), so
// that another program writing the file in place (a copy over it, an editor's save, a
// truncation) can neither shrink what is mapped, which would end the process with SIGBUS,
// nor change text already read. The copy lives in the page cache like the file, not in our
// memory, and is gone with its descriptor. -1 with errno set when none can be made.
int private_copy_of(int fd, const std::filesystem::path& path) {
    for (const std::filesystem::path& dir : {path.parent_path(), std::filesystem::path("/tmp")}) {
        if (dir.empty()) continue;
        const int copy = nameless_file_in(dir);
        if (copy < 0) continue;
        if (copy_all(fd, copy)) return copy;
        const int error = errno;
        ::close(copy);
        errno = error;
        return -1;
    }
    return -1;
}

}  // namespace

struct MappedFile::Storage {
    int copy;  // the private copy, open for reading
    void* area;
    std::size_t length;
    ~Storage() {
        ::munmap(area, length);
        ::close(copy);
    }
};

MappedFile::MappedFile(std::unique_ptr<Storage> storage, const char* data, std::size_t size, std::size_t readable)
    : storage_(std::move(storage)), data_(data), size_(size), readable_(readable) {}

MappedFile::~MappedFile() = default;

std::shared_ptr<const MappedFile> MappedFile::map(const std::filesystem::path& path, std::size_t padding,
                                                  FileIdentity* version) {
    const int original = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (original < 0) return nullptr;
    FileIdentity status = file_identity_of(original);
    if (!status.exists) {
        const int error = errno;
        ::close(original);
        errno = error;
        return nullptr;
    }
    const int fd = private_copy_of(original, path);
    ::close(original);
    if (fd < 0) return nullptr;
    // The caller learns which version of the file it has (identity and time), with the size
    // that was copied.
    struct stat copied {};
    if (::fstat(fd, &copied) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    status.size = copied.st_size;
    const auto size = static_cast<std::size_t>(copied.st_size);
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
    if (version) *version = status;
    return std::shared_ptr<const MappedFile>(new MappedFile(std::unique_ptr<Storage>(new Storage{fd, area, mapped}),
                                                            static_cast<const char*>(area), size, mapped));
}

bool MappedFile::append_to(int descriptor, std::string_view run) const {
    auto offset = static_cast<off_t>(run.data() - data_);
    while (!run.empty()) {
        const ssize_t copied = ::copy_file_range(storage_->copy, &offset, descriptor, nullptr, run.size(), 0);
        if (copied > 0) {
            run.remove_prefix(static_cast<std::size_t>(copied));
        } else if (copied < 0 && errno == EINTR) {
            continue;
        } else if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // No copy in the kernel between these two files: from the mapping.
            return write_all(descriptor, std::span(&run, 1));
        } else {
            if (copied == 0) errno = EIO;  // the copy is shorter than its mapping
            return false;
        }
    }
    return true;
}

}  // namespace zelk
