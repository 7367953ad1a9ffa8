#include "web/http_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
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
#include "web/socket_wait.h"

namespace zelk {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::uint32_t MAX_HEADER_BYTES = 64 * 1024;
static_assert(ConnectionLimits{}.http_body_bytes_in_flight >= MAX_REPLY_BYTES, "the largest reply must fit");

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
            // Wakes the waiting accept and every waiting read; the threads then leave.
            accept_stop_ = true;
            shut_down_socket(acceptor_.native_handle());
            for (auto& [fd, connection] : connections_) end_early(fd, connection);
        }
        if (accept_thread_.joinable()) accept_thread_.join();
        std::unique_lock lock(mutex_);
        all_connections_ended_.wait(lock, [this] { return connections_.empty(); });
        beast::error_code ignored;
        acceptor_.close(ignored);
    }

private:
    using clock = std::chrono::steady_clock;

    // What the server knows of each open connection, by its socket.
    struct OpenConnection {
        bool awaiting_header = true;  // between requests, or part-way through a header
        clock::time_point since = clock::now();
        bool evicted = false;  // shut down to make room; its thread is on its way out
        std::atomic<bool> stop{false};  // ends its thread's waits
    };

    // Under the lock.
    static void end_early(SocketHandle fd, OpenConnection& connection) {
        connection.stop = true;
        shut_down_socket(fd);
    }

    void accept_loop() {
        beast::error_code error;
        // Accepts never block: the wait before each is the one a stop ends.
        acceptor_.non_blocking(true, error);
        for (;;) {
            tcp::socket socket(io_);
            if (wait_for_socket(acceptor_.native_handle(), SocketEvent::readable, std::chrono::milliseconds::max(),
                                accept_stop_, error))
                acceptor_.accept(socket, error);
            std::unique_lock lock(mutex_);
            if (stopping_) return;
            if (error == asio::error::would_block || error == asio::error::try_again) continue;  // taken back
            if (!error) socket.non_blocking(false, error);
            if (error) {
                // Out of descriptors or a similar passing failure: let the system breathe.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (connections_.size() - evicted_ >= limits_.http_connections && !make_room()) {
                // Every connection is in the middle of a request: this one is turned away.
                lock.unlock();
                socket.close(error);
                continue;
            }
            const SocketHandle fd = socket.native_handle();
            OpenConnection& open = connections_.try_emplace(fd).first->second;
            lock.unlock();
            auto connection = std::make_unique<tcp::socket>(std::move(socket));
            try {
                std::thread([this, fd, &open, connection = std::move(connection)]() mutable {
                    try {
                        serve_connection(*connection, open.stop);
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

    // Ends the connection that has waited longest for a header, as a server ends an idle
    // keep-alive connection; false when every connection is serving a request. Under the lock.
    bool make_room() {
        auto oldest = connections_.end();
        for (auto it = connections_.begin(); it != connections_.end(); ++it)
            if (it->second.awaiting_header && !it->second.evicted &&
                (oldest == connections_.end() || it->second.since < oldest->second.since))
                oldest = it;
        if (oldest == connections_.end()) return false;
        end_early(oldest->first, oldest->second);
        oldest->second.evicted = true;
        ++evicted_;
        return true;
    }

    void set_awaiting_header(SocketHandle fd, bool awaiting) {
        std::lock_guard lock(mutex_);
        OpenConnection& connection = connections_.at(fd);
        connection.awaiting_header = awaiting;
        connection.since = clock::now();
    }

    // The last touch of the server by a connection thread: once the count drops, stop() may
    // return and the server be destroyed, so the socket goes first, under the lock.
    void end_connection(SocketHandle fd, std::unique_ptr<tcp::socket>& connection) {
        std::lock_guard lock(mutex_);
        if (connections_.at(fd).evicted) --evicted_;
        connections_.erase(fd);
        connection.reset();
        if (connections_.empty()) all_connections_ended_.notify_all();
    }

    // Serves the requests of one connection in turn until the client, an error, a silence
    // longer than the idle limit, a request too slow to arrive or `stop` ends it.
    void serve_connection(tcp::socket& socket, const std::atomic<bool>& stop) {
        beast::error_code error;
        socket.set_option(tcp::no_delay(true), error);
        const SocketHandle fd = socket.native_handle();
        IdleLimitedStream stream(socket, limits_.http_idle, stop);
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(MAX_HEADER_BYTES);
            parser.body_limit(MAX_REPLY_BYTES);
            stream.read_within(limits_.http_header);
            http::read_header(stream, buffer, parser, error);
            if (error == http::error::body_limit) return refuse(stream, 413, "Request body too large");
            if (error == http::error::header_limit) return refuse(stream, 431, "Request header too large");
            if (error == http::error::bad_content_length)
                return diagnostic("[http] ", "Request ended without a response: bad Content-Length");
            if (error) return;
            set_awaiting_header(fd, false);

            const auto& header = parser.get();
            if (!is_loopback_host(header[http::field::host], port_)) return refuse(stream, 403, "Forbidden host");
            // Any method: a foreign page's GET must not read conversations either. Our own
            // page sends its own origin, or none on a same-origin GET.
            if (header.find(http::field::origin) != header.end() && !is_own_origin(header[http::field::origin], port_))
                return refuse(stream, 403, "Forbidden origin");
            if (beast::iequals(header[http::field::expect], "100-continue")) {
                http::response<http::empty_body> go_on{http::status::continue_, header.version()};
                http::write(stream, go_on, error);
                if (error) return;
            }
            stream.read_at_least(limits_.http_min_body_bytes_per_second, limits_.http_body_grace);
            // The body's memory is claimed as its bytes arrive: what a header announces costs
            // nothing until it is sent.
            BodyBudget::Claim claim = bodies_.claim(0);
            while (!parser.is_done()) {
                http::read_some(stream, buffer, parser, error);
                if (error == http::error::body_limit) return refuse(stream, 413, "Request body too large");
                if (error) return;
                if (!claim.grow_to(parser.get().body().size()))
                    return refuse(stream, 503, "Too many large requests at once; try again shortly");
            }
            stream.read_freely();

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
            set_awaiting_header(fd, true);
        }
    }

    // Answers and ends the connection. What the client is still sending is read and dropped
    // for a while: closing with unread bytes would reset the connection, and the reset can
    // reach the client before the answer does.
    void refuse(IdleLimitedStream& stream, unsigned status, const char* reason) {
        beast::error_code error;
        auto reply = refusal_response(status, reason);
        http::write(stream, reply, error);
        if (error) return;
        stream.shutdown_sending();
        stream.read_within(limits_.http_linger);
        char sink[64 * 1024];
        while (!error) stream.read_some(asio::buffer(sink), error);
    }

    ServiceCore& core_;
    const ConnectionLimits limits_ = connection_limits();
    asio::io_context io_;  // only lends its services to the blocking sockets; never run
    tcp::acceptor acceptor_;
    const int port_;
    std::thread accept_thread_;
    std::mutex mutex_;
    std::condition_variable all_connections_ended_;
    std::unordered_map<SocketHandle, OpenConnection> connections_;
    std::size_t evicted_ = 0;
    bool stopping_ = false;
    std::atomic<bool> accept_stop_{false};
    BodyBudget bodies_{limits_.http_body_bytes_in_flight};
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
