#include "mcp/mcp_server.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/diagnostics.h"
#include "base/json_input.h"
#include "mcp/line_transport.h"

namespace zelk::mcp {

namespace {

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;

bool is_valid_id(const ordered_json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

std::string id_key(const ordered_json& id) { return id.dump(); }

struct Tool {
    std::string name;
    ordered_json definition;  // name, description, inputSchema
    ToolHandler handler;
};

}  // namespace

// Everything a message or a running call touches. Shared by the server object and every
// call thread, so whichever ends last frees it.
struct McpServer::Session : std::enable_shared_from_this<Session> {
    std::string name;
    std::string version;
    std::vector<Tool> tools;
    UnknownToolHandler unknown_tool;
    std::shared_ptr<MessageWriter> writer;
    std::mutex calls_mutex;
    std::map<std::string, std::shared_ptr<ToolCallContext>> running_calls;  // by dumped id

    void handle_line(std::string_view raw);
    void handle_message(const ordered_json& message);
    void handle_request(const ordered_json& id, const std::string& method, const ordered_json& params);
    void handle_tool_call(const ordered_json& id, const ordered_json& params);
    void handle_cancelled(const ordered_json& params);
    ordered_json run_tool(const std::string& tool, const ordered_json& arguments, ToolCallContext& ctx);
    void forget_call(const ordered_json& id);
    ordered_json tool_list() const;
};

McpServer::McpServer(std::string name, std::string version) : session_(std::make_shared<Session>()) {
    session_->name = std::move(name);
    session_->version = std::move(version);
}

McpServer::~McpServer() = default;

void McpServer::register_tool(std::string name, std::string description, ordered_json input_schema,
                              ToolHandler handler) {
    ordered_json definition{{"name", name}, {"description", std::move(description)},
                            {"inputSchema", std::move(input_schema)}};
    session_->tools.push_back(Tool{std::move(name), std::move(definition), std::move(handler)});
}

void McpServer::on_unknown_tool(UnknownToolHandler handler) { session_->unknown_tool = std::move(handler); }

ordered_json McpServer::tool_list() const { return session_->tool_list(); }

ordered_json McpServer::Session::tool_list() const {
    ordered_json list = ordered_json::array();
    for (const auto& tool : tools) list.push_back(tool.definition);
    return list;
}

void McpServer::run(int in_fd, int out_fd) {
    session_->writer = std::make_shared<MessageWriter>(out_fd);
    read_lines(in_fd, [session = session_](std::string_view line) { session->handle_line(line); });
}

void McpServer::Session::handle_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); })) return;
    ordered_json message;
    try {
        message = parse_json_input(line);
    } catch (const JsonInputError&) {
        writer->send_error(nullptr, PARSE_ERROR, "Parse error");
        return;
    }
    if (message.is_array()) {
        writer->send_error(nullptr, INVALID_REQUEST, "Invalid Request: batches are not supported");
        return;
    }
    try {
        handle_message(message);
    } catch (const std::exception& error) {  // never let one message end the service
        diagnostic("[mcp] ", std::string("cannot handle a message: ") + error.what());
        auto id = message.is_object() ? message.find("id") : message.end();
        writer->send_error(id != message.end() && is_valid_id(*id) ? *id : ordered_json(nullptr), INTERNAL_ERROR,
                           "Internal error");
    }
}

