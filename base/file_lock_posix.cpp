#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zelk {

FileLock::FileLock(const std::filesystem::path& lock_file) {
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + lock_file.string());
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "cannot lock " + lock_file.string());
    }
    handle_ = fd;
}

FileLock::~FileLock() {
    ::close(static_cast<int>(handle_));  // releases the lock
}

}  // namespace zelk
