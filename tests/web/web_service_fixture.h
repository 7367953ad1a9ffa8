#pragma once
// A service core on a temporary storage directory with its web service running, and
// clients that talk to it over loopback sockets: HTTP through Beast, raw bytes for the
// malformed cases, and WebSocket clients of the push channel. Every wait is bounded so a
// broken server fails the test instead of hanging it.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/service_core.h"
#include "support/temp_dir.h"
#include "web/http_server.h"
#include "web/port_discovery.h"
#include "web/push_channel.h"
#include "web/socket_wait.h"

namespace zelk::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ordered_json = nlohmann::ordered_json;
using namespace std::chrono_literals;

inline constexpr auto IO_LIMIT = 10s;

// A core with its own storage directory; the web service runs when start_web() was called.
class WebService {
public:
    WebService() : core_(std::make_unique<ServiceCore>(dir_.path() / "storage")) {}
    ~WebService() {
        if (auto server = core_->state._http_server.get()) server->stop();
        if (auto channel = core_->state._ws_server.get()) channel->stop();
        core_.reset();
    }

    void start_web() {
        http_port_ = get_free_port();
        core_->state._server_port = http_port_;
        core_->state._http_server.set(run_http_server(*core_, http_port_, false));
    }

    ServiceCore& core() { return *core_; }
    RunState& state() { return core_->state; }
    SessionManager& sessions() { return core_->_session_mgr; }
    const std::filesystem::path& storage_dir() const { return core_->_storage_dir; }
    const std::filesystem::path& temp_dir() const { return dir_.path(); }
    int http_port() const { return http_port_; }
    int ws_port() const { return core_->state._ws_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(http_port_); }
    std::string origin() const { return "http://" + host(); }

private:
    TempDir dir_;
    std::unique_ptr<ServiceCore> core_;
    int http_port_ = 0;
};

// Runs one asynchronous operation to its end on `io`; a timer on the stream bounds it.
template <typename Start>
beast::error_code run_op(asio::io_context& io, Start&& start) {
    beast::error_code result = asio::error::would_block;
    start([&result](beast::error_code error, auto&&...) { result = error; });
    io.restart();
    io.run();
    return result;
}

struct HttpReply {
    unsigned status = 0;
    http::fields headers;
    std::string body;

    ordered_json json() const { return ordered_json::parse(body); }
    std::string header(http::field name) const { return std::string(headers[name]); }
    bool has_header(http::field name) const { return headers.find(name) != headers.end(); }
};

struct RequestOptions {
    std::string content_type;
    std::optional<std::string> host;    // default: 127.0.0.1 with the port asked
    std::optional<std::string> origin;  // no Origin header when unset
    std::chrono::milliseconds io_limit = IO_LIMIT;  // for the whole exchange
};

inline HttpReply http_request(int port, http::verb method, const std::string& target, std::string body = "",
                              const RequestOptions& options = {}) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(options.io_limit);
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    if (auto error = run_op(io, [&](auto done) { stream.async_connect(endpoint, done); }))
        throw beast::system_error(error);

    http::request<http::string_body> request{method, target, 11};
    request.set(http::field::host, options.host.value_or("127.0.0.1:" + std::to_string(port)));
    if (!options.content_type.empty()) request.set(http::field::content_type, options.content_type);
    if (options.origin) request.set(http::field::origin, *options.origin);
    request.body() = std::move(body);
    request.prepare_payload();
    if (method == http::verb::post && request.body().empty()) request.content_length(0);
    if (auto error = run_op(io, [&](auto done) { http::async_write(stream, request, done); }))
        throw beast::system_error(error);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(std::uint64_t{1} << 30);
    if (auto error = run_op(io, [&](auto done) { http::async_read(stream, buffer, parser, done); }))
        throw beast::system_error(error);
    auto response = parser.release();
    HttpReply reply{response.result_int(), {}, std::move(response.body())};
    for (const auto& field : response) reply.headers.set(field.name_string(), field.value());
    return reply;
}

inline HttpReply http_get(int port, const std::string& target, const RequestOptions& options = {}) {
    return http_request(port, http::verb::get, target, "", options);
}

inline HttpReply http_post(int port, const std::string& target, std::string body = "",
                           const RequestOptions& options = {}) {
    return http_request(port, http::verb::post, target, std::move(body), options);
}

inline HttpReply post_json(int port, const std::string& target, const ordered_json& body) {
    return http_post(port, target, body.dump(), {.content_type = "application/json"});
}

