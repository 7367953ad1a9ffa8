#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <fstream>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "mcp/mcp_server.h"
#include "support/pipe.h"

namespace zelk::mcp {
namespace {

using testing::Pipe;

// Reads lines from `fd` until `count` have arrived or the writer is gone.
std::vector<ordered_json> read_messages(int fd, size_t count) {
    std::vector<ordered_json> messages;
    std::string buffer;
    char chunk[4096];
    while (messages.size() < count) {
        const auto n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            messages.push_back(ordered_json::parse(buffer.substr(0, nl)));
            buffer.erase(0, nl + 1);
        }
    }
    return messages;
}

std::string call_line(int id) {
    return ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"},
                        {"params", {{"name", "slow"}, {"arguments", {{"n", id}}}}}}
               .dump() +
           "\n";
}

// The server object goes as soon as the input ends, while calls still run: each call must
// still finish and answer (the sanitizer builds catch any use of freed state).
TEST(McpServer, CallsOutliveTheServerWhenInputEnds) {
    Pipe in, out;
    constexpr int calls = 8;
    {
        McpServer server("test", "1");
        server.register_tool("slow", "sleeps, then answers", {{"type", "object"}},
                             [](const ordered_json& arguments, ToolCallContext& ctx) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(150));
                                 ctx.send_progress("still here");
                                 return ordered_json::array({text_content("done " + arguments["n"].dump())});
                             });
        for (int id = 1; id <= calls; ++id) in.write_all(call_line(id));
        in.close_write();
        server.run(in.read_end, out.write_end);
    }  // the server is gone; the calls are still sleeping
    auto replies = read_messages(out.read_end, calls);
    ASSERT_EQ(replies.size(), static_cast<size_t>(calls));
    std::set<int> answered;
    for (const auto& reply : replies) {
        EXPECT_EQ(reply["result"]["content"][0]["text"], "done " + reply["id"].dump());
        answered.insert(reply["id"].get<int>());
    }
    EXPECT_EQ(answered.size(), static_cast<size_t>(calls));
}

TEST(McpServer, BadInputGetsAnErrorAndTheServiceGoesOn) {
    struct Case {
        std::string line;
        int code;
    } cases[] = {
        {"1e400", -32700},
        {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"timeout":1e400}}})",
         -32700},
        {R"({"jsonrpc":"2.0","id":2,"method":"ping","params":)" + std::string(100000, '[') + std::string(100000, ']') +
             "}",
         -32700},
        {std::string(100000, '{'), -32700},
        {"[]", -32600},
    };
    Pipe in, out;
    McpServer server("test", "1");
    server.register_tool("echo", "answers", {{"type", "object"}}, [](const ordered_json&, ToolCallContext&) {
        return ordered_json::array({text_content("ok")});
    });
    std::string input;
    for (const auto& c : cases) input += c.line + "\n";
    input += R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n";
    std::thread writer([&] {
        in.write_all(input);
        in.close_write();
    });
    server.run(in.read_end, out.write_end);
    writer.join();
    auto replies = read_messages(out.read_end, std::size(cases) + 1);
    ASSERT_EQ(replies.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(replies[i]["error"]["code"], cases[i].code) << i;
    EXPECT_EQ(replies.back()["id"], 99);
    EXPECT_TRUE(replies.back()["result"].is_object());
}

