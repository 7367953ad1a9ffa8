#include "mcp/mcp_server.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/binary_descriptor.h"
#include "base/diagnostics.h"
#include "base/json_input.h"
#include "mcp/line_transport.h"
#include "mcp/task_registry.h"

namespace zelk::mcp {

namespace {

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;

bool is_valid_id(const ordered_json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

std::string id_key(const ordered_json& id) { return id.dump(); }

// The first revision with tasks; revisions are dates, so later ones sort after it.
constexpr std::string_view TASKS_REVISION = "2025-11-25";
constexpr const char* RELATED_TASK = "io.modelcontextprotocol/related-task";

struct Tool {
    std::string name;
    ordered_json definition;  // name, description, inputSchema
    ToolHandler handler;
    TaskSupport task_support;
};

ordered_json error_result(const std::string& text) {
    return ordered_json{{"content", ordered_json::array({text_content(text)})}, {"isError", true}};
}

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
    std::map<std::string, std::shared_ptr<ToolCallContext>> running_calls;  // by dumped id, not tasks
    // Whether the client's revision has tasks and a tool offers them. Set by initialize;
    // read and written on the reader thread only.
    bool tasks_negotiated = false;
    TaskRegistry tasks;

    void handle_line(std::string_view raw);
    void handle_message(ordered_json& message);
    void handle_request(const ordered_json& id, const std::string& method, ordered_json& params);
    void handle_initialize(const ordered_json& id, const ordered_json& params);
    void handle_tool_call(const ordered_json& id, ordered_json& params);
    void start_task(const ordered_json& id, const std::string& tool, ordered_json arguments,
                    std::optional<ordered_json> progress_token, const ordered_json& task);
    bool start_call(std::shared_ptr<ToolCallContext> ctx, const std::string& tool, ordered_json arguments,
                    std::function<void(ordered_json result)> done);
    void handle_task_request(const ordered_json& id, const std::string& method, const ordered_json& params);
    void cancel_task(const ordered_json& id, const std::string& task_id);
    void send_unknown_task(const ordered_json& id, const std::string& task_id);
    void end_task(const std::string& task_id, ordered_json result);
    void answer_waiters(const TaskEnd& end);
    void handle_cancelled(const ordered_json& params);
    ordered_json call_result(const std::string& tool, ordered_json arguments, ToolCallContext& ctx);
    ordered_json run_tool(const std::string& tool, ordered_json arguments, ToolCallContext& ctx);
    const Tool* find_tool(const std::string& name) const;
    void forget_call(const ordered_json& id);
    ordered_json tool_list(bool with_tasks) const;
};

McpServer::McpServer(std::string name, std::string version) : session_(std::make_shared<Session>()) {
    session_->name = std::move(name);
    session_->version = std::move(version);
}

McpServer::~McpServer() = default;

void McpServer::register_tool(std::string name, std::string description, ordered_json input_schema,
                              ToolHandler handler, TaskSupport task_support) {
    ordered_json definition{{"name", name}, {"description", std::move(description)},
                            {"inputSchema", std::move(input_schema)}};
    session_->tools.push_back(Tool{std::move(name), std::move(definition), std::move(handler), task_support});
}

void McpServer::on_unknown_tool(UnknownToolHandler handler) { session_->unknown_tool = std::move(handler); }

ordered_json McpServer::tool_list() const { return session_->tool_list(false); }

// Older revisions know no `execution` member: they get the definitions as registered.
ordered_json McpServer::Session::tool_list(bool with_tasks) const {
    ordered_json list = ordered_json::array();
    for (const auto& tool : tools) {
        list.push_back(tool.definition);
        if (with_tasks && tool.task_support == TaskSupport::optional)
            list.back()["execution"] = {{"taskSupport", "optional"}};
    }
    return list;
}

void McpServer::run(int in_fd, int out_fd) {
    // Messages are bytes: a CR added before each line feed, or input cut at a Ctrl-Z, would
    // break them.
    use_binary_mode(in_fd);
    use_binary_mode(out_fd);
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

void McpServer::Session::handle_message(ordered_json& message) {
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
    // Worked on in place: a call's arguments, maybe hundreds of megabytes, are moved on, not copied.
    ordered_json no_params = ordered_json::object();
    const auto params_it = message.find("params");
    ordered_json& params = params_it == message.end() ? no_params : *params_it;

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

void McpServer::Session::handle_request(const ordered_json& id, const std::string& method, ordered_json& params) {
    if (method == "ping") {
        writer->send_result(id, ordered_json::object());
    } else if (method == "initialize") {
        handle_initialize(id, params);
    } else if (method == "tools/list") {
        writer->send_result(id, ordered_json{{"tools", tool_list(tasks_negotiated)}});
    } else if (method == "tools/call") {
        handle_tool_call(id, params);
    } else if (tasks_negotiated && (method == "tasks/get" || method == "tasks/result" || method == "tasks/cancel")) {
        // No tasks/list: without authentication it would show one client's tasks to another.
        handle_task_request(id, method, params);
    } else {
        writer->send_error(id, METHOD_NOT_FOUND, "Method not found: " + method);
    }
}

void McpServer::Session::handle_initialize(const ordered_json& id, const ordered_json& params) {
    auto requested = params.find("protocolVersion");
    if (requested == params.end() || !requested->is_string()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: protocolVersion must be a string");
        return;
    }
    const auto& supported = SUPPORTED_PROTOCOL_VERSIONS;
    std::string version =
        std::find(supported.begin(), supported.end(), requested->get<std::string>()) != supported.end()
            ? requested->get<std::string>()
            : supported.front();
    tasks_negotiated = version >= TASKS_REVISION &&
                       std::any_of(tools.begin(), tools.end(),
                                   [](const Tool& tool) { return tool.task_support != TaskSupport::forbidden; });
    ordered_json capabilities{{"tools", {{"listChanged", false}}}};
    if (tasks_negotiated)
        capabilities["tasks"] = {{"cancel", ordered_json::object()},
                                 {"requests", {{"tools", {{"call", ordered_json::object()}}}}}};
    writer->send_result(id, ordered_json{{"protocolVersion", version},
                                         {"capabilities", std::move(capabilities)},
                                         {"serverInfo", {{"name", name}, {"version", this->version}}}});
}

const Tool* McpServer::Session::find_tool(const std::string& name) const {
    for (const auto& tool : tools)
        if (tool.name == name) return &tool;
    return nullptr;
}

ordered_json McpServer::Session::run_tool(const std::string& tool, ordered_json arguments, ToolCallContext& ctx) {
    if (const Tool* entry = find_tool(tool)) return entry->handler(std::move(arguments), ctx);
    if (unknown_tool) return unknown_tool(tool, arguments, ctx);
    throw std::runtime_error("Unknown tool: " + tool);
}

// The CallToolResult of one run: a throwing tool becomes a tool error with its text.
ordered_json McpServer::Session::call_result(const std::string& tool, ordered_json arguments, ToolCallContext& ctx) {
    try {
        // Member by member: an initializer list would copy a result of megabytes.
        ordered_json result = object_with_room(2);
        result["content"] = run_tool(tool, std::move(arguments), ctx);
        result["isError"] = false;
        return result;
    } catch (const std::exception& error) {
        return error_result(error.what());
    }
}

void McpServer::Session::forget_call(const ordered_json& id) {
    std::lock_guard lock(calls_mutex);
    running_calls.erase(id_key(id));
}

void McpServer::Session::handle_tool_call(const ordered_json& id, ordered_json& params) {
    auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: name must be a string");
        return;
    }
    ordered_json arguments = ordered_json::object();
    if (const auto given = params.find("arguments"); given != params.end() && !given->is_null())
        arguments = std::move(*given);
    if (!arguments.is_object()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: arguments must be an object");
        return;
    }
    std::optional<ordered_json> progress_token;
    if (auto meta = params.find("_meta"); meta != params.end() && meta->is_object()) {
        auto token = meta->find("progressToken");
        if (token != meta->end() && (token->is_string() || token->is_number())) progress_token = *token;
    }

    const std::string tool = name->get<std::string>();
    // A revision without tasks ignores the member and runs the call as usual.
    if (auto task = params.find("task"); tasks_negotiated && task != params.end()) {
        start_task(id, tool, std::move(arguments), std::move(progress_token), *task);
        return;
    }

    auto ctx = std::make_shared<ToolCallContext>(writer, id, progress_token);
    {
        std::lock_guard lock(calls_mutex);
        running_calls[id_key(id)] = ctx;
    }
    auto answer = [self = shared_from_this(), ctx](ordered_json result) {
        self->forget_call(ctx->request_id());
        if (!ctx->cancelled()) self->writer->send_result(ctx->request_id(), std::move(result));
    };
    const bool started = start_call(ctx, tool, std::move(arguments), std::move(answer));
    if (!started) {  // refuse this call, keep serving
        forget_call(id);
        writer->send_error(id, INTERNAL_ERROR, "Internal error: the server cannot start the tool call now");
    }
}

// Runs the tool on a thread of its own, which hands the result to `done` and ends with the
// tool. False when no thread can be had.
bool McpServer::Session::start_call(std::shared_ptr<ToolCallContext> ctx, const std::string& tool,
                                    ordered_json arguments, std::function<void(ordered_json result)> done) {
    try {
        std::thread([self = shared_from_this(), ctx = std::move(ctx), tool, arguments = std::move(arguments),
                     done = std::move(done)]() mutable { done(self->call_result(tool, std::move(arguments), *ctx)); })
            .detach();
        return true;
    } catch (const std::system_error& error) {
        diagnostic("[mcp] ", std::string("cannot start a tool call: ") + error.what());
        return false;
    }
}

// tools/call with `task`: answered at once with the task; the tool then runs as a plain call
// does, and its result waits in the registry for tasks/result.
void McpServer::Session::start_task(const ordered_json& id, const std::string& tool, ordered_json arguments,
                                    std::optional<ordered_json> progress_token, const ordered_json& task) {
    if (!task.is_object()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: task must be an object");
        return;
    }
    std::optional<double> ttl;
    if (auto requested = task.find("ttl"); requested != task.end() && !requested->is_null()) {
        if (!requested->is_number()) {
            writer->send_error(id, INVALID_PARAMS, "Invalid params: task.ttl must be a number of milliseconds");
            return;
        }
        ttl = requested->get<double>();
    }
    const Tool* entry = find_tool(tool);
    if (!entry || entry->task_support == TaskSupport::forbidden) {
        writer->send_error(id, METHOD_NOT_FOUND, "Method not found: the tool " + tool + " does not run as a task");
        return;
    }
    auto ctx = std::make_shared<ToolCallContext>(writer, id, std::move(progress_token));
    const ordered_json created = tasks.create(ctx, ttl);
    const std::string task_id = created["taskId"];
    // Answered before the tool starts, so that nothing about the task reaches the client first.
    writer->send_result(id, ordered_json{{"task", created}});
    auto keep = [self = shared_from_this(), task_id](ordered_json result) {
        self->end_task(task_id, std::move(result));
    };
    const bool started = start_call(std::move(ctx), tool, std::move(arguments), std::move(keep));
    if (!started) end_task(task_id, error_result("the server cannot start the tool call now"));
}

// The tool returned. A client that polls learns it from the notification without asking.
void McpServer::Session::end_task(const std::string& task_id, ordered_json result) {
    auto end = tasks.finish(task_id, std::move(result));
    if (!end) return;  // cancelled meanwhile: the client knows
    writer->send(ordered_json{{"jsonrpc", "2.0"}, {"method", "notifications/tasks/status"}, {"params", end->task}});
    answer_waiters(*end);
}

void McpServer::Session::handle_task_request(const ordered_json& id, const std::string& method,
                                             const ordered_json& params) {
    auto task_id_member = params.find("taskId");
    if (task_id_member == params.end() || !task_id_member->is_string()) {
        writer->send_error(id, INVALID_PARAMS, "Invalid params: taskId must be a string");
        return;
    }
    const std::string task_id = task_id_member->get<std::string>();
    if (method == "tasks/get") {
        if (auto task = tasks.get(task_id)) writer->send_result(id, std::move(*task));
        else send_unknown_task(id, task_id);
    } else if (method == "tasks/result") {
        // A running task's waiter is answered by whichever thread ends the task.
        ResultLookup lookup = tasks.await_result(task_id, id);
        if (!lookup.found) send_unknown_task(id, task_id);
        else if (lookup.ended) answer_waiters(*lookup.ended);
    } else {
        cancel_task(id, task_id);
    }
}

void McpServer::Session::send_unknown_task(const ordered_json& id, const std::string& task_id) {
    writer->send_error(id, INVALID_PARAMS, "Invalid params: no task " + task_id + " (unknown or expired)");
}

void McpServer::Session::cancel_task(const ordered_json& id, const std::string& task_id) {
    Cancellation cancellation = tasks.cancel(task_id);
    switch (cancellation.outcome) {
    case Cancellation::Outcome::unknown:
        send_unknown_task(id, task_id);
        return;
    case Cancellation::Outcome::already_ended:
        writer->send_error(id, INVALID_PARAMS,
                           "Invalid params: task " + task_id + " has already ended (" + cancellation.status + ")");
        return;
    case Cancellation::Outcome::cancelled:
        cancellation.call->cancel();  // as notifications/cancelled stops a plain call
        writer->send_result(id, cancellation.end.task);
        answer_waiters(cancellation.end);
        return;
    }
}

// Answers the tasks/result requests of an ended task: with the tool's result, as the plain
// call would have had it, or, for a cancelled task, which has none, with an error, so that
// no request waits for ever.
void McpServer::Session::answer_waiters(const TaskEnd& end) {
    const std::string task_id = end.task["taskId"];
    for (const auto& waiter : end.waiters) {
        if (end.result) {
            ordered_json result = *end.result;
            result["_meta"][RELATED_TASK] = {{"taskId", task_id}};
            writer->send_result(waiter, std::move(result));
        } else {
            writer->send_error(waiter, INVALID_PARAMS,
                               "Invalid params: task " + task_id + " was cancelled; it has no result");
        }
    }
}

void McpServer::Session::handle_cancelled(const ordered_json& params) {
    if (!params.is_object() || !params.contains("requestId")) return;
    tasks.drop_waiter(params["requestId"]);  // a tasks/result the client no longer waits for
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