void McpServer::Session::handle_message(const ordered_json& message) {
    if (!message.is_object()) {
        writer->send_error(nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    const bool has_id = message.contains("id");
    const ordered_json id = has_id ? message["id"] : ordered_json(nullptr);
    auto method_it = message.find("method");
    if (method_it == message.end()) {
        if (message.contains("result") || message.contains("error")) return;  // a reply to us: we ask nothing
        writer->send_error(has_id && is_valid_id(id) ? id : nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    if (!method_it->is_string() || message.value("jsonrpc", ordered_json()) != "2.0" ||
        (has_id && !is_valid_id(id))) {
        if (has_id) writer->send_error(is_valid_id(id) ? id : nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    const std::string method = method_it->get<std::string>();
    const ordered_json params = message.value("params", ordered_json::object());

    if (!has_id) {  // notifications are never answered
        if (method == "notifications/cancelled") handle_cancelled(params);
        return;
    }
    if (!params.is_object()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: params must be an object");
        return;
    }
    handle_request(id, method, params);
}

void McpServer::Session::handle_request(const ordered_json& id, const std::string& method,
                                        const ordered_json& params) {
    if (method == "ping") {
        writer->send_result(id, ordered_json::object());
    } else if (method == "initialize") {
        auto requested = params.find("protocolVersion");
        if (requested == params.end() || !requested->is_string()) {
            writer->send_error(id, INVALID_PARAMS, "Invalid params: protocolVersion must be a string");
            return;
        }
        const auto& supported = SUPPORTED_PROTOCOL_VERSIONS;
        std::string version = std::find(supported.begin(), supported.end(), requested->get<std::string>()) !=
                                      supported.end()
                                  ? requested->get<std::string>()
                                  : supported.front();
        writer->send_result(id, ordered_json{{"protocolVersion", version},
                                             {"capabilities", {{"tools", {{"listChanged", false}}}}},
                                             {"serverInfo", {{"name", name}, {"version", this->version}}}});
    } else if (method == "tools/list") {
        writer->send_result(id, ordered_json{{"tools", tool_list()}});
    } else if (method == "tools/call") {
        handle_tool_call(id, params);
    } else {
        writer->send_error(id, METHOD_NOT_FOUND, "Method not found: " + method);
    }
}

ordered_json McpServer::Session::run_tool(const std::string& tool, const ordered_json& arguments,
                                          ToolCallContext& ctx) {
    for (const auto& entry : tools)
        if (entry.name == tool) return entry.handler(arguments, ctx);
    if (unknown_tool) return unknown_tool(tool, arguments, ctx);
    throw std::runtime_error("Unknown tool: " + tool);
}

void McpServer::Session::forget_call(const ordered_json& id) {
    std::lock_guard lock(calls_mutex);
    running_calls.erase(id_key(id));
}

void McpServer::Session::handle_tool_call(const ordered_json& id, const ordered_json& params) {
    auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: name must be a string");
        return;
    }
    ordered_json arguments = params.value("arguments", ordered_json::object());
    if (arguments.is_null()) arguments = ordered_json::object();
    if (!arguments.is_object()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: arguments must be an object");
        return;
    }
    std::optional<ordered_json> progress_token;
    if (auto meta = params.find("_meta"); meta != params.end() && meta->is_object()) {
        auto token = meta->find("progressToken");
        if (token != meta->end() && (token->is_string() || token->is_number())) progress_token = *token;
    }

    auto ctx = std::make_shared<ToolCallContext>(writer, id, progress_token);
    {
        std::lock_guard lock(calls_mutex);
        running_calls[id_key(id)] = ctx;
    }
    try {
        std::thread([self = shared_from_this(), ctx, tool = name->get<std::string>(),
                     arguments = std::move(arguments)] {
            ordered_json result;
            try {
                result = ordered_json{{"content", self->run_tool(tool, arguments, *ctx)}, {"isError", false}};
            } catch (const std::exception& error) {
                result = ordered_json{{"content", ordered_json::array({text_content(error.what())})},
                                      {"isError", true}};
            }
            self->forget_call(ctx->request_id());
            if (!ctx->cancelled()) self->writer->send_result(ctx->request_id(), std::move(result));
        }).detach();
    } catch (const std::system_error& error) {  // no thread to be had: refuse this call, keep serving
        forget_call(id);
        diagnostic("[mcp] ", std::string("cannot start a tool call: ") + error.what());
        writer->send_error(id, INTERNAL_ERROR, "Internal error: the server cannot start the tool call now");
    }
}

void McpServer::Session::handle_cancelled(const ordered_json& params) {
    if (!params.is_object() || !params.contains("requestId")) return;
    std::shared_ptr<ToolCallContext> ctx;
    {
        std::lock_guard lock(calls_mutex);
        auto it = running_calls.find(id_key(params["requestId"]));
        if (it == running_calls.end()) return;  // unknown or finished: nothing to stop
        ctx = it->second;
    }
    ctx->cancel();
}

}  // namespace zelk::mcp
