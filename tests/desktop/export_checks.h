#pragma once
// What the export tests of both systems share: how an outcome prints, generous limits, and
// reading what a stand-in program recorded.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/conversation_export.h"
#include "support/temp_dir.h"

namespace zelk {

// How a failed expectation shows an outcome.
inline void PrintTo(const ExportOutcome& outcome, std::ostream* os) {
    static constexpr const char* KINDS[] = {"saved", "cancelled", "failed"};
    *os << KINDS[static_cast<int>(outcome.kind)] << " (" << outcome.path << ", \"" << outcome.error << "\")";
}

}  // namespace zelk

namespace zelk::testing {

using namespace std::chrono_literals;

// Limits no stand-in comes near, however loaded the machine; each slow case shortens its own.
inline const ExportLimits GENEROUS{.dialog = 10s, .pdf = 10s, .show = 10s};

inline constexpr const char* EDGE_MISSING = "未找到 Edge 浏览器，无法生成 PDF";

// The NUL-separated arguments a stand-in recorded.
inline std::vector<std::string> recorded_args(const std::filesystem::path& file) {
    std::vector<std::string> args;
    const std::string text = read_text(file);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

inline bool wait_for_file(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

inline std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) found.push_back(entry.path());
    return found;
}

}  // namespace zelk::testing
