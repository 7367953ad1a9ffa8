// POST /api/export over a real loopback server: how the body is read, what is refused before
// any dialog, and the reply the page gets for each outcome of the export. The export itself is
// tested directly, with the same stand-in programs (tests/desktop).
#include "base/json_file.h"
#include "desktop/export_standins.h"
#include "web/connection_limits.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

namespace fs = std::filesystem;

std::string reply_text(bool success, const std::string& member, const std::string& value) {
    return dump_line(ordered_json{{"success", success}, {member, value}});
}
std::string failure(const std::string& error) { return reply_text(false, "error", error); }

class ChatExportTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    HttpReply post_export(const ordered_json& body) { return post_json(service_.http_port(), "/api/export", body); }

    WebService service_;  // before the stand-ins change TMPDIR: its storage lives elsewhere
    ExportStandins desktop_;
};

TEST_F(ChatExportTest, TheBodyIsReadLenientlyWithItsDefaults) {
    desktop_.standin("zenity", "exit 1");
    struct Case {
        ordered_json body;  // with "content": "x"
        std::string name;
        std::string filter;
    };
    const std::string html = "--file-filter=HTML 文件 (*.html) | *.html";
    const std::string pdf = "--file-filter=PDF 文件 (*.pdf) | *.pdf";
    const Case cases[] = {
        {{{"title", "Report"}}, "Report.html", html},
        {{{"format", "html"}}, "chat_export.html", html},
        {{{"format", "html"}, {"title", 42}}, "chat_export.html", html},
        {{{"format", 7}, {"title", "t"}}, "t.html", html},
        {{{"format", "pdf"}, {"title", "t"}, {"language", 42}}, "t.pdf", pdf},
        {{{"format", "pdf"}, {"title", "t"}, {"language", nullptr}}, "t.pdf", pdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        ordered_json body = c.body;
        body["content"] = "x";
        const HttpReply reply = post_export(body);
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.body, failure("cancelled"));
        EXPECT_EQ(desktop_.args_of("zenity"),
                  (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=导出对话",
                                            "--filename=" + (desktop_.documents / c.name).string(), c.filter,
                                            "--file-filter=所有文件 (*.*) | *"}));
    }
}

TEST_F(ChatExportTest, EmptyContentIsRefusedBeforeAnyDialog) {
    desktop_.answer_path(desktop_.out / "never.txt");
    for (const ordered_json& body : {ordered_json{{"format", "txt"}, {"content", ""}}, ordered_json{{"title", "t"}},
                                     ordered_json{{"content", 12}}, ordered_json::object()}) {
        SCOPED_TRACE(body.dump());
        const HttpReply reply = post_export(body);
        EXPECT_EQ(reply.status, 400u);
        EXPECT_EQ(reply.body, failure("No content"));
    }
    const HttpReply unreadable = http_post(service_.http_port(), "/api/export", "{not json");
    EXPECT_EQ(unreadable.status, 400u);
    EXPECT_EQ(unreadable.body, failure("No content"));
    EXPECT_FALSE(desktop_.ran("zenity"));
    EXPECT_TRUE(entries(desktop_.out).empty());
}

TEST_F(ChatExportTest, EachOutcomeIsTheReplyThePageExpects) {
    const fs::path saved = desktop_.out / "chat.txt", unwritable = desktop_.out / "missing" / "chat.txt";
    struct Case {
        std::string name;
        std::optional<std::string> zenity;  // nullopt: none on PATH
        std::string format;
        unsigned status;
        std::string body;
    };
    const Case cases[] = {
        {"saved", "printf '%s\\n' '" + saved.string() + "'", "txt", 200, reply_text(true, "path", saved.string())},
        {"cancelled", "exit 1", "txt", 200, failure("cancelled")},
        // The page's language chooses the dialog's words, never those of a failure.
        {"dialog failed", std::nullopt, "txt", 500,
         failure("对话框错误: the save dialog program zenity was not found on PATH")},
        {"not written", "printf '%s\\n' '" + unwritable.string() + "'", "txt", 500,
         failure("Cannot write " + unwritable.string() + ": No such file or directory")},
        {"no browser", "printf '%s\\n' '" + saved.string() + "'", "pdf", 500, failure(EDGE_MISSING)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(desktop_.bin / "zenity");
        if (c.zenity) desktop_.standin("zenity", *c.zenity);
        const HttpReply reply = post_export({{"format", c.format}, {"content", c.name}, {"language", "en"}});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_EQ(read_text(saved), "saved");
}

TEST_F(ChatExportTest, AnExportMayOutlastTheConnectionsIdleLimit) {
    const auto idle = connection_limits().http_idle;
    connection_limits().http_idle = 200ms;  // the user takes longer than that to choose
    const fs::path target = desktop_.out / "slow.txt";
    desktop_.standin("zenity", "/bin/sleep 1; printf '%s\\n' '" + target.string() + "'");
    const HttpReply reply = post_export({{"format", "txt"}, {"content", "x"}});
    connection_limits().http_idle = idle;
    EXPECT_EQ(reply.body, reply_text(true, "path", target.string()));
}

}  // namespace
}  // namespace zelk::testing
