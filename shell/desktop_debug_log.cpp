#include "shell/desktop_debug_log.h"

#include <ctime>
#include <fstream>

#include "base/json_file.h"
#include "base/local_time.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {

namespace {

std::filesystem::path log_path(const std::filesystem::path& storage_dir) { return storage_dir / "desktop_debug.log"; }

}  // namespace

void write_desktop_start_log(const std::filesystem::path& storage_dir, const std::filesystem::path& port_file) {
    std::ofstream log(log_path(storage_dir), std::ios::trunc);
    if (!log) return;
    log << "Desktop app started at " << local_time_text("%Y-%m-%d %H:%M:%S") << "\n";
    log << "Port file path: " << port_file.string() << "\n";
    std::error_code ec;
    bool exists = std::filesystem::exists(port_file, ec);
    log << "Port file exists: " << (exists ? "True" : "False") << "\n";
    if (exists) {
        if (auto content = read_whole_file(port_file)) log << "Port file content: " << text::strip_utf8(*content) << "\n";
    }
}

void append_probe_result(const std::filesystem::path& storage_dir, int port) {
    std::ofstream log(log_path(storage_dir), std::ios::app);
    if (log) log << "get_active_mcp_port() returned: " << port << "\n";
}

}  // namespace zelk
