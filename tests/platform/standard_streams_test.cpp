// MCP over the standard streams: its messages cross as bytes in both directions, whatever
// mode the system opened the descriptors in, and the end of input ends the service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/mcp_server.h"
#include "support/pipe.h"

namespace zelk {
namespace {

using testing::Pipe;
using ordered_json = nlohmann::ordered_json;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

TEST(StandardStreams, MessagesCrossAsBytesAndTheEndOfInputEndsTheService) {
    Pipe in, out;  // the server's ends keep the system's default mode, as standard streams do
    Pipe::keep_bytes(in.write_end);
    Pipe::keep_bytes(out.read_end);
    mcp::McpServer server("test", "1");
    server.register_tool("echo", "answers\nin two lines", {{"type", "object"}},
                         [](const ordered_json&, mcp::ToolCallContext&) { return ordered_json::array(); });
    const std::string initialize =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})";
    // CR LF line ends, and a Ctrl-Z alone on a line: text-mode input would end there.
    in.write_all(initialize + "\r\n" + "\x1a\r\n" + R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\r\n" +
                 R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    in.close_write();
    server.run(in.read_end, out.write_end);  // returns: the input ended
    out.close_write();

    const std::string output = out.read_to_end();
    EXPECT_EQ(output.find('\r'), std::string::npos) << output;
    const auto lines = lines_of(output);
    ASSERT_EQ(lines.size(), 4u) << output;
    EXPECT_EQ(ordered_json::parse(lines[0])["result"]["serverInfo"]["name"], "test");
    EXPECT_EQ(ordered_json::parse(lines[1])["error"]["code"], -32700);
    EXPECT_EQ(ordered_json::parse(lines[2])["result"]["tools"][0]["description"], "answers\nin two lines");
    EXPECT_EQ(ordered_json::parse(lines[3])["id"], 3);
    EXPECT_EQ(output.back(), '\n');
}

}  // namespace
}  // namespace zelk
