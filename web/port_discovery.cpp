#include "web/port_discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_file.h"
#include "store/storage_dir.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/diagnostics.h"

namespace zelk {
namespace {

constexpr int PROBE_TIMEOUT_MS = 2000;

sockaddr_in loopback_address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Closes the descriptor whatever way the scope is left.
struct SocketHandle {
    int fd;
    explicit SocketHandle(int fd) : fd(fd) {}
    ~SocketHandle() {
        if (fd >= 0) ::close(fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
};

int open_tcp_socket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    return fd;
}

// 0 when something accepted the connection within the limit, else the error code.
int probe_loopback_port(int port) {
    SocketHandle socket(open_tcp_socket());
    ::fcntl(socket.fd, F_SETFL, ::fcntl(socket.fd, F_GETFL) | O_NONBLOCK);
    const sockaddr_in address = loopback_address(port);
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    pollfd waiting{socket.fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, PROBE_TIMEOUT_MS);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

// Decimal digits with an optional sign, as the file is written; anything else is refused.
int parse_port(const std::string& text) {
    const bool has_sign = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::string digits = text.substr(has_sign ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("invalid port number: '" + utf8::repair(text) + "'");
    const std::string significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (significant.size() > 5 || std::stoi(significant) > 65535 || (text[0] == '-' && significant != "0"))
        throw std::out_of_range("port must be 0-65535, got " + text);
    return std::stoi(significant);
}

}  // namespace

int get_free_port() {
    SocketHandle socket(open_tcp_socket());
    sockaddr_in address = loopback_address(0);
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::system_error(errno, std::generic_category(), "bind");
    socklen_t length = sizeof address;
    if (::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::system_error(errno, std::generic_category(), "getsockname");
    return ntohs(address.sin_port);
}

void _write_port_file(const std::filesystem::path& port_file, int port) {
    try {
        ensure_private_dir(port_file.parent_path());
        write_file_atomically(port_file, std::to_string(port));
    } catch (const std::exception&) {
        // Only a later desktop start depends on the file; it then serves a page of its own.
    }
}

bool serves_our_page(int port) {
    try {
        SocketHandle socket(open_tcp_socket());
        const timeval limit{PROBE_TIMEOUT_MS / 1000, (PROBE_TIMEOUT_MS % 1000) * 1000};
        ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const sockaddr_in address = loopback_address(port);
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
        const std::string request = "GET /api/session-status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nConnection: close\r\n\r\n";
        if (::send(socket.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return false;
        std::string answer;
        char buffer[4096];
        constexpr std::size_t MAX_ANSWER = 64 * 1024;  // ours is a few dozen bytes
        for (ssize_t got; answer.size() < MAX_ANSWER && (got = ::recv(socket.fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(got));
        const std::size_t body = answer.find("\r\n\r\n");
        if (!answer.starts_with("HTTP/1.1 200 ") || body == std::string::npos) return false;
        const auto status = nlohmann::json::parse(answer.substr(body + 4), nullptr, false);
        if (!status.is_object()) return false;
        for (const char* member : {"waiting", "has_pending", "standby", "mcp_connected"}) {
            const auto it = status.find(member);
            if (it == status.end() || !it->is_boolean()) return false;
        }
        return status.contains("session_id");
    } catch (const std::exception&) {
        return false;
    }
}

int get_active_mcp_port(const std::filesystem::path& port_file) {
    try {
        std::error_code error;
        if (!std::filesystem::exists(port_file, error)) {
            diagnostic("[port_detect] ", "Port file not found: " + port_file.string());
            return 0;
        }
        const auto content = read_whole_file(port_file);
        if (!content) throw std::runtime_error("cannot read " + port_file.string());
        const int port = parse_port(text::strip_utf8(*content));
        diagnostic("[port_detect] ", "Read port " + std::to_string(port) + " from file");
        const int probe_error = probe_loopback_port(port);
        if (probe_error == 0) {
            diagnostic("[port_detect] ", "Port " + std::to_string(port) + " is alive!");
            return port;
        }
        diagnostic("[port_detect] ",
                   "Port " + std::to_string(port) + " not responding (err=" + std::to_string(probe_error) + ")");
        return 0;
    } catch (const std::exception& e) {
        diagnostic("[port_detect] ", std::string("Error: ") + e.what());
        return 0;
    }
}

}  // namespace zelk
