#include "shell/owner_only_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

void write_owner_only_log(const std::filesystem::path& file, const std::string& lines, bool from_the_start) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (from_the_start ? O_TRUNC : O_APPEND);
    const int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);  // a log left by an older version may be readable by others
    for (std::size_t at = 0; at < lines.size();) {
        const ssize_t written = ::write(fd, lines.data() + at, lines.size() - at);
        if (written <= 0) break;
        at += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace zelk
