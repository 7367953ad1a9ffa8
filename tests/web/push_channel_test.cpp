// The push channel over real WebSocket connections: init, ping/pong, broadcasts, the
// client set, garbage and the handshake's Host/Origin rules.
#include <algorithm>
#include <thread>

#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

class PushChannelTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    std::unique_ptr<WsClient> client() { return connected_client(service_); }
    void broadcast(const ordered_json& message) { broadcast_ws_message(service_.core(), message); }
    std::shared_ptr<PushChannel> channel() { return service_.state()._ws_server.get(); }

    void wait_for_client_count(std::size_t count) {
        for (int i = 0; i < 1000 && channel()->client_count() != count; ++i) std::this_thread::sleep_for(5ms);
        EXPECT_EQ(channel()->client_count(), count);
    }

    WebService service_;
};

TEST_F(PushChannelTest, InitComesFirstInAsciiOnlyJson) {
    WsClient fresh(service_.ws_port(), {.origin = service_.origin()});
    ASSERT_TRUE(fresh.opened());
    EXPECT_EQ(fresh.read_text(),
              R"({"type": "init", "session_status": {"waiting": false, "has_pending": false, "session_id": null, )"
              R"("standby": false, "mcp_connected": false, "wait_ended": null}, "summary": "", "project_directory": "", "ws_port": )" +
                  std::to_string(service_.ws_port()) + R"(, "model_name": ""})");

    service_.state()._current.with([&](CurrentReport& c) { c.summary = "完成了 ✓"; });
    service_.state()._current.with([&](CurrentReport& c) { c.project_dir = "/home/ü"; });
    service_.state()._current.with([&](CurrentReport& c) { c.model_name = "Claude Opus"; });
    service_.state()._mcp_server_running = true;
    service_.state().queue_reply({"q", {}, {}, {}});
    WsClient later(service_.ws_port(), {.origin = service_.origin()});
    const std::string init = *later.read_text();
    EXPECT_NE(init.find(R"("summary": "\u5b8c\u6210\u4e86 \u2713")"), std::string::npos) << init;
    EXPECT_NE(init.find(R"("project_directory": "/home/\u00fc")"), std::string::npos) << init;
    const ordered_json parsed = ordered_json::parse(init);
    EXPECT_EQ(parsed["summary"], "完成了 ✓");
    EXPECT_EQ(parsed["model_name"], "Claude Opus");
    EXPECT_EQ(parsed["session_status"]["has_pending"], true);
    EXPECT_EQ(parsed["session_status"]["mcp_connected"], true);
}

TEST_F(PushChannelTest, PingIsAnsweredToTheSenderOnly) {
    auto pinger = client();
    auto other = client();
    pinger->send(ordered_json{{"type", "ping"}});
    EXPECT_EQ(pinger->read_text(), R"({"type": "pong"})");
    broadcast({{"type", "marker"}});
    EXPECT_EQ(other->read_json().at("type"), "marker");  // no pong before it
}

TEST_F(PushChannelTest, GarbageAndUnknownTypesAreSkippedButANonObjectEndsTheConnection) {
    auto sender = client();
    for (const std::string ignored : {"not json", "{\"type\": \"unknown\"}", "{}", "{\"type\": 7}", "{\"type\": null}",
                                      "{\"type\": \"init\"}", "{\"type\": \"pong\"}"})
        sender->send(ignored);
    EXPECT_TRUE(sender->drain_until_pong().empty());

    sender->send(std::string("42"));
    EXPECT_FALSE(sender->read_text());
    EXPECT_TRUE(sender->closed());
    wait_for_client_count(0);

    auto array_sender = client();
    array_sender->send(std::string("[{\"type\": \"ping\"}]"));
    EXPECT_FALSE(array_sender->read_text());
    EXPECT_TRUE(array_sender->closed());
}

TEST_F(PushChannelTest, BroadcastWithoutClientsIsDroppedForGood) {
    broadcast({{"type", "new_session"}, {"summary", "nobody listens"}});
    auto late = client();
    EXPECT_TRUE(late->drain_until_pong().empty());
}

