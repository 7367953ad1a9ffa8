#include "shell/run_mode.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "service/browser_launcher.h"
#include "core/service_core.h"
#include "service/tools.h"
#include "shell/desktop_debug_log.h"
#include "store/storage_dir.h"
#include "web/http_server.h"
#include "web/port_discovery.h"

namespace zelk {

namespace {

std::string page_address(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

bool _is_server_mode(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "server") == 0; }

void run_headless_server(ServiceCore& core) {
    int port = get_free_port();
    core.state._server_port = port;
    core.state._http_server.set(run_http_server(core, port));

    core.state._mcp_server_running = true;
    try {
        make_mcp_server(core)->run(STDIN_FILENO, STDOUT_FILENO);
    } catch (const std::exception& error) {
        std::cerr << "[deskshell] MCP server error: " << error.what() << std::endl;
    }
    core.state._mcp_server_running = false;
    // The editor closed the connection: end at once, abandoning any waiting call. The port
    // file stays; a later reader probes it. Only the store's last write is waited for.
    core._session_mgr.flush();
    std::fflush(stderr);
    _exit(0);
}

int run_headless_desktop(ServiceCore& core) {
    try {
        ensure_private_dir(core._storage_dir);
    } catch (...) {
    }
    write_desktop_start_log(core._storage_dir, core.PORT_FILE);
    int active = get_active_mcp_port(core.PORT_FILE);
    append_probe_result(core._storage_dir, active);

    if (active > 0) {
        std::cerr << "[deskshell] Connected to active MCP server on port " << active << std::endl;
        open_in_default_browser(page_address(active));
        return 0;
    }
    int port = get_free_port();
    core.state._server_port = port;
    core.state._http_server.set(run_http_server(core, port, false));
    std::cerr << "[deskshell] Started standalone HTTP server on port " << port << std::endl;
    open_in_default_browser(page_address(port));

    // Serve until a stop signal ends the process (see stop_signals.h).
    for (;;) pause();
    return 0;
}

}  // namespace zelk
