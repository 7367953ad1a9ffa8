#include "mcp/mcp_server.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <thread>

namespace zelk::mcp {

namespace {

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;

bool is_valid_id(const ordered_json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

std::string id_key(const ordered_json& id) { return id.dump(); }

}  // namespace

// Writes whole messages, one per line, never interleaving two writers.
class MessageWriter {
public:
    explicit MessageWriter(int fd) : fd_(fd) {}

    void send(const ordered_json& message) {
        std::string line = message.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        line += '\n';
        std::lock_guard lock(mutex_);
        const char* data = line.data();
        size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(fd_, data, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;  // the client is gone; nothing left to tell it
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
    }

    void send_result(const ordered_json& id, ordered_json result) {
        send(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    }

    void send_error(const ordered_json& id, int code, const std::string& message) {
        send(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }

private:
    int fd_;
    std::mutex mutex_;
};

ToolCallContext::ToolCallContext(std::shared_ptr<MessageWriter> writer, ordered_json request_id,
                                 std::optional<ordered_json> progress_token)
    : writer_(std::move(writer)), request_id_(std::move(request_id)), progress_token_(std::move(progress_token)) {}

void ToolCallContext::send_progress(const std::string& message) {
    if (!progress_token_ || cancelled()) return;
    long long progress = ++progress_;
    writer_->send(ordered_json{
        {"jsonrpc", "2.0"},
        {"method", "notifications/progress"},
        {"params", {{"progressToken", *progress_token_}, {"progress", progress}, {"message", message}}}});
}

void ToolCallContext::on_cancel(std::function<void()> handler) {
    std::unique_lock lock(mutex_);
    if (cancelled_) {
        lock.unlock();
        handler();
        return;
    }
    cancel_handler_ = std::move(handler);
}

bool ToolCallContext::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ToolCallContext::cancel() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        handler = std::move(cancel_handler_);
    }
    if (handler) handler();
}

McpServer::McpServer(std::string name, std::string version) : name_(std::move(name)), version_(std::move(version)) {}

void McpServer::set_tools(ordered_json tools) { tools_ = std::move(tools); }

void McpServer::on_call_tool(ToolCallHandler handler) { call_handler_ = std::move(handler); }

void McpServer::run(int in_fd, int out_fd) {
    std::signal(SIGPIPE, SIG_IGN);  // a vanished client must not kill the process mid-write
    writer_ = std::make_shared<MessageWriter>(out_fd);
    std::string buffer;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(in_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1)
            handle_line(buffer.substr(start, nl - start));
        buffer.erase(0, start);
    }
    if (!buffer.empty()) handle_line(buffer);  // a last message without its line feed
}

void McpServer::handle_line(const std::string& raw) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); })) return;
    ordered_json message;
    try {
        message = ordered_json::parse(line);
    } catch (const ordered_json::parse_error&) {
        writer_->send_error(nullptr, PARSE_ERROR, "Parse error");
        return;
    }
    if (message.is_array()) {
        writer_->send_error(nullptr, INVALID_REQUEST, "Invalid Request: batches are not supported");
        return;
    }
    handle_message(message);
}

void McpServer::handle_message(const ordered_json& message) {
    if (!message.is_object()) {
        writer_->send_error(nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    const bool has_id = message.contains("id");
    const ordered_json id = has_id ? message["id"] : ordered_json(nullptr);
    auto method_it = message.find("method");
    if (method_it == message.end()) {
        if (message.contains("result") || message.contains("error")) return;  // a reply to us: we ask nothing
        writer_->send_error(has_id && is_valid_id(id) ? id : nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    if (!method_it->is_string() || message.value("jsonrpc", ordered_json()) != "2.0" ||
        (has_id && !is_valid_id(id))) {
        if (has_id) writer_->send_error(is_valid_id(id) ? id : nullptr, INVALID_REQUEST, "Invalid Request");
        return;
    }
    const std::string method = method_it->get<std::string>();
    const ordered_json params = message.value("params", ordered_json::object());

    if (!has_id) {  // notifications are never answered
        if (method == "notifications/cancelled") handle_cancelled(params);
        return;
    }
    if (!params.is_object()) {
        writer_->send_error(id, INVALID_PARAMS, "Invalid params: params must be an object");
        return;
    }
    handle_request(id, method, params);
}

void McpServer::handle_request(const ordered_json& id, const std::string& method, const ordered_json& params) {
    if (method == "ping") {
        writer_->send_result(id, ordered_json::object());
    } else if (method == "initialize") {
        auto requested = params.find("protocolVersion");
        if (requested == params.end() || !requested->is_string()) {
            writer_->send_error(id, INVALID_PARAMS, "Invalid params: protocolVersion must be a string");
            return;
        }
        const auto& supported = SUPPORTED_PROTOCOL_VERSIONS;
        std::string version = std::find(supported.begin(), supported.end(), requested->get<std::string>()) !=
                                      supported.end()
                                  ? requested->get<std::string>()
                                  : supported.front();
        writer_->send_result(id, ordered_json{{"protocolVersion", version},
                                              {"capabilities", {{"tools", {{"listChanged", false}}}}},
                                              {"serverInfo", {{"name", name_}, {"version", version_}}}});
    } else if (method == "tools/list") {
        writer_->send_result(id, ordered_json{{"tools", tools_}});
    } else if (method == "tools/call") {
        handle_tool_call(id, params);
    } else {
        writer_->send_error(id, METHOD_NOT_FOUND, "Method not found: " + method);
    }
}

void McpServer::handle_tool_call(const ordered_json& id, const ordered_json& params) {
    auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        writer_->send_error(id, INVALID_PARAMS, "Invalid params: name must be a string");
        return;
    }
    ordered_json arguments = params.value("arguments", ordered_json::object());
    if (arguments.is_null()) arguments = ordered_json::object();
    if (!arguments.is_object()) {
        writer_->send_error(id, INVALID_PARAMS, "Invalid params: arguments must be an object");
        return;
    }
    std::optional<ordered_json> progress_token;
    if (auto meta = params.find("_meta"); meta != params.end() && meta->is_object()) {
        auto token = meta->find("progressToken");
        if (token != meta->end() && (token->is_string() || token->is_number())) progress_token = *token;
    }

    auto ctx = std::make_shared<ToolCallContext>(writer_, id, progress_token);
    {
        std::lock_guard lock(calls_mutex_);
        running_calls_[id_key(id)] = ctx;
    }
    std::thread([this, ctx, tool = name->get<std::string>(), arguments = std::move(arguments)] {
        ordered_json result;
        try {
            result = ordered_json{{"content", call_handler_(tool, arguments, *ctx)}, {"isError", false}};
        } catch (const std::exception& error) {
            result = ordered_json{{"content", ordered_json::array({text_content(error.what())})},
                                  {"isError", true}};
        }
        {
            std::lock_guard lock(calls_mutex_);
            running_calls_.erase(id_key(ctx->request_id()));
        }
        if (!ctx->cancelled()) writer_->send_result(ctx->request_id(), std::move(result));
    }).detach();
}

void McpServer::handle_cancelled(const ordered_json& params) {
    if (!params.is_object() || !params.contains("requestId")) return;
    std::shared_ptr<ToolCallContext> ctx;
    {
        std::lock_guard lock(calls_mutex_);
        auto it = running_calls_.find(id_key(params["requestId"]));
        if (it == running_calls_.end()) return;  // unknown or finished: nothing to stop
        ctx = it->second;
    }
    ctx->cancel();
}

}  // namespace zelk::mcp
