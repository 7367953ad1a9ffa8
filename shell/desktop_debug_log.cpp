#include "shell/desktop_debug_log.h"

#include <ctime>
#include <string>

#include "base/json_file.h"
#include "base/local_time.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/utf8_path.h"
#include "shell/owner_only_log.h"

namespace zelk {

namespace {

std::filesystem::path log_path(const std::filesystem::path& storage_dir) { return storage_dir / "desktop_debug.log"; }

}  // namespace

void write_desktop_start_log(const std::filesystem::path& storage_dir, const std::filesystem::path& port_file) {
    std::string log = "Desktop app started at " + local_time_text("%Y-%m-%d %H:%M:%S") + "\n";
    log += "Port file path: " + utf8_from_path(port_file) + "\n";
    std::error_code ec;
    const bool exists = std::filesystem::exists(port_file, ec);
    log += std::string("Port file exists: ") + (exists ? "True" : "False") + "\n";
    if (exists) {
        if (auto content = read_whole_file(port_file)) log += "Port file content: " + text::strip_utf8(*content) + "\n";
    }
    write_owner_only_log(log_path(storage_dir), log, true);
}

void append_probe_result(const std::filesystem::path& storage_dir, int port) {
    write_owner_only_log(log_path(storage_dir), "get_active_mcp_port() returned: " + std::to_string(port) + "\n", false);
}

}  // namespace zelk
