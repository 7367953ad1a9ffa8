// What an unlucky user or a hostile local program can send: the service answers with a
// clear refusal, keeps serving everyone else, and loses no reply.
#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "base/json_file.h"
#include "web/body_budget.h"
#include "web/connection_limits.h"
#include "web/feedback_handler.h"
#include "web/feedback_intake.h"
#include "web/push_channel.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

std::string deeply_nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Restores the default limits after a test changed them.
struct LimitsOverride {
    ConnectionLimits saved = connection_limits();
    ~LimitsOverride() { connection_limits() = saved; }
};

struct ShortLimits : LimitsOverride {
    explicit ShortLimits(std::chrono::milliseconds idle) {
        connection_limits().http_idle = idle;
        connection_limits().ws_handshake = idle;
        connection_limits().ws_idle = idle;
    }
};

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    bool still_serving() { return http_get(service_.http_port(), "/api/session-status").status == 200; }

    std::future<WaitOutcome> start_wait() {
        const WaitTicket ticket = service_.state().open_call();
        auto outcome = std::async(std::launch::async, [this, ticket] {
            return service_.state().wait_for_reply(ticket, 60s, service_.sessions());
        });
        while (!service_.state().waiting_for_feedback()) std::this_thread::sleep_for(1ms);
        return outcome;
    }

    WebService service_;
};

TEST_F(HostileInputTest, DeepNestingAndHugeNumbersAreRefusedAsBadInput) {
    const int port = service_.http_port();
    struct Case {
        const char* target;
        std::string body;
        unsigned status;
    } cases[] = {
        {"/api/settings", deeply_nested(100000), 400},
        {"/api/settings", R"({"session_timeout_minutes": 1e400})", 400},
        {"/api/switch-session", deeply_nested(100000), 400},
        {"/api/session/abcdef12/rename", deeply_nested(100000), 400},
        {"/api/session/abcdef12/rename", R"({"title": 1e400})", 400},
    };
    for (const auto& c : cases) {
        const HttpReply reply = http_post(port, c.target, c.body, {.content_type = "application/json"});
        EXPECT_EQ(reply.status, c.status) << c.target << " " << c.body.substr(0, 30);
    }
    // A reply body that is not a reply object is the reply's text, as for any other such body.
    auto outcome = start_wait();
    EXPECT_EQ(http_post(port, "/submit", deeply_nested(100000), {.content_type = "application/json"}).status, 200u);
    EXPECT_EQ(outcome.get().result.feedback, deeply_nested(100000));
    EXPECT_TRUE(still_serving());
}

TEST_F(HostileInputTest, DeepOrOverflowingWebSocketMessagesAreSkipped) {
    auto client = connected_client(service_);
    client->send(deeply_nested(100000));
    client->send(std::string(R"({"type": "submit_feedback", "feedback": 1e400})"));
    client->send(R"({"type": "submit_feedback", "files": )" + deeply_nested(200000) + "}");  // read off the loop
    EXPECT_TRUE(client->drain_until_pong().empty());
    EXPECT_FALSE(service_.state().has_pending());
}

TEST(StatsRoute, HugeStoredCountsDoNotOverflow) {
    TempDir dir;
    const auto storage = dir.path() / "storage";
    std::filesystem::create_directories(storage);
    ordered_json records = ordered_json::array();
    for (const ordered_json count : {ordered_json(INT64_MAX), ordered_json(INT64_MAX), ordered_json(1e300),
                                     ordered_json(18446744073709551615ull)})
        records.push_back({{"id", "0000000a"}, {"status", "completed"}, {"image_count", count}});
    std::ofstream(storage / "sessions.json") << dump_pretty(records);
    ServiceCore core(storage);
    const HttpResponse reply = FeedbackHandler(core, HttpRequest{"GET", "/api/stats", "", ""}).handle();
    const ordered_json stats = ordered_json::parse(reply.body);
    EXPECT_EQ(stats.at("total_images"), INT64_MAX);
    EXPECT_EQ(stats.at("completed_sessions"), 4);
}

TEST_F(HostileInputTest, AReplyReachesTheCallEvenWhenTheStorageDirectoryIsAFile) {
    std::filesystem::remove_all(service_.storage_dir());
    std::ofstream(service_.storage_dir()) << "not a directory";
    service_.sessions().force_new_conversation();
    service_.state().enter_standby("A report", "/p");
    auto outcome = start_wait();
    const HttpReply reply = post_json(service_.http_port(), "/submit",
                                      {{"feedback", "my answer"}, {"files", {{{"name", "a.txt"}, {"data", "eA=="}}}}});
    EXPECT_EQ(reply.status, 200u);
    const WaitOutcome result = outcome.get();
    ASSERT_EQ(result.kind, WaitOutcome::Kind::Reply);
    EXPECT_EQ(result.result.feedback, "my answer");
    EXPECT_EQ(result.result.unsaved_files.size(), 1u);
    EXPECT_FALSE(service_.state().standby_mode());
    EXPECT_TRUE(still_serving());
}

