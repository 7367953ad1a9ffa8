#include "web/port_discovery.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "base/json_file.h"
#include "store/storage_dir.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "base/utf8_path.h"
#include "base/diagnostics.h"

namespace zelk {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::chrono::milliseconds PROBE_TIMEOUT{2000};

tcp::endpoint loopback_endpoint(int port) {
    return {asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)};
}

// 0 when something accepted the connection within the limit, else the error code.
int probe_loopback_port(int port) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code result = asio::error::timed_out;
    stream.expires_after(PROBE_TIMEOUT);
    stream.async_connect(loopback_endpoint(port), [&](beast::error_code error) { result = error; });
    io.run();
    if (result == beast::error::timeout) return asio::error::timed_out;
    return result.value();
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
    asio::io_context io;
    tcp::acceptor acceptor(io, loopback_endpoint(0));
    return acceptor.local_endpoint().port();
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
        asio::io_context io;
        beast::tcp_stream stream(io);
        http::request<http::empty_body> request{http::verb::get, "/api/session-status", 11};
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        request.set(http::field::connection, "close");
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> answer;
        answer.body_limit(64 * 1024);  // ours is a few dozen bytes
        beast::error_code failure;
        // Each step gets the whole limit, as a slow but honest service needs.
        stream.expires_after(PROBE_TIMEOUT);
        stream.async_connect(loopback_endpoint(port), [&](beast::error_code error) {
            if ((failure = error)) return;
            stream.expires_after(PROBE_TIMEOUT);
            http::async_write(stream, request, [&](beast::error_code error, std::size_t) {
                if ((failure = error)) return;
                stream.expires_after(PROBE_TIMEOUT);
                http::async_read(stream, buffer, answer,
                                 [&](beast::error_code error, std::size_t) { failure = error; });
            });
        });
        io.run();
        if (failure || !answer.is_done()) return false;
        const auto& response = answer.get();
        if (response.version() != 11 || response.result() != http::status::ok) return false;
        const auto status = nlohmann::json::parse(response.body(), nullptr, false);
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
            diagnostic("[port_detect] ", "Port file not found: " + utf8_from_path(port_file));
            return 0;
        }
        const auto content = read_whole_file(port_file);
        if (!content) throw std::runtime_error("cannot read " + utf8_from_path(port_file));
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
