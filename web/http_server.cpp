#include "web/http_server.h"

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/service_core.h"
#include "base/diagnostics.h"
#include "web/beast_reply.h"
#include "web/body_budget.h"
#include "web/connection_limits.h"
#include "web/feedback_handler.h"
#include "web/idle_limited_stream.h"
#include "web/feedback_intake.h"
#include "web/port_discovery.h"
#include "web/push_channel.h"
#include "web/loopback_listener.h"
#include "web/request_guard.h"

namespace zelk {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::uint32_t MAX_HEADER_BYTES = 64 * 1024;
// Bodies being read by all connections together; one largest reply fits, several do not.
constexpr std::uint64_t MAX_BODY_BYTES_IN_FLIGHT = MAX_REPLY_BYTES + (MAX_REPLY_BYTES >> 1);

class ThreadedHttpServer final : public HttpServer {
public:
    ThreadedHttpServer(ServiceCore& core, int port)
        : core_(core), acceptor_(listen_on_loopback(io_, port)), port_(port) {}
    ~ThreadedHttpServer() override { stop(); }

    void start() {
        accept_thread_ = std::thread([this] { accept_loop(); });
    }

    int port() const override { return port_; }

    void stop() override {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            // Wakes the blocked accept and every blocked read; the threads then leave.
            ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
            for (const int fd : open_sockets_) ::shutdown(fd, SHUT_RDWR);
        }
        if (accept_thread_.joinable()) accept_thread_.join();
        std::unique_lock lock(mutex_);
        all_connections_ended_.wait(lock, [this] { return connection_threads_ == 0; });
        beast::error_code ignored;
        acceptor_.close(ignored);
    }

private:
    void accept_loop() {
        for (;;) {
            tcp::socket socket(io_);
            beast::error_code error;
            acceptor_.accept(socket, error);
            std::unique_lock lock(mutex_);
            if (stopping_) return;
            if (error) {
                // Out of descriptors or a similar passing failure: let the system breathe.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const int fd = socket.native_handle();
            open_sockets_.insert(fd);
            ++connection_threads_;
            lock.unlock();
            auto connection = std::make_unique<tcp::socket>(std::move(socket));
            try {
                std::thread([this, fd, connection = std::move(connection)]() mutable {
                    try {
                        serve_connection(*connection);
                    } catch (const std::exception& e) {  // out of memory, most likely: this request only
                        diagnostic("[http] ", std::string("Connection ended: ") + e.what());
                    }
                    end_connection(fd, connection);
                }).detach();
            } catch (const std::system_error& e) {
                diagnostic("[http] ", std::string("Cannot start a connection thread: ") + e.what());
                end_connection(fd, connection);
            }
        }
    }

    // The last touch of the server by a connection thread: once the count drops, stop() may
    // return and the server be destroyed, so the socket goes first, under the lock.
    void end_connection(int fd, std::unique_ptr<tcp::socket>& connection) {
        std::lock_guard lock(mutex_);
        open_sockets_.erase(fd);
        connection.reset();
        if (--connection_threads_ == 0) all_connections_ended_.notify_all();
    }

    // Serves the requests of one connection in turn until the client, an error or a silence
    // longer than the idle limit ends it.
    void serve_connection(tcp::socket& socket) {
        beast::error_code error;
        socket.set_option(tcp::no_delay(true), error);
        IdleLimitedStream stream(socket, connection_limits().http_idle);
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(MAX_HEADER_BYTES);
            parser.body_limit(MAX_REPLY_BYTES);
            http::read_header(stream, buffer, parser, error);
            if (error == http::error::body_limit) return refuse(stream, 413, "Request body too large");
            if (error == http::error::bad_content_length)
                return diagnostic("[http] ", "Request ended without a response: bad Content-Length");
            if (error) return;

            const auto& header = parser.get();
            if (!is_loopback_host(header[http::field::host], port_)) return refuse(stream, 403, "Forbidden host");
            // Any method: a foreign page's GET must not read conversations either. Our own
            // page sends its own origin, or none on a same-origin GET.
            if (header.find(http::field::origin) != header.end() && !is_own_origin(header[http::field::origin], port_))
                return refuse(stream, 403, "Forbidden origin");
            // A body of unknown length may grow to the limit, so it claims the limit.
            const std::uint64_t announced = parser.content_length().value_or(parser.chunked() ? MAX_REPLY_BYTES : 0);
            BodyBudget::Claim claim = bodies_.claim(announced);
            if (!claim) return refuse(stream, 503, "Too many large requests at once; try again shortly");
            if (beast::iequals(header[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go_on{http::status::continue_, header.version()};
                http::write(stream, go_on, error);
                if (error) return;
            }
            http::read(stream, buffer, parser, error);
            if (error == http::error::body_limit) return refuse(stream, 413, "Request body too large");
            if (error) return;

            http::request<http::string_body> message = parser.release();
            HttpRequest request{std::string(message.method_string()), std::string(message.target()),
                                std::string(message[http::field::content_type]), std::move(message.body())};
            HttpResponse response;
            try {
                response = FeedbackHandler(core_, std::move(request)).handle();
            } catch (const std::bad_alloc&) {
                return refuse(stream, 503, "Out of memory for this request");
            } catch (const std::exception& e) {
                return diagnostic("[http] ", "Request ended without a response: " + std::string(e.what()));
            }
            request = HttpRequest{};
            claim = BodyBudget::Claim{};
            auto reply = to_beast_response(std::move(response), message.version(), message.keep_alive());
            http::write(stream, reply, error);
            if (error || !message.keep_alive()) return;
        }
    }

    // Answers and ends the connection: the body of the refused request stays unread.
    static void refuse(IdleLimitedStream& stream, unsigned status, const char* reason) {
        beast::error_code ignored;
        auto reply = refusal_response(status, reason);
        http::write(stream, reply, ignored);
    }

    ServiceCore& core_;
    asio::io_context io_;  // only lends its services to the blocking sockets; never run
    tcp::acceptor acceptor_;
    const int port_;
    std::thread accept_thread_;
    std::mutex mutex_;
    std::condition_variable all_connections_ended_;
    std::set<int> open_sockets_;
    std::size_t connection_threads_ = 0;
    bool stopping_ = false;
    BodyBudget bodies_{MAX_BODY_BYTES_IN_FLIGHT};
};

}  // namespace

std::shared_ptr<HttpServer> run_http_server(ServiceCore& core, int port, bool write_port_file) {
    auto server = std::make_shared<ThreadedHttpServer>(core, port);
    server->start();
    diagnostic("[http] ", "The page is at http://127.0.0.1:" + std::to_string(port) + "/");
    // The file stays when the process ends (every end is immediate); a later reader
    // probes the port before trusting it.
    if (write_port_file) _write_port_file(core.PORT_FILE, port);
    if (core.state._ws_port == 0) _start_ws_server(core);
    return server;
}

}  // namespace zelk
