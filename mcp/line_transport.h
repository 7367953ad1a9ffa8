#pragma once
// The stdio transport of MCP: JSON-RPC messages, one per line, over a pair of descriptors.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk::mcp {

using ordered_json = nlohmann::ordered_json;

// Writes whole messages, one per line, never interleaving two writers.
class MessageWriter {
public:
    explicit MessageWriter(int fd) : fd_(fd) {}

    void send(const ordered_json& message);
    void send_result(const ordered_json& id, ordered_json result);
    void send_error(const ordered_json& id, int code, const std::string& message);

private:
    int fd_;
    std::mutex mutex_;
};

// Reads until end of input, handing each line (without its line feed) to `on_line`. A last
// line without a line feed is handed over too. Each byte is looked at once, so a very long
// line costs no more than its length.
void read_lines(int fd, const std::function<void(std::string_view)>& on_line);

}  // namespace zelk::mcp