#ifndef _WIN32  // the address-space cap and the re-executed child are POSIX
// Reads this process's virtual memory size in bytes from /proc.
std::size_t virtual_memory_bytes() {
    std::ifstream status("/proc/self/statm");
    std::size_t pages = 0;
    status >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Runs in a fresh process: serves a tool call and a ping with the address space capped so
// that no new thread's stack can be mapped. Exits 0 when the call was refused with an error
// and the ping still answered.
[[noreturn]] void serve_a_call_without_room_for_a_thread() {
    Pipe in, out;
    in.write_all(call_line(1) + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
    in.close_write();
    McpServer server("test", "1");
    server.register_tool("slow", "never runs", {{"type", "object"}},
                         [](const ordered_json&, ToolCallContext&) { return ordered_json::array(); });
    const rlimit cap{virtual_memory_bytes() + (2u << 20), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &cap);
    server.run(in.read_end, out.write_end);
    out.close_write();
    const auto replies = read_messages(out.read_end, 2);
    const bool refused = replies.size() == 2 && replies[0]["id"] == 1 && replies[0]["error"]["code"] == -32603 &&
                         replies[1]["id"] == 2 && replies[1]["result"].is_object();
    ::_exit(refused ? 0 : 1);
}

// When no thread can be had for a call, that call gets an error and the service answers on.
TEST(McpServer, ACallThatCannotGetAThreadIsRefusedAndTheServiceGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
#endif
    // A re-executed child: a forked one could reuse the stacks of threads that have ended.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(serve_a_call_without_room_for_a_thread(), ::testing::ExitedWithCode(0), "cannot start a tool call");
}
#endif

TEST(McpServer, ToolsAreListedInTheOrderTheyAreRegistered) {
    McpServer server("test", "1");
    auto nothing = [](const ordered_json&, ToolCallContext&) { return ordered_json::array(); };
    server.register_tool("b", "second letter", {{"type", "object"}}, nothing);
    server.register_tool("a", "first letter", {{"type", "object"}}, nothing);
    EXPECT_EQ(server.tool_list().dump(),
              R"([{"name":"b","description":"second letter","inputSchema":{"type":"object"}},)"
              R"({"name":"a","description":"first letter","inputSchema":{"type":"object"}}])");
}

// ---- calls run as tasks ---------------------------------------------------------------

// A server running on a thread of its own, spoken to message by message as a client would.
class LiveServer {
public:
    explicit LiveServer(McpServer& server) : thread_([this, &server] { server.run(in_.read_end, out_.write_end); }) {}
    ~LiveServer() {
        in_.close_write();
        thread_.join();
    }

    void request(const ordered_json& id, const std::string& method, ordered_json params = ordered_json::object()) {
        in_.write_all(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}
                          .dump() +
                      "\n");
    }
    // The next message as its line; after five seconds of silence the test fails.
    std::string next_line() {
        for (;;) {
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            char chunk[4096];
            const auto n = out_.readable_within(std::chrono::seconds(5)) ? ::read(out_.read_end, chunk, sizeof chunk) : -1;
            if (n <= 0) {
                ADD_FAILURE() << "no message within five seconds";
                return "{}";
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    ordered_json next() { return ordered_json::parse(next_line()); }
    // Sends a request whose answer must be the next message.
    ordered_json ask(const ordered_json& id, const std::string& method, ordered_json params = ordered_json::object()) {
        request(id, method, std::move(params));
        ordered_json reply = next();
        EXPECT_EQ(reply["id"], id) << reply.dump();
        return reply;
    }
    // Nothing is on its way: a ping's answer is the next message.
    void expect_quiet() { ask("quiet?", "ping"); }
    std::string initialize(const std::string& version) {
        request(1, "initialize", {{"protocolVersion", version}, {"capabilities", ordered_json::object()},
                                  {"clientInfo", {{"name", "test"}, {"version", "1"}}}});
        return next_line();
    }

private:
    Pipe in_, out_;
    std::string buffer_;
    std::thread thread_;
};

// Holds the tools of a test until the test lets them go or the client cancels their call.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false, returned = false, stopped = false;

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void pass(ToolCallContext& ctx) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
        stopped = ctx.cancelled();
    }
    void mark_returned() {
        std::lock_guard lock(mutex);
        returned = true;
        changed.notify_all();
    }
    bool wait_returned() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return returned; });
    }
};

// "wait" answers and "fail" throws once the gate opens, both may run as tasks; "plain" may not.
void register_task_tools(McpServer& server, const std::shared_ptr<Gate>& gate) {
    auto gated = [gate](bool fail) {
        return [gate, fail](const ordered_json&, ToolCallContext& ctx) {
            ctx.on_cancel([gate] { gate->release(); });
            ctx.send_progress("waiting for the gate");
            gate->pass(ctx);
            gate->mark_returned();
            if (fail) throw std::runtime_error("broken");
            return ordered_json::array({text_content("released")});
        };
    };
    server.register_tool("wait", "answers", {{"type", "object"}}, gated(false), TaskSupport::optional);
    server.register_tool("fail", "throws", {{"type", "object"}}, gated(true), TaskSupport::optional);
}
void register_plain_tool(McpServer& server) {
    server.register_tool("plain", "answers", {{"type", "object"}}, [](const ordered_json&, ToolCallContext&) {
        return ordered_json::array({text_content("plain answer")});
    });
}

ordered_json task_call(const std::string& tool, ordered_json task = {{"ttl", 60000}}) {
    return {{"name", tool}, {"arguments", ordered_json::object()}, {"task", std::move(task)}};
}