TEST_F(HostileInputTest, SaveRoutesAnswerAnErrorWhenTheDiskRefuses) {
    const int port = service_.http_port();
    const std::string id = service_.sessions().create_session("A report about saving", "/p").at("id");
    ASSERT_TRUE(service_.sessions().flush());
    std::filesystem::remove_all(service_.storage_dir());
    std::ofstream(service_.storage_dir()) << "not a directory";
    const std::string not_saved = R"({"status": "error", "error": "The change could not be saved to disk"})";

    EXPECT_EQ(post_json(port, "/api/settings", {{"auto_open_browser", false}}).status, 500u);
    const HttpReply renamed = post_json(port, "/api/session/" + id + "/rename", {{"title", "New name"}});
    EXPECT_EQ(renamed.status, 500u);
    EXPECT_EQ(renamed.body, not_saved);
    EXPECT_EQ(http_post(port, "/api/session/" + id + "/delete").body, not_saved);
    EXPECT_TRUE(still_serving());
}

TEST(ConnectionLimitsTest, SilentConnectionsAreClosedAfterTheirLimit) {
    ShortLimits limits(300ms);
    WebService service;
    service.start_web();
    // An HTTP request that never comes, and one that stops half-way.
    RawConnection silent(service.http_port());
    RawConnection half(service.http_port());
    half.send("POST /submit HTTP/1.1\r\nHost: " + service.host() + "\r\nContent-Length: 100\r\n\r\nabc");
    EXPECT_TRUE(silent.receive(10s).closed_by_server);
    EXPECT_TRUE(half.receive(10s).closed_by_server);
    // A WebSocket that never upgrades, and one that upgrades but never reads (it cannot answer
    // the protocol's ping).
    RawConnection no_upgrade(service.ws_port());
    EXPECT_TRUE(no_upgrade.receive(10s).closed_by_server);
    auto deaf = connected_client(service);
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(deaf->read_text(10s));
    EXPECT_TRUE(deaf->closed());
}

std::string masked_frame(std::string_view payload) {
    std::string frame;
    frame += char(0x81);                          // final text frame
    frame += char(0x80 | payload.size());         // masked, short length
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    frame.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) frame += char(payload[i] ^ mask[i % 4]);
    return frame;
}

TEST_F(HostileInputTest, FramesSentWithTheUpgradeRequestAreRead) {
    RawConnection raw(service_.ws_port());
    std::string bytes = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service_.ws_port()) +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    for (int i = 0; i < 3; ++i) bytes += masked_frame(R"({"type":"ping"})");
    raw.send(bytes);  // one write: the frames travel with the request
    std::string received;
    for (int rounds = 0; rounds < 50; ++rounds) {
        received += raw.receive(200ms).received;
        std::size_t pongs = 0;
        for (std::size_t at = 0; (at = received.find("\"pong\"", at)) != std::string::npos; ++at) ++pongs;
        if (pongs == 3) break;
    }
    std::size_t pongs = 0;
    for (std::size_t at = 0; (at = received.find("\"pong\"", at)) != std::string::npos; ++at) ++pongs;
    EXPECT_EQ(pongs, 3u);
}

TEST_F(HostileInputTest, AClientThatNeverReadsIsDropped) {
    auto deaf = connected_client(service_);
    auto channel = service_.state()._ws_server.get();
    ASSERT_EQ(channel->client_count(), 1u);
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 100 && channel->client_count() > 0; ++i)
        broadcast_ws_message(service_.core(), {{"type", "new_session"}, {"summary", megabyte}});
    for (int i = 0; i < 1000 && channel->client_count() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(channel->client_count(), 0u);
    EXPECT_TRUE(still_serving());
}

// While a 50 MB reply is taken in (decoded, its file written), another client is served.
TEST_F(HostileInputTest, ALargeWebSocketReplyDoesNotStallOtherClients) {
    auto sender = connected_client(service_);
    auto other = connected_client(service_);
    auto outcome = start_wait();
    const std::string data(50 << 20, 'A');  // base64 of 37.5 MB
    sender->send(ordered_json{{"type", "submit_feedback"}, {"feedback", "big"},
                              {"files", {{{"name", "big.bin"}, {"data", data}}}}});
    // The intake claims the file's name before writing it: from then on it is busy.
    const auto uploads = service_.storage_dir() / "uploads";
    while (!std::filesystem::exists(uploads) || std::filesystem::is_empty(uploads))
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(other->drain_until_pong().empty());
    EXPECT_EQ(outcome.wait_for(0s), std::future_status::timeout) << "the reply was taken in before the pong";
    EXPECT_EQ(outcome.get().result.feedback, "big");
}

