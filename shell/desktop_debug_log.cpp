#include "shell/desktop_debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "base/json_file.h"
#include "base/local_time.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {

namespace {

std::filesystem::path log_path(const std::filesystem::path& storage_dir) { return storage_dir / "desktop_debug.log"; }

// Adds lines to the log, which only its owner may read (it names the storage folder).
void append_to_log(const std::filesystem::path& storage_dir, const std::string& lines, bool from_the_start) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (from_the_start ? O_TRUNC : O_APPEND);
    const int fd = ::open(log_path(storage_dir).c_str(), flags, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);  // a log left by an older version may be readable by others
    for (std::size_t at = 0; at < lines.size();) {
        const ssize_t written = ::write(fd, lines.data() + at, lines.size() - at);
        if (written <= 0) break;
        at += static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace

void write_desktop_start_log(const std::filesystem::path& storage_dir, const std::filesystem::path& port_file) {
    std::string log = "Desktop app started at " + local_time_text("%Y-%m-%d %H:%M:%S") + "\n";
    log += "Port file path: " + port_file.string() + "\n";
    std::error_code ec;
    const bool exists = std::filesystem::exists(port_file, ec);
    log += std::string("Port file exists: ") + (exists ? "True" : "False") + "\n";
    if (exists) {
        if (auto content = read_whole_file(port_file)) log += "Port file content: " + text::strip_utf8(*content) + "\n";
    }
    append_to_log(storage_dir, log, true);
}

void append_probe_result(const std::filesystem::path& storage_dir, int port) {
    append_to_log(storage_dir, "get_active_mcp_port() returned: " + std::to_string(port) + "\n", false);
}

}  // namespace zelk
