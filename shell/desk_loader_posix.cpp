#include "shell/desk_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "base/window_only_variables.h"

namespace zelk {

namespace {

constexpr const char* LIBRARY_NAME = "libdeskshell.so";

bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::filesystem::path running_program() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// Where the library may be, in order: beside the program (a build tree), then the library
// folder of an installation (bin/../lib/mcp-ai-zelk).
std::vector<std::filesystem::path> deskshell_candidates(const std::filesystem::path& program) {
    const auto dir = program.parent_path();
    return {dir / LIBRARY_NAME, dir.parent_path() / "lib" / "mcp-ai-zelk" / LIBRARY_NAME};
}

}  // namespace

void prepare_window_environment() {
    if (!has_display()) return;
    set_window_only_variable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    // The toolkit would load the software OpenGL driver (and its compiler library) only to
    // list the display's GL visuals; no widget of ours draws with GL.
    set_window_only_variable("GDK_GL", "disable");
    // The page's scripts run interpreted: the web process keeps no compiled code, and a
    // report renders in about the same time (a long one a little slower).
    set_window_only_variable("JSC_useJIT", "0");
}

const zelk_deskshell* load_deskshell() {
    if (!has_display()) return nullptr;
    for (const auto& candidate : deskshell_candidates(running_program())) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::cerr << "[deskshell] cannot load " << candidate.string() << ": " << dlerror() << std::endl;
            return nullptr;
        }
        // Once opened the toolkit stays: its type registrations cannot be unloaded safely.
        auto entry = reinterpret_cast<zelk_deskshell_entry_func>(dlsym(library, ZELK_DESKSHELL_ENTRY));
        const zelk_deskshell* shell = entry ? entry() : nullptr;
        if (!shell || shell->abi != ZELK_DESKSHELL_ABI) {
            std::cerr << "[deskshell] " << candidate.string() << " does not match this program" << std::endl;
            return nullptr;
        }
        return shell->init() ? shell : nullptr;
    }
    return nullptr;
}

}  // namespace zelk
