#include "web/push_channel.h"

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/service_core.h"
#include "base/json_file.h"
#include "base/json_input.h"
#include "base/diagnostics.h"
#include "web/beast_reply.h"
#include "web/feedback_handler.h"
#include "web/connection_limits.h"
#include "web/feedback_intake.h"
#include "web/port_discovery.h"
#include "web/loopback_listener.h"
#include "web/push_messages.h"
#include "web/request_guard.h"
#include "core/session_status.h"

namespace zelk {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::uint64_t MAX_HANDSHAKE_BODY_BYTES = 64 * 1024;
// Messages up to this size are read on the loop thread; larger ones, and every reply, are
// handled on the intake pool so that one big upload never stalls the other clients.
constexpr std::size_t INLINE_MESSAGE_BYTES = 64 * 1024;
// A client whose unsent messages pass this is not reading: it is dropped.
constexpr std::size_t MAX_QUEUED_BYTES = 32 << 20;

using SharedFrame = std::shared_ptr<const std::string>;

class WsConnection;

class BeastPushChannel final : public PushChannel {
public:
    BeastPushChannel(ServiceCore& core, int port)
        : core_(core), acceptor_(listen_on_loopback(io_, port)), port_(port) {}
    ~BeastPushChannel() override { stop(); }

    void start() {
        accept_next();
        thread_ = std::thread([this] { io_.run(); });
    }

    // Runs `work` off the loop; the work hands its results back with post_to_loop.
    template <class Work>
    void run_off_loop(Work&& work) {
        asio::post(intake_pool_, std::forward<Work>(work));
    }
    template <class Work>
    void post_to_loop(Work&& work) {
        asio::post(io_, std::forward<Work>(work));
    }

    int port() const override { return port_; }
    std::size_t client_count() const override { return client_count_; }

    void send_to_all(std::string text) override {
        asio::post(io_, [this, shared = std::make_shared<const std::string>(std::move(text))] {
            // A snapshot: a send that fails removes its client from the set.
            const auto snapshot = clients_;
            for (const auto& client : snapshot) send(*client, shared);
        });
    }

    void stop() override {
        if (stopped_.exchange(true)) return;
        io_.stop();
        if (thread_.joinable()) thread_.join();
        intake_pool_.stop();
        intake_pool_.join();
        clients_.clear();
        client_count_ = 0;
    }

    // Loop thread only.
    ServiceCore& core() { return core_; }
    void add_client(const std::shared_ptr<WsConnection>& client) {
        clients_.insert(client);
        client_count_ = clients_.size();
    }
    void remove_client(const std::shared_ptr<WsConnection>& client) {
        clients_.erase(client);
        client_count_ = clients_.size();
    }

private:
    void accept_next();
    static void send(WsConnection& client, const SharedFrame& text);

    ServiceCore& core_;
    asio::io_context io_{1};
    tcp::acceptor acceptor_;
    const int port_;
    std::set<std::shared_ptr<WsConnection>> clients_;  // owned by the loop thread
    std::atomic<std::size_t> client_count_{0};
    std::atomic<bool> stopped_{false};
    std::thread thread_;
    asio::thread_pool intake_pool_{2};
};

// One client from its upgrade request to its end; every step runs on the loop thread.
class WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(BeastPushChannel& channel, tcp::socket socket) : channel_(channel), ws_(std::move(socket)) {}

    void start() {
        handshake_.emplace();
        handshake_->body_limit(MAX_HANDSHAKE_BODY_BYTES);
        beast::get_lowest_layer(ws_).expires_after(connection_limits().ws_handshake);
        http::async_read(ws_.next_layer(), buffer_, *handshake_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (!error) self->on_upgrade_request();
                         });
    }

    void send(SharedFrame text) {
        if (ending_) return;
        if (!outbox_.empty() && queued_bytes_ + text->size() > MAX_QUEUED_BYTES) {
            diagnostic("[ws] ", "Dropping a client that does not read its messages");
            return end(false);
        }
        queued_bytes_ += text->size();
        outbox_.push_back(std::move(text));
        if (!writing_) write_next();
    }

