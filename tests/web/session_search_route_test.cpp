// GET /api/session-search over a real loopback socket: what it finds (titles and texts,
// any case, any script), its pages, and the searches it refuses.
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

class SessionSearchRouteTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    HttpReply get(const std::string& target) { return http_get(service_.http_port(), target); }

    // One conversation: the agent's report, the user's reply, and a title when given.
    std::string converse(const std::string& report, const std::string& reply, const std::string& title = "") {
        SessionManager& sessions = service_.sessions();
        sessions.force_new_conversation();
        const std::string id = sessions.create_session(report, "/home/finder/project")["id"];
        sessions.complete_session(reply, {});
        if (!title.empty()) sessions.rename_session(id, title);
        return id;
    }

    std::vector<std::string> ids(const std::string& target) {
        const HttpReply reply = get(target);
        EXPECT_EQ(reply.status, 200u) << target << ": " << reply.body;
        std::vector<std::string> out;
        const ordered_json body = reply.json();
        for (const auto& entry : body.at("sessions")) out.push_back(entry.at("id"));
        return out;
    }

    WebService service_;
};

TEST_F(SessionSearchRouteTest, FindsTitlesAndTextsInAnyCaseAndScript) {
    const std::string parser = converse("The PARSER fails on empty input", "fixed, thanks");
    const std::string cjk = converse("配置文件的错误已修复", "好的");
    const std::string accents = converse("Rapport", "Merci, c'est réglé à l'ÉCOLE", "Élan vital");
    const std::string greek = converse("Σύνοψη", "ΟΔΟΣ closed");
    const std::string special = converse("regex (a+)* and a \"quote\" and C:\\temp\\new", "100% done");

    const struct {
        const char* query;  // as the page sends it: encodeURIComponent
        std::vector<std::string> ids;
    } cases[] = {
        {"parser", {parser}},
        {"EMPTY%20input", {parser}},
        {"FIXED%2C%20THANKS", {parser}},  // the reply
        {"%E9%85%8D%E7%BD%AE", {cjk}},    // 配置
        {"%E5%A5%BD", {cjk}},             // 好
        {"%C3%A9cole", {accents}},        // école in ÉCOLE
        {"%C3%A9LAN", {accents}},         // the user's title
        {"ecole", {}},                    // an accent is part of its letter
        {"%CE%BF%CE%B4%CE%BF%CF%82", {greek}},  // οδος
        {"(a%2B)*", {special}},           // a pattern's characters are text
        {"%22quote%22", {special}},
        {"C%3A%5Ctemp%5Cnew", {special}},
        {"100%25", {special}},
        {"+done+", {special}},            // '+' is a space, and the spaces around are dropped
        {"%20%20REGEX%20", {special}},
        {"ed", {parser, greek}},        // fixED, closED
        {"finder", {}},                   // the folder is not searched
        {"completed", {}},                // nor the status
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> expected(c.ids.rbegin(), c.ids.rend());  // newest first
        EXPECT_EQ(ids(std::string("/api/session-search?q=") + c.query), expected);
    }
}

TEST_F(SessionSearchRouteTest, PagesTheMatchesLikeTheListing) {
    std::vector<std::string> matching;  // newest first
    for (int i = 0; i < 250; ++i) {
        const std::string id = converse(i % 2 ? "Loader report " + std::to_string(i) : "other report", "ok");
        if (i % 2) matching.insert(matching.begin(), id);
    }
    const auto slice = [&](std::size_t from, std::size_t count) {
        return std::vector<std::string>(matching.begin() + std::min(from, matching.size()),
                                        matching.begin() + std::min(from + count, matching.size()));
    };
    const HttpReply first = get("/api/session-search?q=loader");
    EXPECT_EQ(first.header(http::field::content_type), "application/json; charset=utf-8");
    EXPECT_EQ(first.header(http::field::cache_control), "no-cache");
    EXPECT_EQ(first.body.substr(0, 32), R"({"total": 125, "offset": 0, "ses)");
    const struct {
        const char* target;
        std::vector<std::string> ids;
    } cases[] = {
        {"/api/session-search?q=loader", slice(0, 100)},
        {"/api/session-search?offset=100&q=LOADER", slice(100, 100)},
        {"/api/session-search?q=loader&limit=5&offset=120", slice(120, 5)},
        {"/api/session-search?q=loader&offset=124&limit=10", slice(124, 1)},
        {"/api/session-search?q=loader&offset=125", {}},
        {"/api/session-search?q=loader&offset=18446744073709551615", {}},
        {"/api/session-search?q=other&q=loader&limit=501", slice(0, 125)},  // the last q counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ids(c.target), c.ids);
    }
    EXPECT_EQ(get("/api/session-search?q=loader&offset=7&limit=1").json().at("offset"), 7);
    EXPECT_EQ(get("/api/session-search?q=loader&offset=7&limit=1").json().at("total"), 125);
}

TEST_F(SessionSearchRouteTest, RefusesSearchesItCannotMake) {
    converse("report", "reply");
    const std::string too_long = std::string(201, 'a');
    const std::string long_enough = std::string(200, 'a');
    std::string too_long_encoded;  // 201 CJK characters as %XX triplets
    for (int i = 0; i < 201; ++i) too_long_encoded += "%E4%B8%AD";
    const std::string huge(100000, 'x');
    const struct {
        std::string query;
        const char* error;
    } cases[] = {
        {"", "Empty search text"},
        {"q=", "Empty search text"},
        {"q", "Empty search text"},
        {"q=%20%09+", "Empty search text"},
        {"offset=3", "Empty search text"},
        {"q=%FF", "Search text is not UTF-8"},
        {"q=ab%E4%B8", "Search text is not UTF-8"},
        {"q=%ED%A0%80", "Search text is not UTF-8"},  // a surrogate
        {"q=" + too_long, "Search text too long"},
        {"q=" + too_long_encoded, "Search text too long"},
        {"q=report&offset=-1", "Invalid query"},
        {"q=report&limit=0", "Invalid query"},
        {"q=report&limit=1e3", "Invalid query"},
        {"q=%FF&offset=x", "Invalid query"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 40));
        const HttpReply reply = get("/api/session-search?" + c.query);
        EXPECT_EQ(reply.status, 400u);
        EXPECT_EQ(reply.json(), ordered_json({{"status", "error"}, {"error", c.error}}));
    }
    EXPECT_EQ(get("/api/session-search?q=" + long_enough).status, 200u);
    // Beyond what a request's head may hold: refused before it reaches the route.
    EXPECT_EQ(get("/api/session-search?q=" + huge).status, 431u);
    EXPECT_EQ(ids("/api/session-search?q=%00"), std::vector<std::string>{});  // a control character is text too
}

}  // namespace
}  // namespace zelk::testing
