#pragma once
// Stand-in programs first on PATH for what an export starts: the save dialog (zenity), the
// browser and the file manager (gdbus, xdg-open), with HOME, TMPDIR and an output folder of
// their own. Each records its arguments, so that a test reads what it was asked.
#include <sys/stat.h>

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

// Sets the generous limits and a file manager that takes every request; both for its lifetime.
class ExportStandins {
public:
    ExportStandins()
        : bin(root / "bin"), home(root / "home"), documents(home / "Documents"), tmp(root / "tmp"), out(root / "out") {
        for (const std::filesystem::path& dir : {bin, documents, tmp, out}) std::filesystem::create_directories(dir);
        set_export_limits(GENEROUS);
        standin("gdbus", "exit 0");
    }
    ~ExportStandins() { set_export_limits({}); }

    // A stand-in program in the folder first on PATH; it records its arguments in <name>.args,
    // which appears whole (a detached stand-in may still be writing when a test looks).
    void standin(const std::string& name, const std::string& behaviour) const {
        const std::filesystem::path script = bin / name;
        const std::string args = (root / (name + ".args")).string();
        write_text(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + args + ".part'\n/bin/mv '" +
                               args + ".part' '" + args + "'\n" + behaviour + "\n");
        ::chmod(script.c_str(), 0755);
    }
    // A dialog whose user chooses `chosen`.
    void answer_path(const std::filesystem::path& chosen) const {
        standin("zenity", "printf '%s\\n' '" + chosen.string() + "'");
    }
    std::vector<std::string> args_of(const std::string& name) const { return recorded_args(root / (name + ".args")); }
    bool ran(const std::string& name) const { return std::filesystem::exists(root / (name + ".args")); }

    TempDir root;
    const std::filesystem::path bin, home, documents, tmp, out;

private:
    ScopedEnv path_{"PATH", bin.string()};
    ScopedEnv home_{"HOME", home.string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv display_{"DISPLAY", ":99"};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
    ScopedEnv tmpdir_{"TMPDIR", tmp.string()};
};

}  // namespace zelk::testing
