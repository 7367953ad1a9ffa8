#pragma once
// The program's two run modes, chosen by the first argument. Each shows the page in the
// desktop window when one can be opened, else runs headless as described below.
namespace zelk {

class ServiceCore;

// True exactly when the first argument after the program name is "server".
bool _is_server_mode(int argc, char** argv);

// Server mode: the web service starts at once, then, with a display, the hidden window and
// its GUI loop on this thread, whose start launches MCP on a thread of its own; headless, MCP
// runs on this thread. The process ends with code 0 the moment the editor closes stdin.
[[noreturn]] void run_server(ServiceCore& core);

// Desktop mode: shows a running server's page, or a stand-alone page of our own, in the
// window (closing it ends the program) or, headless, in the default browser. Returns the
// exit code.
int run_desktop(ServiceCore& core);

}  // namespace zelk
