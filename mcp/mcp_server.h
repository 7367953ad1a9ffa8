#pragma once
// A small MCP server over a pair of file descriptors: JSON-RPC 2.0, one message per
// line. It knows the protocol (handshake, ping, tool listing and calls, progress,
// cancellation) and nothing about our tools.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelk::mcp {

using ordered_json = nlohmann::ordered_json;

// Newest first; the first one is what we answer when a client asks for something else.
inline const std::vector<std::string> SUPPORTED_PROTOCOL_VERSIONS = {
    "2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// A text content item of a tool result.
inline ordered_json text_content(std::string text) { return ordered_json{{"type", "text"}, {"text", std::move(text)}}; }

class MessageWriter;

// What a running tool call may do besides returning its content.
class ToolCallContext {
public:
    ToolCallContext(std::shared_ptr<MessageWriter> writer, ordered_json request_id,
                    std::optional<ordered_json> progress_token);

    const ordered_json& request_id() const { return request_id_; }
    bool has_progress_token() const { return progress_token_.has_value(); }
    // Sends notifications/progress with a strictly increasing counter (no-op without a token).
    void send_progress(const std::string& message);

    // Runs `handler` when the client cancels this request (at once if it already has).
    void on_cancel(std::function<void()> handler);
    bool cancelled() const;
    void cancel();  // called by the server when notifications/cancelled names this request

private:
    std::shared_ptr<MessageWriter> writer_;
    ordered_json request_id_;
    std::optional<ordered_json> progress_token_;
    std::atomic<long long> progress_{0};
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::function<void()> cancel_handler_;
};

// Returns the `content` array of the result. Throwing reports the failure to the client
// as a tool error (isError true) with the exception's text.
using ToolCallHandler =
    std::function<ordered_json(const std::string& name, const ordered_json& arguments, ToolCallContext& ctx)>;

class McpServer {
public:
    McpServer(std::string name, std::string version);

    void set_tools(ordered_json tools);  // the tools/list array, in order
    void on_call_tool(ToolCallHandler handler);

    // Reads messages until end of input. Each tools/call runs on a thread of its own,
    // so a blocked call never keeps the server from reading and answering.
    void run(int in_fd, int out_fd);

private:
    void handle_line(const std::string& line);
    void handle_message(const ordered_json& message);
    void handle_request(const ordered_json& id, const std::string& method, const ordered_json& params);
    void handle_tool_call(const ordered_json& id, const ordered_json& params);
    void handle_cancelled(const ordered_json& params);

    std::string name_;
    std::string version_;
    ordered_json tools_ = ordered_json::array();
    ToolCallHandler call_handler_;
    std::shared_ptr<MessageWriter> writer_;
    std::mutex calls_mutex_;
    std::map<std::string, std::shared_ptr<ToolCallContext>> running_calls_;  // by dumped id
};

}  // namespace zelk::mcp
