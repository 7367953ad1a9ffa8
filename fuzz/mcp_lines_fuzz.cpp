// The MCP server on arbitrary client input: one input is everything a client writes before
// it closes the connection, read by McpServer::run as it reads standard input. Tool calls
// reach handlers that answer at once, so what is fuzzed is the protocol layer: framing,
// JSON-RPC checks, ids, dispatch, progress and cancellation.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/json_members.h"
#include "core/service_core.h"
#include "fuzz_support.h"
#include "mcp/mcp_server.h"
#include "service/model_name.h"
#include "service/tools.h"

namespace {

using namespace std::chrono_literals;
using zelk::fuzz::check;
using ordered_json = nlohmann::ordered_json;

zelk::ServiceCore& core() {
    static zelk::ServiceCore core(zelk::fuzz::scratch_home() / "storage");
    return core;
}

// zelk_back only takes its model line out of the report: the real one waits for the user.
ordered_json answer_at_once(const ordered_json& arguments, zelk::mcp::ToolCallContext& ctx) {
    ctx.on_cancel([] {});
    ctx.send_progress("waiting");
    std::string report = zelk::string_member(arguments, "summary");
    std::string model;
    if (auto found = zelk::extract_model_name(report)) {
        model = std::move(found->model_name);
        report = std::move(found->report);
    }
    return ordered_json::array({zelk::mcp::text_content(report), zelk::mcp::text_content(model)});
}

// Made before the first input, with the core and its store thread, so that the thread
// count an input starts from is the steady one. The tools are registered as the program
// registers them, with zelk_back answering at once.
zelk::mcp::McpServer& server() {
    static zelk::mcp::McpServer server(zelk::SERVER_NAME, zelk::SYSTEM_VERSION);
    static const bool ready = [] {
        core();
        const ordered_json listed = zelk::make_mcp_server(core())->tool_list();
        server.register_tool("zelk_back", listed[0]["description"].get<std::string>(), listed[0]["inputSchema"],
                             answer_at_once);
        server.register_tool("zelk_get_system_info", listed[1]["description"].get<std::string>(), listed[1]["inputSchema"],
                             [](const ordered_json&, zelk::mcp::ToolCallContext&) {
                                 return ordered_json::array({zelk::mcp::text_content(zelk::get_system_info().dump())});
                             });
        server.on_unknown_tool([](const std::string& name, const ordered_json&, zelk::mcp::ToolCallContext&) {
            return ordered_json::array({zelk::mcp::text_content("unknown: " + name)});
        });
        return true;
    }();
    (void)ready;
    return server;
}

std::size_t thread_count() {
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// Each tool call runs on a detached thread of the server's; the next input starts only
// once they have all ended, so no call outlives the input that made it.
void wait_for_tool_calls(std::size_t threads_before) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (thread_count() > threads_before) {
        check(std::chrono::steady_clock::now() < deadline, "every tool call ends");
        std::this_thread::sleep_for(100us);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int replies = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    zelk::mcp::McpServer& mcp = server();

    // The client's bytes as a file the server reads to its end, as it reads a closed pipe.
    const int input = ::memfd_create("mcp-input", MFD_CLOEXEC);
    check(input >= 0, "an input file can be made");
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(input, data + written, size - written);
        check(n > 0, "the input file takes the input");
        written += static_cast<std::size_t>(n);
    }
    ::lseek(input, 0, SEEK_SET);

    const std::size_t threads_before = thread_count();
    mcp.run(input, replies);
    wait_for_tool_calls(threads_before);
    ::close(input);
    return 0;
}
