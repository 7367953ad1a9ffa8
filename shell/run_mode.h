#pragma once
// The program's two run modes, chosen by the first argument.
namespace zelk {

class ServiceCore;

// True exactly when the first argument after the program name is "server".
bool _is_server_mode(int argc, char** argv);

// Server mode without a window: the web service starts at once, MCP runs on stdin/stdout,
// and the process ends with code 0 the moment the editor closes stdin. Never returns.
[[noreturn]] void run_headless_server(ServiceCore& core);

// Desktop mode without a window: shows a running server's page, or a stand-alone page
// of our own, in the default browser. Returns the exit code.
int run_headless_desktop(ServiceCore& core);

}  // namespace zelk
