#include "base/system_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace zelk {

int open_for_reading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int create_new_file(const std::filesystem::path& path, std::filesystem::perms mode) {
    const auto wanted = static_cast<mode_t>(mode & std::filesystem::perms::mask);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, wanted);
    // The umask may have taken bits away from the mode asked for.
    if (fd >= 0 && ::fchmod(fd, wanted) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

std::ptrdiff_t read_some(int descriptor, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::ptrdiff_t write_some(int descriptor, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written >= 0 || errno != EINTR) return written;
    }
}

bool write_all(int descriptor, std::span<const std::string_view> content) {
    std::vector<std::string_view> pieces(content.begin(), content.end());
    std::size_t next = 0;
    std::vector<iovec> batch;
    for (;;) {
        while (next < pieces.size() && pieces[next].empty()) ++next;
        if (next == pieces.size()) return true;
        batch.clear();
        for (std::size_t i = next; i < pieces.size() && batch.size() < 1024; ++i) {
            batch.push_back({const_cast<char*>(pieces[i].data()), pieces[i].size()});
        }
        const ssize_t written = ::writev(descriptor, batch.data(), static_cast<int>(batch.size()));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (auto left = static_cast<std::size_t>(written); left > 0; ++next) {
            const std::size_t taken = std::min(left, pieces[next].size());
            pieces[next].remove_prefix(taken);
            left -= taken;
            if (!pieces[next].empty()) break;
        }
    }
}

bool flush_to_disk(int descriptor) { return ::fsync(descriptor) == 0; }

bool close_file(int descriptor) { return ::close(descriptor) == 0; }

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

bool create_private_directory(const std::filesystem::path& path) { return ::mkdir(path.c_str(), S_IRWXU) == 0; }

bool file_name_may_hold(char c) { return c != '\0'; }

}  // namespace zelk
