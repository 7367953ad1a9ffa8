#pragma once
#include <filesystem>

namespace zelk {

// desktop_debug.log: written at every desktop start, never a reason to fail.
void write_desktop_start_log(const std::filesystem::path& storage_dir, const std::filesystem::path& port_file);
void append_probe_result(const std::filesystem::path& storage_dir, int port);

}  // namespace zelk