private:
    void on_upgrade_request() {
        const auto& request = handshake_->get();
        if (!websocket::is_upgrade(request)) return refuse(http::status::upgrade_required, "WebSocket upgrade required");
        if (!is_loopback_host(request[http::field::host], channel_.port()))
            return refuse(http::status::forbidden, "Forbidden host");
        if (request.find(http::field::origin) != request.end() &&
            !is_own_origin(request[http::field::origin], channel_.core().state._server_port))
            return refuse(http::status::forbidden, "Forbidden origin");
        ws_.read_message_max(MAX_REPLY_BYTES);
        beast::get_lowest_layer(ws_).expires_never();
        const ConnectionLimits& limits = connection_limits();
        ws_.set_option(websocket::stream_base::timeout{limits.ws_handshake, limits.ws_idle, true});
        // Frames the client sent right behind its request are already in our buffer: the
        // stream gets the request again together with them, so none is lost.
        std::ostringstream raw;
        raw << request;
        accepted_bytes_ = raw.str() + beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        ws_.async_accept(asio::buffer(accepted_bytes_), [self = shared_from_this()](beast::error_code error) {
            self->accepted_bytes_.clear();
            self->accepted_bytes_.shrink_to_fit();
            if (!error) self->on_open();
        });
    }

    void refuse(http::status status, const char* reason) {
        auto response = std::make_shared<http::response<http::string_body>>(
            refusal_response(static_cast<unsigned>(status), reason));
        http::async_write(ws_.next_layer(), *response,
                          [self = shared_from_this(), response](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              self->ws_.next_layer().socket().shutdown(tcp::socket::shutdown_both, ignored);
                          });
    }

    void on_open() {
        handshake_.reset();
        channel_.add_client(shared_from_this());
        send(std::make_shared<const std::string>(dump_line(init_message(), true)));
        read_next();
    }

    InitMessage init_message() {
        ServiceCore& core = channel_.core();
        CurrentReport current = core.state._current.get();
        return {session_status(core), std::move(current.summary), std::move(current.project_dir), channel_.port(),
                std::move(current.model_name)};
    }

    void read_next() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->end(false);
            self->on_message();
        });
    }

    void on_message() {
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (text.size() > INLINE_MESSAGE_BYTES) return handle_off_loop(std::move(text), std::nullopt);
        auto message = try_parse_json_input(text);
        if (!message) return read_next();  // garbage is skipped, not punished
        if (is_reply(*message)) return handle_off_loop({}, std::move(message));
        act_on(*message);
    }

    static bool is_reply(const ordered_json& message) {
        return message.is_object() && message.value("type", ordered_json()) == "submit_feedback";
    }

    // Loop thread: what a message other than a reply asks for, then the next read.
    void act_on(const ordered_json& message) {
        if (!message.is_object()) return end(true);
        if (message.value("type", ordered_json()) == "ping")
            send(std::make_shared<const std::string>(dump_line(PongMessage{}, true)));
        read_next();
    }

    // Parses a large message and takes in a reply (decoding and writing its files, saving
    // the store) on the intake pool. This client's next read waits for it, so a client
    // cannot pile up work; the other clients are served meanwhile.
    void handle_off_loop(std::string text, std::optional<ordered_json> parsed) {
        channel_.run_off_loop([self = shared_from_this(), text = std::move(text), parsed = std::move(parsed)]() mutable {
            if (!parsed) parsed = try_parse_json_input(text);
            std::string().swap(text);
            bool failed = false;
            if (parsed && is_reply(*parsed)) {
                try {
                    _handle_ws_feedback(self->channel_.core(), std::move(*parsed));
                } catch (const std::exception&) {
                    failed = true;
                }
                parsed = ordered_json::object();  // taken in; nothing left to act on
            }
            self->channel_.post_to_loop([self, parsed = std::move(parsed), failed] {
                if (failed) return self->end(true);
                if (!parsed) return self->read_next();  // garbage is skipped, not punished
                self->act_on(*parsed);
            });
        });
    }

    void write_next() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(asio::buffer(*outbox_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->on_written(error);
        });
    }

    void on_written(beast::error_code error) {
        if (error) return end(false);
        queued_bytes_ -= outbox_.front()->size();
        outbox_.pop_front();
        if (ending_) return close_gracefully();
        if (!outbox_.empty()) return write_next();
        writing_ = false;
    }

    // Leaves the client set; a graceful end lets queued messages go out before the close.
    void end(bool graceful) {
        channel_.remove_client(shared_from_this());
        if (ending_) return;
        ending_ = true;
        if (!graceful) {
            beast::get_lowest_layer(ws_).close();
        } else if (!writing_) {
            close_gracefully();
        } else {
            outbox_.resize(1);  // only the send in flight still completes
            queued_bytes_ = outbox_.front()->size();
        }
    }

    void close_gracefully() {
        writing_ = true;
        ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }

    BeastPushChannel& channel_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> handshake_;
    std::string accepted_bytes_;  // the upgrade request and what followed it, during the accept
    std::deque<SharedFrame> outbox_;
    std::size_t queued_bytes_ = 0;
    bool writing_ = false;
    bool ending_ = false;
};

void BeastPushChannel::accept_next() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            std::make_shared<WsConnection>(*this, std::move(socket))->start();
            return accept_next();
        }
        // Out of descriptors or a similar passing failure: retry a little later.
        auto pause = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(10));
        pause->async_wait([this, pause](beast::error_code) { accept_next(); });
    });
}

void BeastPushChannel::send(WsConnection& client, const SharedFrame& text) { client.send(text); }

}  // namespace

void _start_ws_server(ServiceCore& core) {
    if (core.state._ws_port == 0) start_push_channel(core, get_free_port());
}

void start_push_channel(ServiceCore& core, int port) {
    int unset = 0;
    // Two starters (the web service and the first tool call) may race; one wins.
    if (!core.state._ws_port.compare_exchange_strong(unset, port)) return;
    try {
        auto channel = std::make_shared<BeastPushChannel>(core, port);
        channel->start();
        core.state._ws_server.set(channel);
        diagnostic("[ws] ", "WebSocket server started on ws://127.0.0.1:" + std::to_string(port));
    } catch (const std::exception& e) {
        // _ws_port stays set: the page polls and no second start is tried.
        diagnostic("[ws] ", "WebSocket server failed on port " + std::to_string(port) + ": " + e.what());
    }
}

void broadcast_ws_message(ServiceCore& core, const ordered_json& message) {
    broadcast_ws_text(core, [&] { return dump_line(message); });
}

void broadcast_ws_text(ServiceCore& core, const std::function<std::string()>& serialise) {
    const auto channel = core.state._ws_server.get();
    if (!channel || channel->client_count() == 0) return;
    channel->send_to_all(serialise());
}

}  // namespace zelk
