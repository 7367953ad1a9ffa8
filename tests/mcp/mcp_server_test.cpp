#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include <atomic>
#include <set>
#include <vector>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "mcp/mcp_server.h"

namespace zelk::mcp {
namespace {

struct Pipe {
    int read_end = -1, write_end = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) read_end = fds[0], write_end = fds[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read_end >= 0) ::close(read_end), read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) ::close(write_end), write_end = -1;
    }
    void write_all(const std::string& text) const {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(write_end, text.data() + done, text.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
};

// Reads lines from `fd` until `count` have arrived or the writer is gone.
std::vector<ordered_json> read_messages(int fd, size_t count) {
    std::vector<ordered_json> messages;
    std::string buffer;
    char chunk[4096];
    while (messages.size() < count) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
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

TEST(McpServer, ToolsAreListedInTheOrderTheyAreRegistered) {
    McpServer server("test", "1");
    auto nothing = [](const ordered_json&, ToolCallContext&) { return ordered_json::array(); };
    server.register_tool("b", "second letter", {{"type", "object"}}, nothing);
    server.register_tool("a", "first letter", {{"type", "object"}}, nothing);
    EXPECT_EQ(server.tool_list().dump(),
              R"([{"name":"b","description":"second letter","inputSchema":{"type":"object"}},)"
              R"({"name":"a","description":"first letter","inputSchema":{"type":"object"}}])");
}

}  // namespace
}  // namespace zelk::mcp
