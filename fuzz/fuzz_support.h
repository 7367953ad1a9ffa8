#pragma once
// What the fuzz targets share: a scratch home for everything a target writes, and the
// check that turns a broken promise into a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "support/temp_dir.h"

namespace zelk::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A scratch directory that stands in for the home directory and the editor's settings
// folder for the whole run, so nothing a target writes lands outside it. Removed at exit.
inline const std::filesystem::path& scratch_home() {
    static const testing::TempDir dir;
    static const bool pointed_at = [] {
        for (const char* name : {"HOME", "APPDATA", "XDG_CONFIG_HOME"}) setenv(name, dir.path().c_str(), 1);
        return true;
    }();
    (void)pointed_at;
    return dir.path();
}

// Where a broken promise is reported: the standard error as it was before libFuzzer ran.
// With -close_fd_mask it closes descriptor 2 before the first input, and a message written
// there would be lost; this copy is taken while the program's statics are set up, earlier.
inline const int report_fd = ::dup(STDERR_FILENO);

// A property the code promises; when it does not hold, the input is a finding.
inline void check(bool holds, const char* promise) {
    if (holds) return;
    const std::string line = std::string("[fuzz] broken promise: ") + promise + "\n";
    const int fd = report_fd >= 0 ? report_fd : STDERR_FILENO;
    for (std::size_t written = 0; written < line.size();) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    std::abort();
}

}  // namespace zelk::fuzz