// From 2025-11-25 on, a server with a tool that may run as a task says so; every older
// revision, or a client that never initialized, sees the handshake and the listing as they
// were before tasks, and a `task` member is ignored there.
TEST(McpServer, TasksAreOfferedOnlyToRevisionsThatKnowThem) {
    const std::string plain_tools = R"({"name":"plain","description":"answers","inputSchema":{"type":"object"}})";
    const std::string task_tools =
        R"({"name":"wait","description":"answers","inputSchema":{"type":"object"}EXECUTION},)"
        R"({"name":"fail","description":"throws","inputSchema":{"type":"object"}EXECUTION},)";
    struct Case {
        std::optional<std::string> requested;
        std::string answered;
        bool task_tools, offered;
    } cases[] = {
        {std::nullopt, "", true, false}, {"2024-11-05", "2024-11-05", true, false},
        {"2025-03-26", "2025-03-26", true, false}, {"2025-06-18", "2025-06-18", true, false},
        {"2025-11-25", "2025-11-25", true, true}, {"2099-01-01", "2025-11-25", true, true},
        {"2025-11-25", "2025-11-25", false, false},  // no tool that may run as a task: nothing to offer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.value_or("no initialize") + (c.task_tools ? "" : ", plain tools only"));
        auto gate = std::make_shared<Gate>();
        gate->release();
        McpServer server("test", "1");
        if (c.task_tools) register_task_tools(server, gate);
        register_plain_tool(server);
        LiveServer live(server);

        if (c.requested) {
            const std::string tasks = c.offered ? R"(,"tasks":{"cancel":{},"requests":{"tools":{"call":{}}}})" : "";
            EXPECT_EQ(live.initialize(*c.requested),
                      R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")" + c.answered +
                          R"(","capabilities":{"tools":{"listChanged":false})" + tasks +
                          R"(},"serverInfo":{"name":"test","version":"1"}}})");
        }
        std::string tools = c.task_tools ? task_tools + plain_tools : plain_tools;
        const std::string execution = c.offered ? R"(,"execution":{"taskSupport":"optional"})" : "";
        for (size_t at; (at = tools.find("EXECUTION")) != std::string::npos;) tools.replace(at, 9, execution);
        live.request(2, "tools/list");
        EXPECT_EQ(live.next_line(), R"({"jsonrpc":"2.0","id":2,"result":{"tools":[)" + tools + "]}}");

        EXPECT_EQ(live.ask(3, "tasks/get", {{"taskId", "0123456789abcdef0123456789abcdef"}})["error"]["code"],
                  c.offered ? -32602 : -32601);
        const ordered_json call = live.ask(4, "tools/call", task_call(c.task_tools ? "wait" : "plain"));
        if (c.offered) {
            EXPECT_EQ(call["result"]["task"]["status"], "working") << call.dump();
            EXPECT_EQ(live.next()["method"], "notifications/tasks/status");
        } else {
            EXPECT_EQ(call["result"]["content"][0]["text"], c.task_tools ? "released" : "plain answer") << call.dump();
        }
    }
}

