#pragma once
// Free loopback ports, the port file a server instance advertises itself in, and the probe.
#include <filesystem>

namespace zelk {

int get_free_port();
void _write_port_file(const std::filesystem::path& port_file, int port);
// The advertised port when something accepts connections on it, else 0. Logs "[port_detect] " lines.
int get_active_mcp_port(const std::filesystem::path& port_file);
// Whether what listens on the port is our web service: its session status answers in our
// shape. A foreign server there must not get our window, our title or the page bridge.
bool serves_our_page(int port);

}  // namespace zelk
