#pragma once
// Our two tools, registered on the MCP server, and the system information record.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/mcp_server.h"

namespace zelk {

class ServiceCore;

inline constexpr const char* SERVER_NAME = "zelk-ai";
inline constexpr const char* SYSTEM_VERSION = ZELK_VERSION;  // the project's version, from the build
// The runtime the service is built on, as the system information reports it.
inline constexpr const char* RUNTIME_NAME = "C++";

nlohmann::ordered_json get_system_info();

// The server object with both tools registered, in the order they are listed.
std::unique_ptr<mcp::McpServer> make_mcp_server(ServiceCore& core);

}  // namespace zelk