// A task is answered at once; its tool runs as a plain call would, progress included, and
// what it returns (or throws) waits for tasks/result, which the reader never blocks on.
TEST(McpServer, ATaskKeepsWhatItsToolReturnsOrThrows) {
    struct Case {
        std::string tool, status, text;
        bool is_error;
    } cases[] = {{"wait", "completed", "released", false}, {"fail", "failed", "broken", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        auto gate = std::make_shared<Gate>();
        McpServer server("test", "1");
        register_task_tools(server, gate);
        LiveServer live(server);
        live.initialize("2025-11-25");

        ordered_json call = task_call(c.tool);
        call["_meta"] = {{"progressToken", "p"}};
        const ordered_json task = live.ask(2, "tools/call", call)["result"]["task"];
        std::vector<std::string> members;
        for (const auto& item : task.items()) members.push_back(item.key());
        EXPECT_EQ(members, (std::vector<std::string>{"taskId", "status", "createdAt", "lastUpdatedAt", "ttl",
                                                     "pollInterval"}));
        EXPECT_EQ(task["status"], "working");
        EXPECT_EQ(task["ttl"], 60000);
        const std::string id = task["taskId"];
        const ordered_json progress = live.next();
        EXPECT_EQ(progress["method"], "notifications/progress");
        EXPECT_EQ(progress["params"]["progressToken"], "p");

        EXPECT_EQ(live.ask(3, "tasks/get", {{"taskId", id}})["result"], task);
        live.request(4, "tasks/result", {{"taskId", id}});
        live.expect_quiet();  // no answer while the tool runs, and the reader goes on
        gate->release();

        const ordered_json status = live.next();
        EXPECT_EQ(status["method"], "notifications/tasks/status");
        EXPECT_EQ(status["params"]["taskId"], id);
        EXPECT_EQ(status["params"]["status"], c.status);
        const ordered_json expected = {
            {"content", ordered_json::array({text_content(c.text)})},
            {"isError", c.is_error},
            {"_meta", {{"io.modelcontextprotocol/related-task", {{"taskId", id}}}}}};
        const ordered_json answer = live.next();
        EXPECT_EQ(answer["id"], 4);
        EXPECT_EQ(answer["result"], expected);

        const ordered_json ended = live.ask(5, "tasks/get", {{"taskId", id}})["result"];
        EXPECT_EQ(ended["status"], c.status);
        EXPECT_EQ(ended["createdAt"], task["createdAt"]);
        EXPECT_EQ(live.ask(6, "tasks/result", {{"taskId", id}})["result"], expected) << "asked again, once ended";
        EXPECT_EQ(live.ask(7, "tasks/cancel", {{"taskId", id}})["error"]["code"], -32602) << "already ended";
    }
}

// tasks/cancel stops the tool as notifications/cancelled stops a plain call, answers with
// the cancelled task, and ends a pending tasks/result with an error; the tool's late result
// is dropped.
TEST(McpServer, ACancelledTaskStopsItsToolAndEndsItsWaiters) {
    auto gate = std::make_shared<Gate>();
    McpServer server("test", "1");
    register_task_tools(server, gate);
    LiveServer live(server);
    live.initialize("2025-11-25");
    const std::string id = live.ask(2, "tools/call", task_call("wait"))["result"]["task"]["taskId"];
    live.request(3, "tasks/result", {{"taskId", id}});

    const ordered_json cancelled = live.ask(4, "tasks/cancel", {{"taskId", id}})["result"];
    EXPECT_EQ(cancelled["taskId"], id);
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_TRUE(cancelled["statusMessage"].is_string());
    const ordered_json waiter = live.next();
    EXPECT_EQ(waiter["id"], 3);
    EXPECT_EQ(waiter["error"]["code"], -32602);

    ASSERT_TRUE(gate->wait_returned());
    EXPECT_TRUE(gate->stopped) << "the tool saw the cancel";
    live.expect_quiet();  // neither a status notification nor the tool's result follows
    EXPECT_EQ(live.ask(5, "tasks/get", {{"taskId", id}})["result"]["status"], "cancelled");
    EXPECT_EQ(live.ask(6, "tasks/result", {{"taskId", id}})["error"]["code"], -32602);
    EXPECT_EQ(live.ask(7, "tasks/cancel", {{"taskId", id}})["error"]["code"], -32602);
}

TEST(McpServer, TaskRequestsThatCannotBeServedGetTheirErrorAndTheServiceGoesOn) {
    struct Case {
        std::string method;
        ordered_json params;
        int code;
    } cases[] = {
        {"tasks/get", {{"taskId", "0123456789abcdef0123456789abcdef"}}, -32602},
        {"tasks/result", {{"taskId", "not-a-task"}}, -32602},
        {"tasks/cancel", {{"taskId", ""}}, -32602},
        {"tasks/get", ordered_json::object(), -32602},
        {"tasks/get", {{"taskId", 5}}, -32602},
        {"tasks/list", ordered_json::object(), -32601},  // would show one client's tasks to another
        {"tools/call", task_call("plain"), -32601},      // may not run as a task
        {"tools/call", task_call("nameless"), -32601},
        {"tools/call", task_call("wait", "soon"), -32602},
        {"tools/call", task_call("wait", {{"ttl", "an hour"}}), -32602},
    };
    auto gate = std::make_shared<Gate>();
    McpServer server("test", "1");
    register_task_tools(server, gate);
    register_plain_tool(server);
    server.on_unknown_tool(
        [](const std::string&, const ordered_json&, ToolCallContext&) { return ordered_json::array(); });
    LiveServer live(server);
    live.initialize("2025-11-25");
    int id = 10;
    for (const auto& c : cases) EXPECT_EQ(live.ask(++id, c.method, c.params)["error"]["code"], c.code) << id;
    live.expect_quiet();
}

}  // namespace
}  // namespace zelk::mcp
