#include "mcp/line_transport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/descriptor_output.h"
#include "base/json_object_room.h"

namespace zelk::mcp {

void MessageWriter::send(const ordered_json& message) {
    std::lock_guard lock(mutex_);
    // A client that is gone drops the rest: there is nobody left to tell.
    auto output = std::make_shared<DescriptorOutput>(fd_);
    nlohmann::detail::serializer<ordered_json> serializer(output, ' ', ordered_json::error_handler_t::replace);
    serializer.dump(message, false, false, 0);
    output->write_character('\n');
    output->flush();
}

void MessageWriter::send_result(const ordered_json& id, ordered_json result) {
    // Member by member: an initializer list would copy a result of megabytes.
    ordered_json message = object_with_room(3);
    message["jsonrpc"] = "2.0";
    message["id"] = id;
    message["result"] = std::move(result);
    send(message);
}

void MessageWriter::send_error(const ordered_json& id, int code, const std::string& message) {
    send(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void read_lines(int fd, const std::function<void(std::string_view)>& on_line) {
    std::string buffer;
    size_t scanned = 0;  // bytes of `buffer` already known to hold no line feed
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = buffer.find('\n', scanned)) != std::string::npos; scanned = start = nl + 1)
            on_line(std::string_view(buffer).substr(start, nl - start));
        buffer.erase(0, start);
        // A very long line is not kept as spare room while the reader waits for the next one.
        if (buffer.capacity() > 4 * sizeof chunk && buffer.size() < sizeof chunk) buffer.shrink_to_fit();
        scanned = buffer.size();
    }
    if (!buffer.empty()) on_line(buffer);
}

}  // namespace zelk::mcp
