// The route table's edges, handler by handler without a socket: which method and path reach
// which answer, and the exact shape (status, both headers, body bytes) of the answers that
// say no. The loopback suites cover what the routes do; this pins how they are chosen.
#include <filesystem>
#include <stdexcept>

#include "core/service_core.h"
#include "support/temp_dir.h"
#include "web/feedback_handler.h"

namespace zelk::testing {
namespace {

constexpr const char* JSON = "application/json; charset=utf-8";
constexpr const char* PAGE = "text/html; charset=utf-8";

struct RouteCase {
    const char* method;
    std::string target;
    std::string body;
    unsigned status;
    const char* content_type;
    const char* cache_control;
    std::string reply;  // the whole body; empty for the page, checked by its start
};

class RouteTableTest : public ::testing::Test {
protected:
    HttpResponse handle(const char* method, std::string target, std::string body = "",
                        std::string content_type = "application/json") {
        return FeedbackHandler(core_, HttpRequest{method, std::move(target), std::move(content_type), std::move(body)})
            .handle();
    }

    TempDir dir_;
    std::filesystem::path storage_ = [this] {
        std::filesystem::create_directories(dir_.path() / "storage");
        return dir_.path() / "storage";
    }();
    ServiceCore core_{storage_};
};

TEST_F(RouteTableTest, EachMethodAndPathReachesItsAnswerInItsExactShape) {
    const std::string not_found = R"({"error": "not found"})";
    const RouteCase cases[] = {
        // Methods the table does not know, whatever the path; the name is repaired to UTF-8.
        {"HEAD", "/", "", 501, JSON, "no-cache", R"j({"error": "Unsupported method (HEAD)"})j"},
        {"PUT", "/api/settings", "{}", 501, JSON, "no-cache", R"j({"error": "Unsupported method (PUT)"})j"},
        {"get", "/api/stats", "", 501, JSON, "no-cache", R"j({"error": "Unsupported method (get)"})j"},
        {"G\xff", "/", "", 501, JSON, "no-cache", "{\"error\": \"Unsupported method (G\xef\xbf\xbd)\"}"},
        // A known method on a path it does not list: GET shows the page, POST is not found.
        {"GET", "/api/nowhere", "", 200, PAGE, "no-cache", ""},
        {"GET", "/submit", "", 200, PAGE, "no-cache", ""},
        {"GET", "/API/STATS", "", 200, PAGE, "no-cache", ""},
        {"POST", "/", "", 404, JSON, "no-cache", not_found},
        {"POST", "/api/stats", "", 404, JSON, "no-cache", not_found},
        {"POST", "/api/session/abc", "", 404, JSON, "no-cache", not_found},
        {"POST", "/submit/", "", 404, JSON, "no-cache", not_found},
        // Paths with a conversation's id: GET takes the last segment, POST the fourth field,
        // and the two ends of "/api/session/<id>/delete" may share their slash.
        {"GET", "/api/session/", "", 404, JSON, "no-cache", not_found},
        {"GET", "/api/session/a/b?x=1", "", 404, JSON, "no-cache", not_found},
        {"POST", "/api/session/delete", "", 404, JSON, "no-cache", R"({"status": "error", "error": "Session not found"})"},
        {"POST", "/api/session/x/y/delete", "", 404, JSON, "no-cache",
         R"({"status": "error", "error": "Session not found"})"},
        {"POST", "/api/session/x/rename", R"({"title": "T"})", 400, JSON, "no-cache",
         R"({"status": "error", "error": "Session not found or empty title"})"},
        // Refusals of the routes themselves.
        {"GET", "/api/session-list?limit=0", "", 400, JSON, "no-cache", R"({"status": "error", "error": "Invalid query"})"},
        {"GET", "/api/session-search?q=%20", "", 400, JSON, "no-cache",
         R"({"status": "error", "error": "Empty search text"})"},
        {"POST", "/api/switch-session", "[]", 400, JSON, "no-cache", R"({"status": "error", "error": "Invalid JSON"})"},
        {"POST", "/api/switch-session", R"({"session_id": 7})", 404, JSON, "no-cache",
         R"({"status": "error", "error": "Session not found"})"},
        {"POST", "/api/settings", "[1]", 400, JSON, "no-cache", R"({"error": "settings must be a JSON object"})"},
        // Answers with their own headers.
        {"GET", "/logo.png", "", 200, "image/png", "public, max-age=86400", ""},
        {"GET", "/api/ws-port#x", "", 200, JSON, "no-cache", R"({"ws_port": null})"},
        {"GET", "/api/vscode-auto-approve", "", 200, JSON, "no-cache", ""},
        {"POST", "/api/settings", "\xc3", 400, JSON, "no-cache", R"({"error": "request body is not UTF-8"})"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const HttpResponse reply = handle(c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.content_type, c.content_type);
        EXPECT_EQ(reply.cache_control, c.cache_control);
        if (!c.reply.empty()) EXPECT_EQ(reply.body, c.reply);
        if (c.content_type == PAGE) EXPECT_TRUE(reply.body.starts_with("<!DOCTYPE html>")) << reply.body.substr(0, 40);
    }
}

TEST_F(RouteTableTest, BodiesThatCannotBeReadEndTheRequestUnanswered) {
    // Text expected and not UTF-8, or a JSON body that is not the object the route needs.
    EXPECT_THROW(handle("POST", "/submit", "\xff"), std::invalid_argument);
    EXPECT_THROW(handle("POST", "/api/switch-session", "\xff"), std::invalid_argument);
    EXPECT_THROW(handle("POST", "/api/session/x/rename", "\xff"), std::invalid_argument);
    EXPECT_THROW(handle("POST", "/api/vscode-auto-approve", "[1]"), std::invalid_argument);
    EXPECT_THROW(handle("POST", "/api/export", "[1]"), std::invalid_argument);
    // The body is not read where the route needs none.
    EXPECT_EQ(handle("POST", "/api/force-new-conversation", "\xff").status, 200u);
}

}  // namespace
}  // namespace zelk::testing