TEST_F(PushChannelTest, BroadcastReachesEveryClientInOrderWithTextAsItself) {
    auto first = client();
    auto second = client();
    const ordered_json message = {{"type", "new_session"}, {"summary", "报告 ✓"}, {"standby", false},
                                  {"session_id", nullptr}, {"project_directory", "/p"}, {"model_name", ""}};
    broadcast(message);
    const std::string expected =
        R"({"type": "new_session", "summary": "报告 ✓", "standby": false, "session_id": null, "project_directory": "/p", "model_name": ""})";
    EXPECT_EQ(first->read_text(), expected);
    EXPECT_EQ(second->read_text(), expected);

    // Many broadcasts from several threads: each thread's messages arrive in its order.
    constexpr int THREADS = 4, EACH = 200;
    std::vector<std::thread> senders;
    for (int t = 0; t < THREADS; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) broadcast({{"type", "seq"}, {"thread", t}, {"n", i}});
        });
    for (auto& sender : senders) sender.join();
    for (WsClient* receiver : {first.get(), second.get()}) {
        std::vector<int> next(THREADS, 0);
        for (int k = 0; k < THREADS * EACH; ++k) {
            const ordered_json seq = receiver->read_json();
            const int t = seq.at("thread");
            EXPECT_EQ(seq.at("n"), next[t]++);
        }
        EXPECT_TRUE(receiver->drain_until_pong().empty());
    }
}

TEST_F(PushChannelTest, ClientsThatGoAwayLeaveTheSet) {
    auto stays = client();
    auto leaves = client();
    auto drops = client();
    wait_for_client_count(3);
    leaves.reset();  // closes properly
    drops->drop();   // vanishes without a closing handshake
    broadcast({{"type", "after"}});
    EXPECT_EQ(stays->read_json().at("type"), "after");
    wait_for_client_count(1);
}

TEST_F(PushChannelTest, SecondStartKeepsTheRunningChannel) {
    const int port = service_.ws_port();
    const auto running = channel();
    _start_ws_server(service_.core());
    EXPECT_EQ(service_.ws_port(), port);
    EXPECT_EQ(channel(), running);
}

TEST_F(PushChannelTest, HandshakeAcceptsOnlyOurHostAndOrigin) {
    const int ws = service_.ws_port();
    const std::string http_origin = service_.origin();
    EXPECT_TRUE(WsClient(ws, {}).opened());
    EXPECT_TRUE(WsClient(ws, {.origin = http_origin}).opened());
    EXPECT_TRUE(WsClient(ws, {.host = "localhost:" + std::to_string(ws),
                              .origin = "http://localhost:" + std::to_string(service_.http_port())})
                    .opened());

    const struct {
        std::optional<std::string> host;
        std::optional<std::string> origin;
    } refused[] = {
        {"evil.example:" + std::to_string(ws), std::nullopt},
        {"127.0.0.1:" + std::to_string(service_.http_port()), std::nullopt},
        {std::nullopt, "http://evil.example"},
        {std::nullopt, "http://127.0.0.1:" + std::to_string(ws)},  // the channel's own port is not the page's
        {std::nullopt, "null"},
    };
    for (const auto& r : refused) {
        WsClient attempt(ws, {.host = r.host, .origin = r.origin});
        EXPECT_FALSE(attempt.opened()) << r.host.value_or("-") << " " << r.origin.value_or("-");
        EXPECT_EQ(attempt.handshake_status(), 403u);
        EXPECT_TRUE(ordered_json::parse(attempt.handshake_body()).at("error").is_string());
    }
    wait_for_client_count(0);

    const RawExchange plain = raw_exchange(ws, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(ws) + "\r\n\r\n");
    EXPECT_TRUE(plain.received.starts_with("HTTP/1.1 426")) << plain.received;
}

TEST(PushChannelStart, BroadcastBeforeAnyStartIsANoOp) {
    WebService service;
    EXPECT_NO_THROW(broadcast_ws_message(service.core(), {{"type", "new_session"}}));
    EXPECT_EQ(service.ws_port(), 0);
}

TEST(PushChannelStart, StartAnnouncesItsPortOnOneLine) {
    WebService service;
    ::testing::internal::CaptureStderr();
    _start_ws_server(service.core());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_GT(service.ws_port(), 0);
    EXPECT_EQ(log, "[ws] WebSocket server started on ws://127.0.0.1:" + std::to_string(service.ws_port()) + "\n");
    EXPECT_TRUE(WsClient(service.ws_port(), {}).opened());
}

TEST(PushChannelStart, TakenPortLeavesThePortSetAndTheChannelOff) {
    WebService holder;
    holder.start_web();
    WebService service;
    ::testing::internal::CaptureStderr();
    start_push_channel(service.core(), holder.http_port());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(service.ws_port(), holder.http_port());
    EXPECT_EQ(service.state()._ws_server.get(), nullptr);
    EXPECT_TRUE(log.starts_with("[ws] WebSocket server failed on port " + std::to_string(holder.http_port()) + ": "))
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NO_THROW(broadcast_ws_message(service.core(), {{"type", "x"}}));
    // The page is then filled with that port and falls back to polling when it cannot connect.
    _start_ws_server(service.core());
    EXPECT_EQ(service.state()._ws_server.get(), nullptr);
}

}  // namespace
}  // namespace zelk::testing
