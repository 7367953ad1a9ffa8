#pragma once
// Stand-in programs first on PATH for what an export starts: the save dialog (zenity), the
// browser and the file manager (gdbus, xdg-open), with HOME, TMPDIR and an output folder of
// their own. Each records its arguments, so that a test reads what it was asked.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/export_checks.h"

namespace zelk::testing {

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
