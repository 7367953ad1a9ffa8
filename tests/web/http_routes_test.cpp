// The HTTP API over real loopback sockets: both route tables, the page with its
// placeholders, the logo, the Host/Origin rules and malformed requests.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/json_file.h"
#include "base/utf8_path.h"
#include "store/settings_manager.h"
#include "page/html_template.h"
#include "web/page_template.h"
#include "page/logo_png.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

class HttpRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    int port() const { return service_.http_port(); }
    HttpReply get(const std::string& target) { return http_get(port(), target); }
    HttpReply post(const std::string& target, std::string body = "") { return http_post(port(), target, std::move(body)); }

    static void expect_json(const HttpReply& reply, unsigned status, const std::string& body) {
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.header(http::field::content_type), JSON_TYPE);
        EXPECT_EQ(reply.header(http::field::cache_control), "no-cache");
        EXPECT_EQ(reply.body, body);
    }
    static bool is_page(const HttpReply& reply) {
        return reply.status == 200 && reply.header(http::field::content_type) == "text/html; charset=utf-8" &&
               reply.header(http::field::cache_control) == "no-cache";
    }

    std::string create_session(const std::string& summary) {
        return service_.sessions().create_session(summary, "/home/user/project").at("id").get<std::string>();
    }

    WebService service_;
};

TEST_F(HttpRoutesTest, UnlistedGetPathsServeThePage) {
    for (const char* target : {"/", "/index.html", "/favicon.ico", "/api/sessions/", "/API/SESSIONS", "/api/unknown",
                               "/api/session-status/", "/%61pi/sessions"}) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(is_page(get(target)));
    }
}

TEST_F(HttpRoutesTest, GetRoutesIgnoreQueryAndFragmentButNotCase) {
    create_session("first report");
    const HttpReply plain = get("/api/sessions");
    ASSERT_EQ(plain.status, 200u);
    ASSERT_EQ(plain.json().size(), 1u);
    EXPECT_EQ(get("/api/sessions?x=1&y=%20").body, plain.body);
    EXPECT_EQ(get("/api/sessions#top").body, plain.body);
}

TEST_F(HttpRoutesTest, SessionStatusHasItsSixMembersInOrderOnOneLine) {
    expect_json(get("/api/session-status"), 200,
                R"({"waiting": false, "has_pending": false, "session_id": null, "standby": false, "mcp_connected": false, )"
                R"("wait_ended": null})");

    const std::string id = create_session("report");
    service_.state()._mcp_server_running = true;
    service_.state().queue_reply({"queued", {}, {}, {}});
    expect_json(get("/api/session-status"), 200,
                R"({"waiting": false, "has_pending": true, "session_id": ")" + id +
                    R"(", "standby": false, "mcp_connected": true, "wait_ended": null})");

    service_.state().enter_standby("next report", "/p");
    const ordered_json standby = get("/api/session-status").json();
    EXPECT_EQ(standby["session_id"], nullptr);
    EXPECT_EQ(standby["standby"], true);
}

TEST_F(HttpRoutesTest, SessionPrefixRouteTakesTheLastSegment) {
    const std::string id = create_session("stored report");
    EXPECT_EQ(get("/api/session/" + id).json().at("summary"), "stored report");
    EXPECT_EQ(get("/api/session/anything/" + id).json().at("id"), id);
    for (const std::string& target : std::vector<std::string>{"/api/session/", "/api/session/deadbeef", "/api/session/" + id + "/"}) {
        SCOPED_TRACE(target);
        expect_json(get(target), 404, R"({"error": "not found"})");
    }
}

TEST_F(HttpRoutesTest, CurrentSessionHidesTheConversationInStandby) {
    service_.state()._current.with([&](CurrentReport& c) { c.summary = "shown report"; });
    service_.state()._current.with([&](CurrentReport& c) { c.project_dir = "/home/u/proj"; });
    expect_json(get("/api/current-session"), 200,
                R"({"session_id": null, "summary": "shown report", "session": null, "standby": false, "project_directory": "/home/u/proj"})");

    const std::string id = create_session("shown report");
    const ordered_json current = get("/api/current-session").json();
    EXPECT_EQ(current["session_id"], id);
    EXPECT_EQ(current["session"]["id"], id);

    service_.state().enter_standby("new", "/other");
    const ordered_json standby = get("/api/current-session").json();
    EXPECT_EQ(standby["session_id"], nullptr);
    EXPECT_EQ(standby["session"], nullptr);
    EXPECT_EQ(standby["standby"], true);
    EXPECT_EQ(standby["project_directory"], "/home/u/proj");
}

