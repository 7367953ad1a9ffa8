// The HTTP service on arbitrary request bytes sent over a loopback connection: framing and
// header parsing, the Host and Origin guards, both route tables and the body readers. The
// service runs once for the whole run, with its stores in a scratch directory.
//
// Input: one flag byte, then the bytes the client sends before it stops writing. The text
// "{port}" stands for the service's port, so a seed can carry a Host header that passes.
// Flag bit 0: a zelk_back call waits for a reply while the request is served; bit 1: that
// call waits in standby (a new conversation). A reply that reaches the call, or one queued
// for the next call, is composed into the tool result the agent would get.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "core/service_core.h"
#include "fuzz_support.h"
#include "service/reply_composer.h"
#include "web/http_server.h"
#include "web/port_discovery.h"
#include "web/push_channel.h"

namespace {

using namespace std::chrono_literals;
using zelk::fuzz::check;

constexpr const char* REPORT = "已完成登录页面的重构";
constexpr std::uint8_t CALL_WAITS = 1;
constexpr std::uint8_t IN_STANDBY = 2;

class WebService {
public:
    WebService() : core_(zelk::fuzz::scratch_home() / "storage"), port_(zelk::get_free_port()) {
        core_.state._server_port = port_;
        core_.state._http_server.set(zelk::run_http_server(core_, port_, false));
    }
    ~WebService() {
        if (auto server = core_.state._http_server.get()) server->stop();
        if (auto channel = core_.state._ws_server.get()) channel->stop();
    }

    zelk::ServiceCore& core() { return core_; }
    int port() const { return port_; }

private:
    zelk::ServiceCore core_;
    const int port_;
};

WebService& service() {
    // The export route would start a save dialog and a browser; with no display and no
    // programs to find, it answers at once with its error reply instead.
    static const bool desktop_hidden = [] {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("PATH", "", 1);
        return true;
    }();
    (void)desktop_hidden;
    static WebService service;
    return service;
}

void compose_for_agent(zelk::ServiceCore& core, const zelk::FeedbackResult& reply) {
    nlohmann::ordered_json content;
    const bool found = core._session_mgr.visit_current_session(
        [&](const nlohmann::ordered_json& conversation) { content = zelk::compose_tool_result(reply, &conversation); });
    if (!found) content = zelk::compose_tool_result(reply, nullptr);
    check(content.is_array() && !content.empty(), "the agent always gets content");
}

// A zelk_back call as the rendezvous makes it: records the report, takes a queued reply
// or waits on a thread of its own until a reply, a stop or the end of the input.
class WaitingCall {
public:
    WaitingCall(zelk::ServiceCore& core, bool standby) : core_(core) {
        zelk::RunState& state = core.state;
        zelk::SessionManager& sessions = core._session_mgr;
        if (standby || sessions.should_create_new()) {
            state.enter_standby(REPORT, zelk::fuzz::scratch_home().string());
        } else {
            state.leave_standby();
            sessions.update_current_session(REPORT);
        }
        ticket_ = state.open_call();
        state._current.with([](zelk::CurrentReport& current) { current.summary = REPORT; });
        if (auto queued = state.take_pending()) {
            state.complete_queued_round(*queued, sessions);
            compose_for_agent(core, *queued);
        }
        waiter_ = std::thread([this] {
            outcome_ = core_.state.wait_for_reply(ticket_, std::nullopt, core_._session_mgr);
        });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!state.waiting_for_feedback()) {
            check(std::chrono::steady_clock::now() < deadline, "the call starts waiting");
            std::this_thread::sleep_for(50us);
        }
    }

    ~WaitingCall() {
        core_.state.cancel_wait(ticket_);
        waiter_.join();
        if (outcome_.kind == zelk::WaitOutcome::Kind::Reply) compose_for_agent(core_, outcome_.result);
    }

private:
    zelk::ServiceCore& core_;
    zelk::WaitTicket ticket_;
    zelk::WaitOutcome outcome_;
    std::thread waiter_;
};

std::string with_port(std::string_view bytes, int port) {
    static constexpr std::string_view PLACEHOLDER = "{port}";
    const std::string number = std::to_string(port);
    std::string out;
    for (std::size_t at; (at = bytes.find(PLACEHOLDER)) != std::string_view::npos;) {
        out.append(bytes.substr(0, at)).append(number);
        bytes.remove_prefix(at + PLACEHOLDER.size());
    }
    return out.append(bytes);
}

// Sends the request, stops writing, and reads until the service closes the connection.
void exchange(int port, std::string_view request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd >= 0, "a client socket can be made");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    check(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "the service accepts");
    while (!request.empty()) {
        const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent <= 0) break;  // the service refused and closed early
        request.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(fd, SHUT_WR);
    char reply[65536];
    while (::recv(fd, reply, sizeof reply, 0) > 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    WebService& web = service();
    zelk::ServiceCore& core = web.core();
    const std::uint8_t flags = data[0];
    const std::string request = with_port(zelk::fuzz::as_text(data + 1, size - 1), web.port());
    {
        std::optional<WaitingCall> call;
        if (flags & CALL_WAITS) call.emplace(core, (flags & IN_STANDBY) != 0);
        exchange(web.port(), request);
    }
    // Keep the scratch store small so that every input costs about the same.
    std::error_code ignored;
    std::filesystem::remove_all(core._storage_dir / "uploads", ignored);
    static unsigned inputs = 0;
    if (++inputs % 256 == 0) core._session_mgr.clear_sessions();
    return 0;
}
