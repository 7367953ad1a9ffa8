#pragma once
// A small MCP server over a pair of file descriptors (JSON-RPC 2.0, one message per line).
// It knows the protocol (handshake, ping, tool listing and calls, progress, cancellation,
// calls run as tasks) and nothing about any tool: each is registered as one unit, in the
// order it is listed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_object_room.h"
#include "mcp/tool_call_context.h"

namespace zelk::mcp {

using ordered_json = nlohmann::ordered_json;

// Newest first; the first one is what we answer when a client asks for something else.
inline const std::vector<std::string> SUPPORTED_PROTOCOL_VERSIONS = {
    "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// A text content item of a tool result.
// Built member by member: an initializer list would copy a text of megabytes.
inline ordered_json text_content(std::string text) {
    ordered_json item = object_with_room(2);
    item["type"] = "text";
    item["text"] = std::move(text);
    return item;
}

// Returns the `content` array of the result. Throwing reports the failure to the client as a
// tool error (isError true) with the exception's text. The arguments are handed over whole,
// so a tool can move a large member out instead of copying it.
using ToolHandler = std::function<ordered_json(ordered_json arguments, ToolCallContext& ctx)>;
// The same for a name no tool was registered under.
using UnknownToolHandler =
    std::function<ordered_json(const std::string& name, const ordered_json& arguments, ToolCallContext& ctx)>;

// Whether a client may run a tool as a task: a call it polls (tasks/get, tasks/result) instead
// of holding the request open. Offered from protocol revision 2025-11-25 on.
enum class TaskSupport { forbidden, optional };

class McpServer {
public:
    McpServer(std::string name, std::string version);
    ~McpServer();
    McpServer(const McpServer&) = delete;
    McpServer& operator=(const McpServer&) = delete;

    // Register before run(); tools/list lists them in this order.
    void register_tool(std::string name, std::string description, ordered_json input_schema, ToolHandler handler,
                       TaskSupport task_support = TaskSupport::forbidden);
    void on_unknown_tool(UnknownToolHandler handler);
    // The tools/list array as a client of a revision without tasks sees it.
    ordered_json tool_list() const;

    // Reads messages until end of input. Each tools/call runs on a thread of its own, so a
    // blocked call never keeps the server from reading and answering. Calls still running
    // when this returns keep what they use alive: the server object may go at once.
    void run(int in_fd, int out_fd);

private:
    struct Session;
    std::shared_ptr<Session> session_;
};

}  // namespace zelk::mcp