TEST_F(HttpRoutesTest, SummaryHistoryKeepsTheNewest200OldestFirst) {
    for (int i = 1; i <= 201; ++i)
        service_.state().append_report({"report " + std::to_string(i), "2025-01-01T00:00:00", "/p"});
    service_.state()._current.with([&](CurrentReport& c) { c.summary = "report 201"; });
    const ordered_json reply = get("/api/summary-history").json();
    ASSERT_EQ(reply["history"].size(), 200u);
    EXPECT_EQ(reply["history"].front().dump(),
              R"({"summary":"report 2","timestamp":"2025-01-01T00:00:00","project_dir":"/p"})");
    EXPECT_EQ(reply["history"].back()["summary"], "report 201");
    EXPECT_EQ(reply["current_summary"], "report 201");
    EXPECT_EQ(reply["current_feedback"], nullptr);
    EXPECT_EQ(reply["current_images"], ordered_json::array());
}

TEST_F(HttpRoutesTest, WsPortAndStats) {
    expect_json(get("/api/ws-port"), 200, R"({"ws_port": )" + std::to_string(service_.ws_port()) + "}");
    EXPECT_GT(service_.ws_port(), 0);

    expect_json(get("/api/stats"), 200,
                R"({"total_sessions": 0, "completed_sessions": 0, "timeout_sessions": 0, "total_images": 0, "total_messages": 0})");
    create_session("Refactored the parser module");
    service_.sessions().complete_session("looks good", {{"aGVsbG8=", "image/png", "a.png"}, {"aGk=", "image/png", "b.png"}});
    create_session("Added tests for the exporter");
    service_.sessions().timeout_session();
    create_session("Fixed the build on Debian");
    // Messages: one report and one reply, then one report each.
    expect_json(get("/api/stats"), 200,
                R"({"total_sessions": 3, "completed_sessions": 1, "timeout_sessions": 1, "total_images": 2, "total_messages": 4})");
}

TEST_F(HttpRoutesTest, SettingsRoundTrip) {
    const ordered_json defaults = get("/api/settings").json();
    EXPECT_EQ(defaults, DEFAULT_SETTINGS());

    ordered_json change = {{"auto_open_browser", !defaults.at("auto_open_browser").get<bool>()}};
    const HttpReply saved = post_json(port(), "/api/settings", change);
    EXPECT_EQ(saved.status, 200u);
    EXPECT_EQ(saved.json().at("auto_open_browser"), change["auto_open_browser"]);
    EXPECT_EQ(get("/api/settings").json(), saved.json());

    for (const char* bad : {"not json", "", "[1, 2]"}) {
        SCOPED_TRACE(bad);
        const HttpReply refused = post("/api/settings", bad);
        EXPECT_EQ(refused.status, 400u);
        EXPECT_TRUE(refused.json().at("error").is_string());
        EXPECT_EQ(refused.json().size(), 1u);
    }
    EXPECT_EQ(get("/api/settings").json(), saved.json());

    const HttpReply reset = post("/api/settings/reset");
    EXPECT_EQ(reset.status, 200u);
    EXPECT_EQ(reset.json(), DEFAULT_SETTINGS());
}

TEST_F(HttpRoutesTest, DeleteClearAndForceNew) {
    const std::string id = create_session("to delete");
    expect_json(post("/api/session/" + id + "/delete"), 200, R"({"status": "ok"})");
    expect_json(post("/api/session/" + id + "/delete"), 404, R"({"status": "error", "error": "Session not found"})");
    // The id is the segment right after /api/session/, whatever follows it.
    const std::string other = create_session("kept apart");
    expect_json(post("/api/session/" + other + "/extra/delete"), 200, R"({"status": "ok"})");
    expect_json(post("/api/session/delete"), 404, R"({"status": "error", "error": "Session not found"})");

    create_session("a");
    create_session("b");
    expect_json(post("/api/sessions/clear"), 200, R"({"status": "ok"})");
    EXPECT_EQ(get("/api/sessions").json(), ordered_json::array());

    create_session("c");
    EXPECT_FALSE(service_.sessions().should_create_new());
    expect_json(post("/api/force-new-conversation"), 200, R"({"status": "ok"})");
    EXPECT_TRUE(service_.sessions().should_create_new());
}