std::string post_head(const WebService& service, std::uint64_t length) {
    return "POST /submit HTTP/1.1\r\nHost: " + service.host() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST(BodyBudgetTest, BodiesClaimWhatArrivesAndASecondLargeBodyIsRefused) {
    LimitsOverride limits;
    connection_limits().http_body_bytes_in_flight = 4 << 20;
    WebService service;
    service.start_web();
    // Two requests that announce the largest body and send a byte hold no budget: a reply
    // still goes through.
    RawConnection announcing_a(service.http_port()), announcing_b(service.http_port());
    announcing_a.send(post_head(service, MAX_REPLY_BYTES - 1) + "{");
    announcing_b.send(post_head(service, MAX_REPLY_BYTES - 1) + "{");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(post_json(service.http_port(), "/submit", {{"feedback", "a short reply"}}).status, 200u);

    // Bytes that did arrive are held: a second body that would pass the budget is refused.
    RawConnection first(service.http_port());
    first.send(post_head(service, 3 << 20) + "\"" + std::string((3 << 20) - 2, 'a'));
    std::this_thread::sleep_for(200ms);
    RawConnection second(service.http_port());
    second.send(post_head(service, 3 << 20) + "\"" + std::string(2 << 20, 'b'));
    const RawExchange refused = second.receive(10s);
    EXPECT_NE(refused.received.find("HTTP/1.1 503"), std::string::npos) << refused.received.substr(0, 200);
    EXPECT_EQ(http_get(service.http_port(), "/api/session-status").status, 200u);

    BodyBudget budget(100);
    auto a = budget.claim(60);
    EXPECT_TRUE(a);
    EXPECT_FALSE(budget.claim(41));
    EXPECT_TRUE(a.grow_to(100));
    EXPECT_FALSE(a.grow_to(101));
    a = BodyBudget::Claim{};
    EXPECT_TRUE(budget.claim(100));
}

// An upload refused for its size is answered, not reset: the client is still sending when
// the answer goes out.
TEST(BodyBudgetTest, ARefusedUploadReadsItsAnswer) {
    WebService service;
    service.start_web();
    RawConnection upload(service.http_port());
    upload.send(post_head(service, MAX_REPLY_BYTES + 1));
    EXPECT_NO_THROW(upload.send(std::string(16 << 20, 'x')));
    upload.finish_sending();
    const RawExchange answer = upload.receive(10s);
    EXPECT_EQ(answer.received.rfind("HTTP/1.1 413", 0), 0u) << answer.received.substr(0, 200);
    EXPECT_NE(answer.received.find("Request body too large"), std::string::npos);
}

std::size_t thread_count() {
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

TEST(ConnectionLimitsTest, HalfSentRequestsCannotCrowdOutThePageOrMultiplyThreads) {
    LimitsOverride limits;
    connection_limits().http_connections = 16;
    WebService service;
    service.start_web();
    const std::size_t threads_before = thread_count();
    std::vector<std::unique_ptr<RawConnection>> half_sent;
    for (int i = 0; i < 300; ++i) {
        half_sent.push_back(std::make_unique<RawConnection>(service.http_port()));
        half_sent.back()->send("GET /api/session-status HTTP/1.1\r\nHost: " + service.host() + "\r\n");
    }
    EXPECT_EQ(http_get(service.http_port(), "/api/session-status").status, 200u);
    EXPECT_EQ(post_json(service.http_port(), "/submit", {{"feedback", "still heard"}}).status, 200u);
    std::size_t threads = thread_count();
    for (int i = 0; i < 500 && threads > threads_before + 16; ++i, threads = thread_count())
        std::this_thread::sleep_for(10ms);
    EXPECT_LE(threads, threads_before + 16);
}

// Sends a byte at a time until the server closes the connection or `give_up` passes; true
// when the server closed it.
bool closed_while_trickling(RawConnection& connection, std::string_view bytes, std::chrono::milliseconds give_up) {
    const auto deadline = std::chrono::steady_clock::now() + give_up;
    for (std::size_t at = 0; std::chrono::steady_clock::now() < deadline; ++at) {
        try {
            connection.send(bytes.substr(at % bytes.size(), 1));
        } catch (const std::runtime_error&) {
            return true;
        }
        if (connection.receive(100ms).closed_by_server) return true;
    }
    return false;
}

TEST(ConnectionLimitsTest, TricklingCannotStretchAHeaderOrABody) {
    LimitsOverride limits;
    connection_limits().http_idle = 20s;
    connection_limits().http_header = 500ms;
    connection_limits().http_body_grace = 300ms;
    connection_limits().http_min_body_bytes_per_second = 1000;
    WebService service;
    service.start_web();
    RawConnection header(service.http_port());
    EXPECT_TRUE(closed_while_trickling(header, "GET / HTTP/1.1\r\nX-Long: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 5s));
    RawConnection body(service.http_port());
    body.send(post_head(service, 100000));
    EXPECT_TRUE(closed_while_trickling(body, "\"aaaaaaaa", 5s));
    // A body that keeps up is read in full.
    EXPECT_EQ(post_json(service.http_port(), "/submit", {{"feedback", std::string(1 << 20, 'x')}}).status, 200u);
}

}  // namespace
}  // namespace zelk::testing
