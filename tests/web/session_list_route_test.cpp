// GET /api/session-list over a real loopback socket: paging, the limit's ceiling and the
// queries it refuses.
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

class SessionListRouteTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    HttpReply get(const std::string& target) { return http_get(service_.http_port(), target); }

    std::vector<std::string> ids(const std::string& target) {
        const HttpReply reply = get(target);
        EXPECT_EQ(reply.status, 200u) << target;
        std::vector<std::string> out;
        const ordered_json body = reply.json();
        for (const auto& entry : body.at("sessions")) out.push_back(entry.at("id"));
        return out;
    }

    WebService service_;
};

TEST_F(SessionListRouteTest, PagesOfTheNewestFirstList) {
    std::vector<std::string> newest_first;
    for (int i = 0; i < 503; ++i)
        newest_first.insert(newest_first.begin(),
                            service_.sessions().create_session("report " + std::to_string(i), "/p").at("id").get<std::string>());
    const auto slice = [&](std::size_t from, std::size_t count) {
        return std::vector<std::string>(newest_first.begin() + from, newest_first.begin() + std::min(from + count, newest_first.size()));
    };

    const HttpReply first = get("/api/session-list");
    EXPECT_EQ(first.header(http::field::content_type), "application/json; charset=utf-8");
    EXPECT_EQ(first.header(http::field::cache_control), "no-cache");
    EXPECT_EQ(first.body.substr(0, 32), R"({"total": 503, "offset": 0, "ses)");

    const struct {
        const char* target;
        std::vector<std::string> ids;
    } cases[] = {
        {"/api/session-list", slice(0, 100)},
        {"/api/session-list?offset=100&limit=100", slice(100, 100)},
        {"/api/session-list?limit=3&offset=500", slice(500, 3)},
        {"/api/session-list?offset=502&limit=10", slice(502, 1)},
        {"/api/session-list?offset=503", {}},
        {"/api/session-list?offset=18446744073709551615", {}},
        {"/api/session-list?limit=501", slice(0, 500)},
        {"/api/session-list?limit=007&page=2&offset=1&x", slice(1, 7)},
        {"/api/session-list?offset=1&offset=2&limit=1#offset=9", slice(2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ids(c.target), c.ids);
    }
    EXPECT_EQ(get("/api/session-list?offset=7&limit=1").json().at("offset"), 7);
}

TEST_F(SessionListRouteTest, RefusesOffsetsAndLimitsThatAreNotPlainCounts) {
    service_.sessions().create_session("report", "/p");
    for (const char* query : {"offset=-1", "offset=abc", "offset=", "offset", "offset=+1", "offset=1.0", "offset=1e3",
                              "offset=%31", "offset=%201", "offset=18446744073709551616", "limit=0", "limit=-5",
                              "limit=", "limit=00", "limit=2&offset=x"}) {
        SCOPED_TRACE(query);
        const HttpReply reply = get(std::string("/api/session-list?") + query);
        EXPECT_EQ(reply.status, 400u);
        EXPECT_EQ(reply.body, R"({"status": "error", "error": "Invalid query"})");
    }
}

}  // namespace
}  // namespace zelk::testing