TEST_F(HttpRoutesTest, RenameRepliesByBody) {
    const std::string id = create_session("report");
    const std::string target = "/api/session/" + id + "/rename";
    const std::string invalid = R"({"status": "error", "error": "Invalid JSON"})";
    const std::string refused = R"({"status": "error", "error": "Session not found or empty title"})";
    const struct {
        std::string body;
        std::string reply;
    } cases[] = {
        {"", invalid},
        {"not json", invalid},
        {R"({"title": 42})", invalid},
        {R"({"title": null})", invalid},
        {R"(["title"])", invalid},
        {R"({"title": "   \t "})", refused},
        {R"({})", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        expect_json(post(target, c.body), 400, c.reply);
    }
    expect_json(post("/api/session/ffffffff/rename", R"({"title": "x"})"), 400, refused);

    expect_json(post(target, R"({"title": "\u3000 新的标题 \n"})"), 200, R"({"status": "ok"})");
    EXPECT_EQ(service_.sessions().get_session(id)->at("custom_title"), "新的标题");
}

TEST_F(HttpRoutesTest, StopEndsOnlyAWaitingCall) {
    expect_json(post("/api/stop"), 200, R"({"status": "ok", "stopped": false})");

    const WaitTicket ticket = service_.state().open_call();
    std::optional<WaitOutcome> outcome;
    std::thread waiter([&] { outcome = service_.state().wait_for_reply(ticket, 10s, service_.sessions()); });
    while (!service_.state().waiting_for_feedback()) std::this_thread::sleep_for(1ms);
    expect_json(post("/api/stop"), 200, R"({"status": "ok", "stopped": true})");
    waiter.join();
    ASSERT_EQ(outcome->kind, WaitOutcome::Kind::Reply);
    EXPECT_EQ(outcome->result.feedback, "[用户中止] 用户主动停止了当前任务");
    EXPECT_TRUE(outcome->result.images.empty());
    expect_json(post("/api/stop"), 200, R"({"status": "ok", "stopped": false})");
}

TEST_F(HttpRoutesTest, AutoApproveFollowsJsonTruthiness) {
    const TempDir appdata;
    const ScopedEnv appdata_variable("APPDATA", utf8_from_path(appdata.path()));
    std::filesystem::create_directories(appdata.path() / "Code" / "User");
    const struct {
        const char* body;
        bool enabled;
    } cases[] = {
        {R"({"enabled": "false"})", true}, {R"({"enabled": true})", true},  {R"({"enabled": {"a": 1}})", true},
        {R"({"enabled": 0})", false},      {R"({"enabled": ""})", false},   {R"({"enabled": []})", false},
        {R"({"enabled": null})", false},   {R"({})", false},                {"not json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const HttpReply reply = post("/api/vscode-auto-approve", c.body);
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.json().at("enabled"), c.enabled);
        EXPECT_EQ(reply.json().begin().key(), "success");
        EXPECT_EQ(reply.json().at("success"), true);
        EXPECT_EQ(get("/api/vscode-auto-approve").body, std::string(R"({"enabled": )") + (c.enabled ? "true" : "false") + "}");
    }
}

TEST_F(HttpRoutesTest, UnlistedPostPathsAreNotFound) {
    for (const char* target : {"/", "/api/sessions", "/api/session-status", "/submit/", "/API/STOP", "/api/export/"}) {
        SCOPED_TRACE(target);
        expect_json(post(target), 404, R"({"error": "not found"})");
    }
    expect_json(post("/api/stop?x=1"), 200, R"({"status": "ok", "stopped": false})");
}

TEST_F(HttpRoutesTest, PageCarriesTheFilledPlaceholders) {
    const std::string summary = "It's </script>\nline 2\r\n{{SESSION_ID}} {{WS_PORT}} \\ \"q\" 你好";
    service_.state()._current.with([&](CurrentReport& c) { c.summary = summary; });
    const auto expected_page = [&](std::string_view session_id, bool standby) {
        return fill_page_template(HTML_TEMPLATE, {summary, session_id, standby, service_.ws_port()});
    };
    HttpReply page = get("/");
    ASSERT_TRUE(is_page(page));
    EXPECT_EQ(page.body, expected_page("unknown", false));

    const std::string id = create_session("Wrote the first draft");
    EXPECT_EQ(get("/x").body, expected_page(id, false));
    service_.state().enter_standby("s", "/p");
    EXPECT_EQ(get("/x").body, expected_page("standby", true));
}

TEST_F(HttpRoutesTest, LogoComesFromTheStorageDirectoryElseOurOwn) {
    const HttpReply ours = get("/logo.png");
    EXPECT_EQ(ours.status, 200u);
    EXPECT_EQ(ours.header(http::field::content_type), "image/png");
    EXPECT_EQ(ours.body, LOGO_PNG);
    EXPECT_TRUE(ours.body.starts_with("\x89PNG\r\n\x1a\n"));

    const std::string png("\x89PNG\r\n\x1a\n\0\0binary", 17);
    std::filesystem::create_directories(service_.storage_dir());
    std::ofstream(service_.storage_dir() / "logo.png", std::ios::binary) << png;
    const HttpReply logo = get("/logo.png");
    EXPECT_EQ(logo.status, 200u);
    EXPECT_EQ(logo.header(http::field::content_type), "image/png");
    EXPECT_EQ(logo.header(http::field::cache_control), "public, max-age=86400");
    EXPECT_EQ(logo.body, png);
}

// ---- Only our own page may drive the service ----

TEST_F(HttpRoutesTest, ForeignHostIsRefused) {
    const std::string p = std::to_string(port());
    const std::string other = std::to_string(port() == 65535 ? 1 : port() + 1);
    for (const std::string& host : std::vector<std::string>{"evil.example:" + p, "127.0.0.1:" + other, "127.0.0.1", "localhost",
                                   "127.0.0.1.evil.example:" + p, "[::1]:" + p, "LOCALHOST:" + p, ""}) {
        SCOPED_TRACE(host);
        const HttpReply reply = http_get(port(), "/api/session-status", {.host = host});
        EXPECT_EQ(reply.status, 403u);
        EXPECT_EQ(reply.header(http::field::content_type), JSON_TYPE);
        EXPECT_TRUE(reply.json().at("error").is_string());
    }
    EXPECT_EQ(http_get(port(), "/api/session-status", {.host = "localhost:" + p}).status, 200u);

    // HTTP/1.0 without any Host header.
    const RawExchange bare = raw_exchange(port(), "GET /api/session-status HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(bare.received.starts_with("HTTP/1.1 403")) << bare.received;
}

TEST_F(HttpRoutesTest, PostsFromAForeignOriginAreRefusedBeforeTheyAct) {
    const std::string id = create_session("keep me");
    const std::string p = std::to_string(port());
    for (const std::string& origin : std::vector<std::string>{"http://evil.example", "null", "http://127.0.0.1:" + p + ".evil",
                                     "https://127.0.0.1:" + p, "http://127.0.0.1", ""}) {
        SCOPED_TRACE(origin);
        const HttpReply reply = http_post(port(), "/api/sessions/clear", "", {.origin = origin});
        EXPECT_EQ(reply.status, 403u);
        EXPECT_TRUE(reply.json().at("error").is_string());
    }
    EXPECT_TRUE(service_.sessions().get_session(id).has_value());

    const HttpReply foreign_submit =
        http_post(port(), "/submit", R"({"feedback": "x"})", {.content_type = "application/json", .origin = "http://evil.example"});
    EXPECT_EQ(foreign_submit.status, 403u);
    EXPECT_FALSE(service_.state().has_pending());

    // Our own origins, and no Origin at all, are served; a foreign page cannot read either.
    EXPECT_EQ(http_post(port(), "/api/force-new-conversation", "", {.origin = "http://localhost:" + p}).status, 200u);
    EXPECT_EQ(http_post(port(), "/api/force-new-conversation", "", {.origin = service_.origin()}).status, 200u);
    EXPECT_EQ(http_post(port(), "/api/force-new-conversation").status, 200u);
    for (const std::string route : {"/api/sessions", "/api/session-status", "/"})
        EXPECT_EQ(http_get(port(), route, {.origin = "http://evil.example"}).status, 403u) << route;
    EXPECT_EQ(http_get(port(), "/api/sessions", {.origin = service_.origin()}).status, 200u);
    EXPECT_EQ(http_get(port(), "/api/sessions").status, 200u);
}

// ---- Malformed and oversized requests end cleanly and the server goes on ----

TEST_F(HttpRoutesTest, MalformedRequestsNeverStopTheServer) {
    const std::string host = "Host: " + service_.host() + "\r\n";
    const std::string post_head = "POST /submit HTTP/1.1\r\n" + host + "Content-Type: text/plain\r\n";

    const RawExchange not_a_number = raw_exchange(port(), post_head + "Content-Length: abc\r\n\r\nfeedback=x");
    EXPECT_TRUE(not_a_number.received.empty()) << not_a_number.received;
    EXPECT_TRUE(not_a_number.closed_by_server);

    const RawExchange absurd = raw_exchange(port(), post_head + "Content-Length: 99999999999999999\r\n\r\n");
    EXPECT_TRUE(absurd.received.starts_with("HTTP/1.1 413")) << absurd.received;
    EXPECT_TRUE(absurd.closed_by_server);

    const RawExchange overflow = raw_exchange(port(), post_head + "Content-Length: 999999999999999999999999\r\n\r\n");
    EXPECT_TRUE(overflow.closed_by_server);

    {  // A body shorter than announced, then the client goes away.
        RawConnection truncated(port());
        truncated.send(post_head + "Content-Length: 100\r\n\r\nfeedback=short");
        truncated.finish_sending();
        EXPECT_TRUE(truncated.receive().received.empty());
    }

    const RawExchange not_utf8 = raw_exchange(port(), post_head + "Content-Length: 11\r\n\r\nfeedback=\xff\xfe");
    EXPECT_TRUE(not_utf8.received.empty());
    EXPECT_TRUE(not_utf8.closed_by_server);

    const RawExchange garbage = raw_exchange(port(), "\x16\x03\x01 not http at all\r\n\r\n");
    EXPECT_TRUE(garbage.closed_by_server);

    const RawExchange other_method = raw_exchange(port(), "DELETE /api/sessions HTTP/1.1\r\n" + host + "\r\n");
    EXPECT_TRUE(other_method.received.starts_with("HTTP/1.1 501")) << other_method.received;

    EXPECT_FALSE(service_.state().has_pending());
    EXPECT_EQ(get("/api/session-status").status, 200u);
}

TEST_F(HttpRoutesTest, BodiesUpToTheLimitAreReadAndContinueIsHonoured) {
    const std::string host = "Host: " + service_.host() + "\r\n";
    RawConnection connection(port());
    const std::string body = "feedback=" + std::string(3 << 20, 'a');
    connection.send("POST /submit HTTP/1.1\r\n" + host +
                    "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n");
    const RawExchange interim = connection.receive(500ms);
    EXPECT_TRUE(interim.received.starts_with("HTTP/1.1 100 Continue\r\n")) << interim.received;
    connection.send(body);
    const RawExchange final_reply = connection.receive(2000ms);
    EXPECT_TRUE(final_reply.received.starts_with("HTTP/1.1 200")) << final_reply.received.substr(0, 200);
    EXPECT_EQ(service_.state().take_pending()->feedback.size(), body.size() - 9);
}

TEST_F(HttpRoutesTest, KeepAliveServesSeveralRequestsOnOneConnection) {
    const std::string request = "GET /api/ws-port HTTP/1.1\r\nHost: " + service_.host() + "\r\n\r\n";
    const RawExchange both = raw_exchange(port(), request + request, 500ms);
    std::size_t replies = 0;
    for (std::size_t at = 0; (at = both.received.find("HTTP/1.1 200 OK", at)) != std::string::npos; ++at) ++replies;
    EXPECT_EQ(replies, 2u);
    EXPECT_FALSE(both.closed_by_server);
}

TEST(HttpServerStart, BindFailureReachesTheCallerAndStartsNothing) {
    WebService service;
    service.start_web();
    WebService second;
    EXPECT_THROW(run_http_server(second.core(), service.http_port(), true), std::exception);
    EXPECT_FALSE(std::filesystem::exists(second.core().PORT_FILE));
    EXPECT_EQ(second.ws_port(), 0);
}

TEST(HttpServerStart, PortFileIsWrittenOnlyWhenAsked) {
    WebService service;
    service.start_web();
    EXPECT_FALSE(std::filesystem::exists(service.core().PORT_FILE));

    WebService advertised;
    const int port = get_free_port();
    advertised.state()._http_server.set(run_http_server(advertised.core(), port));
    EXPECT_EQ(read_whole_file(advertised.core().PORT_FILE), std::to_string(port));
}

}  // namespace
}  // namespace zelk::testing
