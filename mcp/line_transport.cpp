#include "mcp/line_transport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelk::mcp {

void MessageWriter::send(const ordered_json& message) {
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

void MessageWriter::send_result(const ordered_json& id, ordered_json result) {
    send(ordered_json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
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
        scanned = buffer.size();
    }
    if (!buffer.empty()) on_line(buffer);
}

}  // namespace zelk::mcp
