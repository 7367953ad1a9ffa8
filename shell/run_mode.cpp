#include "shell/run_mode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/utf8_path.h"
#include "core/service_core.h"
#include "core/timings.h"
#include "desktop/browser_launcher.h"
#include "service/tools.h"
#include "shell/desk_loader.h"
#include "shell/desktop_debug_log.h"
#include "shell/stop_signals.h"
#include "store/storage_dir.h"
#include "web/http_server.h"
#include "web/port_discovery.h"

namespace zelk {

namespace {

constexpr int WINDOW_WIDTH = 1400;
constexpr int WINDOW_HEIGHT = 900;
constexpr int WINDOW_MIN_WIDTH = 800;
constexpr int WINDOW_MIN_HEIGHT = 600;
// The standard streams by their descriptor numbers, the same on every system.
constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;

std::string page_address(int port) { return "http://127.0.0.1:" + std::to_string(port); }

std::filesystem::path webview_profile_dir(const ServiceCore& core) { return core._storage_dir / "webview_data"; }

// Ends the process at once with code 0, without exit-time clean-up: threads may still run.
// Only the store's last write is waited for.
[[noreturn]] void end_process(ServiceCore& core) {
    core._session_mgr.flush();
    std::fflush(stderr);
    std::_Exit(0);
}

// The stop signals (stop_signals.h) or the MCP thread end the process; this thread waits.
[[noreturn]] void wait_for_the_end() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

// MCP over stdin/stdout until the editor closes the connection; then the process ends, the
// port file staying behind for a later reader to probe, a waiting call abandoned.
[[noreturn]] void _run_mcp_server(ServiceCore& core) {
    core.state._mcp_server_running = true;
    try {
        make_mcp_server(core)->run(STANDARD_INPUT, STANDARD_OUTPUT);
    } catch (const std::exception& error) {
        std::cerr << "[deskshell] MCP server error: " << error.what() << std::endl;
    }
    core.state._mcp_server_running = false;
    end_process(core);
}

// The rendezvous presents the page through this hook; the window's own lock serialises it.
void install_window_hooks(ServiceCore& core, const zelk_deskshell* shell) {
    core.state._desktop_mode = true;
    core.state._show_window_func.set([shell](const std::optional<std::string>& url) {
        shell->show_window(url ? url->c_str() : nullptr);
    });
}

zelk_desk_window_options window_options(ServiceCore& core, const std::string& url, bool server_mode) {
    static std::string profile;  // the window keeps the pointer until the process ends
    profile = utf8_from_path(webview_profile_dir(core));
    // Only a window that closing hides stays hidden for long, and only the program shows it again.
    const int release_hidden_ms = server_mode ? static_cast<int>(timings().hidden_window_release.count()) : 0;
    return zelk_desk_window_options{url.c_str(),      NEW_WINDOW_TITLE,   WINDOW_WIDTH,
                                 WINDOW_HEIGHT,    WINDOW_MIN_WIDTH,   WINDOW_MIN_HEIGHT,
                                 server_mode ? 1 : 0, server_mode ? 1 : 0, profile.c_str(),
                                 release_hidden_ms};
}

void open_link_in_browser(void*, const char* url) { open_in_default_browser(url); }

void _on_webview_started(void* core) {
    std::thread([core] { _run_mcp_server(*static_cast<ServiceCore*>(core)); }).detach();
}

}  // namespace

bool _is_server_mode(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "server") == 0; }

// The window keeps its web data in the storage folder, made only when a window is about to
// be. Without it the window cannot keep the page's storage: the page goes to the browser.
static bool prepare_webview_profile(ServiceCore& core) {
    try {
        ensure_private_dir(webview_profile_dir(core));
        return true;
    } catch (const std::exception& error) {
        std::cerr << "[deskshell] cannot create the web view's profile folder (" << error.what()
                  << "); the page opens in the browser instead" << std::endl;
        return false;
    }
}

void run_server(ServiceCore& core) {
    int port = get_free_port();
    core.state._server_port = port;
    core.state._http_server.set(run_http_server(core, port));

    const zelk_deskshell* shell = load_deskshell();
    if (shell && !prepare_webview_profile(core)) shell = nullptr;
    if (!shell) _run_mcp_server(core);

    install_window_hooks(core, shell);
    take_stop_signals_on_this_thread();  // the GUI thread starts the web view's helpers
    const std::string url = page_address(port);
    const zelk_desk_hooks hooks{&core, _on_webview_started, open_link_in_browser};
    const zelk_desk_window_options options = window_options(core, url, true);
    if (!shell->create_window(&options, &hooks)) {
        std::cerr << "[deskshell] cannot create the window; serving without it" << std::endl;
        core.state._desktop_mode = false;
        core.state._show_window_func.set(nullptr);
        _run_mcp_server(core);
    }
    shell->run();
    // Closing hides the window, so the loop never ends by itself; MCP's end ends the process.
    wait_for_the_end();
}

int run_desktop(ServiceCore& core) {
    write_desktop_start_log(core._storage_dir, core.PORT_FILE);
    int active = get_active_mcp_port(core.PORT_FILE);
    append_probe_result(core._storage_dir, active);
    if (active > 0 && !serves_our_page(active)) {
        std::cerr << "[deskshell] Port " << active << " answers, but not as this program; serving a page of our own"
                  << std::endl;
        active = 0;
    }

    int port = active;
    if (active > 0) {
        std::cerr << "[deskshell] Connected to active MCP server on port " << active << std::endl;
    } else {
        port = get_free_port();
        core.state._server_port = port;
        core.state._http_server.set(run_http_server(core, port, false));
        std::cerr << "[deskshell] Started standalone HTTP server on port " << port << std::endl;
    }
    const std::string url = page_address(port);

    const zelk_deskshell* shell = load_deskshell();
    if (shell && !prepare_webview_profile(core)) shell = nullptr;
    zelk_desk_window_options options = window_options(core, url, false);
    const zelk_desk_hooks hooks{&core, nullptr, open_link_in_browser};
    if (shell) {
        install_window_hooks(core, shell);
        take_stop_signals_on_this_thread();  // the GUI thread starts the web view's helpers
    }
    if (!shell || !shell->create_window(&options, &hooks)) {
        core.state._desktop_mode = false;
        core.state._show_window_func.set(nullptr);
        open_in_default_browser(url);
        if (active > 0) return 0;
        // Serve the stand-alone page until a stop signal ends the process.
        wait_for_the_end();
    }
    shell->run();
    // The user closed the window.
    end_process(core);
}

}  // namespace zelk