// Sends raw bytes and collects everything the server answers until it closes the
// connection or stays silent for `quiet`.
struct RawExchange {
    std::string received;
    bool closed_by_server = false;
};

class RawConnection {
public:
    explicit RawConnection(int port) : socket_(io_) {
        socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void send(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }
    void finish_sending() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
    }

    RawExchange receive(std::chrono::milliseconds quiet = 1500ms) {
        RawExchange exchange;
        char chunk[65536];
        const std::atomic<bool> never{false};
        for (;;) {
            beast::error_code error;
            if (!wait_for_socket(socket_.native_handle(), SocketEvent::readable, quiet, never, error)) return exchange;
            const std::size_t got = socket_.read_some(asio::buffer(chunk), error);
            if (error) {
                exchange.closed_by_server = true;
                return exchange;
            }
            exchange.received.append(chunk, got);
        }
    }

private:
    asio::io_context io_;
    tcp::socket socket_;
};

inline RawExchange raw_exchange(int port, std::string_view bytes, std::chrono::milliseconds quiet = 1500ms) {
    RawConnection connection(port);
    connection.send(bytes);
    return connection.receive(quiet);
}

// A client of the push channel.
class WsClient {
public:
    struct Options {
        std::optional<std::string> host;    // default: 127.0.0.1 with the channel's port
        std::optional<std::string> origin;  // no Origin header when unset
    };

    WsClient(int port, const Options& options = {}) : ws_(io_) {
        const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
        auto& stream = beast::get_lowest_layer(ws_);
        stream.expires_after(IO_LIMIT);
        if (auto error = run_op(io_, [&](auto done) { stream.async_connect(endpoint, done); }))
            throw beast::system_error(error);
        ws_.set_option(websocket::stream_base::decorator([origin = options.origin](websocket::request_type& request) {
            if (origin) request.set(http::field::origin, *origin);
        }));
        const std::string host = options.host.value_or("127.0.0.1:" + std::to_string(port));
        handshake_error_ = run_op(io_, [&](auto done) { ws_.async_handshake(handshake_response_, host, "/", done); });
        stream.expires_never();
        ws_.read_message_max(std::uint64_t{1} << 30);
    }

    bool opened() const { return !handshake_error_; }
    unsigned handshake_status() const { return handshake_response_.result_int(); }
    const std::string& handshake_body() const { return handshake_response_.body(); }

    void send(const std::string& text) {
        ws_.text(true);
        if (auto error = run_op(io_, [&](auto done) { ws_.async_write(asio::buffer(text), done); }))
            throw beast::system_error(error);
    }
    void send(const ordered_json& message) { send(message.dump()); }

    // The next text message, or nothing when the connection ended (closed() then tells) or
    // none came within the limit.
    std::optional<std::string> read_text(std::chrono::milliseconds limit = IO_LIMIT) {
        beast::error_code result = asio::error::would_block;
        ws_.async_read(buffer_, [&result](beast::error_code error, std::size_t) { result = error; });
        io_.restart();
        io_.run_for(limit);
        if (result == asio::error::would_block) {
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().close(ignored);
            io_.restart();
            io_.run();
            return std::nullopt;
        }
        if (result) {
            closed_ = true;
            return std::nullopt;
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        return text;
    }

    ordered_json read_json(std::chrono::milliseconds limit = IO_LIMIT) {
        const auto text = read_text(limit);
        if (!text) throw std::runtime_error(closed_ ? "connection closed" : "no message in time");
        return ordered_json::parse(*text);
    }

    // The type of the next message (throws when none comes).
    std::string read_type() { return read_json().at("type").get<std::string>(); }

    // Everything the server sent before the answer to our ping has been read; what came in
    // between is returned.
    std::vector<ordered_json> drain_until_pong() {
        send(ordered_json{{"type", "ping"}});
        std::vector<ordered_json> before;
        for (;;) {
            ordered_json message = read_json();
            if (message.at("type") == "pong") return before;
            before.push_back(std::move(message));
        }
    }

    bool closed() const { return closed_; }

    // Drops the TCP connection without a closing handshake.
    void drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    websocket::response_type handshake_response_;
    beast::error_code handshake_error_;
    bool closed_ = false;
};

// A client that has received its init message.
inline std::unique_ptr<WsClient> connected_client(WebService& service) {
    auto client = std::make_unique<WsClient>(service.ws_port(), WsClient::Options{.origin = service.origin()});
    if (!client->opened()) throw std::runtime_error("handshake refused");
    if (client->read_type() != "init") throw std::runtime_error("first message is not init");
    return client;
}

}  // namespace zelk::testing
