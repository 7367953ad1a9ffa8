// Replies over /submit and submit_feedback: the record they build, the files they save,
// delivery to a waiting call or into the pending slot, and /api/switch-session.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "base/json_file.h"
#include "base/utf8.h"
#include "web/feedback_intake.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

class FeedbackIntakeTest : public ::testing::Test {
protected:
    void SetUp() override { service_.start_web(); }

    // A zelk_back call waiting on the slot, as the rendezvous runs it.
    std::future<WaitOutcome> start_wait(std::chrono::milliseconds limit = 10s) {
        const WaitTicket ticket = service_.state().open_call();
        auto outcome = std::async(std::launch::async, [this, ticket, limit] {
            return service_.state().wait_for_reply(ticket, limit, service_.sessions());
        });
        while (!service_.state().waiting_for_feedback()) std::this_thread::sleep_for(1ms);
        return outcome;
    }

    HttpReply submit(const std::string& body, const std::string& content_type = "application/json") {
        return http_post(service_.http_port(), "/submit", body, {.content_type = content_type});
    }

    // The reply a waiting call receives for this /submit body.
    FeedbackResult delivered(const std::string& body, const std::string& content_type = "application/json") {
        auto outcome = start_wait();
        const HttpReply reply = submit(body, content_type);
        EXPECT_EQ(reply.body, R"({"status": "ok", "pending": false})");
        const WaitOutcome result = outcome.get();
        EXPECT_EQ(result.kind, WaitOutcome::Kind::Reply);
        return result.result;
    }

    std::filesystem::path uploads() const { return service_.storage_dir() / "uploads"; }

    WebService service_;
};

TEST_F(FeedbackIntakeTest, JsonReplyKeepsOnlyWellFormedImages) {
    const ordered_json body = {
        {"feedback", "看看这个"},
        {"images",
         {{{"data", "aGVsbG8="}, {"mimeType", "image/png"}, {"name", "shot.png"}, {"extra", 1}},
          {{"data", "aGk="}, {"name", "no-mime.png"}},
          {{"data", ""}, {"mimeType", "image/png"}},
          {{"data", "aGk="}, {"mimeType", "image/jpeg"}},
          "not an object",
          {{"data", 5}, {"mimeType", "image/png"}}}},
        {"history_context", "earlier turn"}};
    const FeedbackResult result = delivered(body.dump());
    EXPECT_EQ(result.feedback, "看看这个");
    ASSERT_EQ(result.images.size(), 2u);
    EXPECT_EQ(result.images[0].data, "aGVsbG8=");
    EXPECT_EQ(result.images[0].mimeType, "image/png");
    EXPECT_EQ(result.images[0].name, "shot.png");
    EXPECT_EQ(result.images[1].name, "image");
    EXPECT_EQ(result.history_context, "earlier turn");
    EXPECT_TRUE(result.files.empty());
    EXPECT_FALSE(std::filesystem::exists(uploads()));  // no files, no folder
}

TEST_F(FeedbackIntakeTest, UnreadableJsonBecomesTheReplyText) {
    for (const std::string body : {std::string("not json {"), std::string("[1, 2]"), std::string(R"({"feedback": 5})"),
                                   std::string(R"({"feedback": "x", "images": "none"})"),
                                   std::string(R"({"feedback": "x", "files": {"a": 1}})"), std::string("")}) {
        SCOPED_TRACE(body);
        const FeedbackResult result = delivered(body, "application/json; charset=utf-8");
        EXPECT_EQ(result.feedback, body);
        EXPECT_TRUE(result.images.empty());
        EXPECT_TRUE(result.files.empty());
    }
}

TEST_F(FeedbackIntakeTest, FormAndOtherBodiesGiveTheFeedbackField) {
    EXPECT_EQ(delivered("feedback=hello+world&x=1", "application/x-www-form-urlencoded").feedback, "hello world");
    EXPECT_EQ(delivered("feedback=%E5%A5%BD", "").feedback, "好");
    EXPECT_EQ(delivered(R"({"feedback": "json but labelled text"})", "text/plain").feedback, "");
}

TEST_F(FeedbackIntakeTest, FilesAreSavedPrivatelyUnderSafeNames) {
    ::testing::internal::CaptureStderr();
    const ordered_json body = {
        {"feedback", "files attached"},
        {"files",
         {{{"name", "notes.txt"}, {"data", "aGVsbG8gd29ybGQ="}, {"mimeType", "text/plain"}, {"size", 999}},
          {{"name", "bad.bin"}, {"data", "aGVsbG8"}},
          {{"name", "../a/b\\c.txt"}, {"data", "eA=="}},
          {{"name", ".."}, {"data", "eA=="}},
          {{"name", 7}, {"data", "eA=="}},
          {{"name", ""}, {"data", "eA=="}},
          {{"name", "no-data.txt"}},
          {{"name", "empty-data.txt"}, {"data", ""}},
          "not an object"}}};
    const FeedbackResult result = delivered(body.dump());
    const std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(result.files.size(), 2u);
    const UploadedFile& notes = result.files[0];
    EXPECT_EQ(notes.name, "notes.txt");
    EXPECT_EQ(notes.mimeType, "text/plain");
    EXPECT_EQ(notes.size, 11);
    const std::filesystem::path notes_path(notes.path);
    EXPECT_TRUE(notes_path.is_absolute());
    EXPECT_EQ(notes_path.parent_path(), std::filesystem::absolute(uploads()));
    EXPECT_TRUE(notes_path.filename().string().ends_with("_notes.txt"));
    const std::string stamp = notes_path.filename().string().substr(0, notes_path.filename().string().find('_'));
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(stamp.size(), 13u);  // milliseconds since the epoch
    EXPECT_EQ(read_whole_file(notes_path), "hello world");

    const UploadedFile& nested = result.files[1];
    EXPECT_EQ(nested.name, "../a/b\\c.txt");
    EXPECT_EQ(nested.mimeType, "application/octet-stream");
    EXPECT_EQ(std::filesystem::path(nested.path).parent_path(), std::filesystem::absolute(uploads()));
    EXPECT_TRUE(nested.path.ends_with("_.._a_b_c.txt")) << nested.path;
    EXPECT_EQ(read_whole_file(nested.path), "x");

    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(uploads()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(notes_path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_NE(log.find("[upload] Failed to save file bad.bin: Incorrect padding\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[upload] Failed to save file ..: "), std::string::npos) << log;
    EXPECT_NE(log.find("[upload] Failed to save file 7: "), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    std::size_t saved_files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(uploads())) ++saved_files;
    EXPECT_EQ(saved_files, 2u);
}

// The reply still reaches the agent with its text; the files that could not be kept are
// named, and no base64 ends up in the reply text.
TEST_F(FeedbackIntakeTest, UploadsFolderThatCannotBeCreatedKeepsTheReplyAndNamesTheLostFiles) {
    std::filesystem::create_directories(service_.storage_dir());
    std::ofstream(uploads()) << "a file in the way";
    const std::string body = R"({"feedback": "with a file", "files": [{"name": "a.txt", "data": "eA=="}]})";
    const FeedbackResult result = delivered(body);
    EXPECT_EQ(result.feedback, "with a file");
    EXPECT_TRUE(result.files.empty());
    ASSERT_EQ(result.unsaved_files.size(), 1u);
    EXPECT_TRUE(result.unsaved_files[0].starts_with("a.txt: ")) << result.unsaved_files[0];
}

// Files of the same name, in one reply and across concurrent replies, never share a path,
// and the sent name stays visible in each.
TEST_F(FeedbackIntakeTest, AttachmentsWithTheSameNameAreAllKept) {
    ordered_json files = ordered_json::array();
    for (int i = 0; i < 100; ++i) files.push_back({{"name", "README.md"}, {"data", "eA=="}});
    std::vector<std::vector<UploadedFile>> saved(4);
    std::vector<std::thread> savers;
    for (auto& list : saved) savers.emplace_back([&] { list = _save_uploaded_files(uploads(), files); });
    for (auto& saver : savers) saver.join();
    std::set<std::string> paths;
    for (const auto& list : saved) {
        ASSERT_EQ(list.size(), 100u);
        for (const UploadedFile& file : list) {
            paths.insert(file.path);
            EXPECT_TRUE(file.path.ends_with("_README.md")) << file.path;
        }
    }
    EXPECT_EQ(paths.size(), 400u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(uploads()), {}), 400);
}

// Names up to the file system's limit are stored: the time prefix still fits beside them,
// a long name is cut on a character boundary, and its extension stays.
TEST_F(FeedbackIntakeTest, NamesNearTheFileSystemLimitAreShortenedKeepingTheExtension) {
    std::string chinese;  // 84 three-byte characters
    for (int i = 0; i < 84; ++i) chinese += "文";
    const std::string long_extension = "." + std::string(60, 'e');
    struct Case {
        std::string name;
        std::string stored_ends_with;  // what the stored name keeps at its end
    };
    const std::vector<Case> cases = {
        {std::string(242, 'a') + ".txt", ".txt"},
        {std::string(251, 'b') + ".md", "b.md"},
        {chinese + ".pdf", ".pdf"},                                  // 256 bytes
        {"x" + chinese, "文"},                                      // no extension, cut between characters
        {std::string(200, 'c') + long_extension, long_extension},   // a long extension is kept whole
        {"d." + std::string(253, 'f'), "f"},                         // an "extension" of half the name is not one
        {"short.txt", "short.txt"},
    };
    ordered_json files = ordered_json::array();
    for (const Case& c : cases) files.push_back({{"name", c.name}, {"data", "aGVsbG8="}});
    std::vector<std::string> unsaved;
    const std::vector<UploadedFile> saved = _save_uploaded_files(uploads(), files, &unsaved);
    EXPECT_TRUE(unsaved.empty()) << (unsaved.empty() ? "" : unsaved[0]);
    ASSERT_EQ(saved.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string stored = std::filesystem::path(saved[i].path).filename().string();
        EXPECT_EQ(saved[i].name, cases[i].name);  // the agent sees the name as sent
        EXPECT_LE(stored.size(), 255u) << stored;
        EXPECT_TRUE(stored.ends_with(cases[i].stored_ends_with)) << stored;
        EXPECT_TRUE(utf8::is_valid(stored)) << stored;
        EXPECT_EQ(read_whole_file(saved[i].path), "hello");
    }
    EXPECT_TRUE(std::filesystem::path(saved.back().path).filename().string().ends_with("_short.txt"));
}

TEST(FeedbackIntake, ShortenedFileNamesStayWithinTheLimit) {
    struct Case {
        std::string name;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"report.txt", 10, "report.txt"},
        {"report.txt", 9, "repor.txt"},
        {"文件文件.txt", 12, "文件.txt"},      // 2 of 4 characters fit, none is split
        {"文件文件.txt", 9, "文.txt"},
        {"文件文件", 8, "文件"},               // no extension
        {"a.tar.gz", 6, "a.t.gz"},            // only the last extension counts
        {".bashrc_long", 8, ".bashrc_"},      // a leading dot starts no extension
        {"ab.cdefgh", 6, "ab.cde"},           // an extension over half the limit is cut as the name
    };
    for (const Case& c : cases) EXPECT_EQ(shortened_file_name(c.name, c.limit), c.expected) << c.name;
}

TEST_F(FeedbackIntakeTest, RepliesWithoutAWaitingCallAreQueuedAndTheLatestWins) {
    EXPECT_EQ(submit(R"({"feedback": "first"})").body, R"({"status": "ok", "pending": true})");
    EXPECT_EQ(http_get(service_.http_port(), "/api/session-status").json().at("has_pending"), true);
    EXPECT_EQ(submit(R"({"feedback": "second"})").body, R"({"status": "ok", "pending": true})");

    // The next call returns the queued reply without waiting.
    const WaitTicket ticket = service_.state().open_call();
    const WaitOutcome outcome = service_.state().wait_for_reply(ticket, 0ms, service_.sessions());
    EXPECT_EQ(outcome.kind, WaitOutcome::Kind::QueuedReply);
    EXPECT_EQ(outcome.result.feedback, "second");
    EXPECT_FALSE(service_.state().has_pending());
}

TEST_F(FeedbackIntakeTest, AReplyInStandbyCreatesExactlyOneConversation) {
    service_.sessions().force_new_conversation();
    service_.state().enter_standby("Finished the migration", "/home/u/app");
    auto outcome = start_wait();
    EXPECT_EQ(submit(R"({"feedback": "thanks, next step"})").body, R"({"status": "ok", "pending": false})");
    EXPECT_EQ(outcome.get().result.feedback, "thanks, next step");
    EXPECT_FALSE(service_.state().standby_mode());

    // A second reply after the wait was served is queued and creates nothing.
    EXPECT_EQ(submit(R"({"feedback": "late"})").body, R"({"status": "ok", "pending": true})");
    const ordered_json sessions = service_.sessions().get_all_sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["summary"], "Finished the migration");
    EXPECT_EQ(sessions[0]["project_directory"], "/home/u/app");
    EXPECT_EQ(sessions[0]["status"], "completed");
    EXPECT_EQ(sessions[0]["feedback"], "thanks, next step");
}

TEST_F(FeedbackIntakeTest, SwitchSessionMakesAStoredConversationCurrent) {
    const int port = service_.http_port();
    const std::string first = service_.sessions().create_session("First report about the parser", "/p").at("id");
    service_.sessions().complete_session("ok", {});
    service_.sessions().create_session("Second report about the lexer", "/p");
    service_.state()._current.with([&](CurrentReport& c) { c.summary = "Second report about the lexer"; });

    const std::string not_found = R"({"status": "error", "error": "Session not found"})";
    EXPECT_EQ(post_json(port, "/api/switch-session", {{"session_id", "ffffffff"}}).body, not_found);
    EXPECT_EQ(post_json(port, "/api/switch-session", {{"session_id", 42}}).body, not_found);
    EXPECT_EQ(post_json(port, "/api/switch-session", ordered_json::object()).status, 404u);
    for (const char* bad : {"", "nope", "[]", "\"id\""}) {
        const HttpReply reply = http_post(port, "/api/switch-session", bad);
        EXPECT_EQ(reply.status, 400u) << bad;
        EXPECT_EQ(reply.body, R"({"status": "error", "error": "Invalid JSON"})");
    }
    EXPECT_EQ(service_.state()._current.get().summary, "Second report about the lexer");
    EXPECT_NE(service_.sessions().current_session_id(), first);

    const HttpReply switched = post_json(port, "/api/switch-session", {{"session_id", first}});
    EXPECT_EQ(switched.status, 200u);
    EXPECT_EQ(switched.body, R"({"status": "ok"})");
    EXPECT_EQ(service_.sessions().current_session_id(), first);
    EXPECT_EQ(service_.state()._current.get().summary, "First report about the parser");
    EXPECT_EQ(service_.sessions().get_session(first)->at("status"), "waiting");
}

// ---- The same intake over the push channel ----

TEST_F(FeedbackIntakeTest, WebSocketReplyWithoutAWaitingCallIsAnnouncedToEveryClient) {
    auto sender = connected_client(service_);
    auto watcher = connected_client(service_);
    sender->send(ordered_json{{"type", "submit_feedback"}, {"feedback", "from the socket"}});
    const std::string pending = R"({"type": "feedback_pending", "message": "AI 当前未连接，消息已暂存"})";
    EXPECT_EQ(sender->read_text(), pending);
    EXPECT_EQ(watcher->read_text(), pending);
    EXPECT_EQ(service_.state().take_pending()->feedback, "from the socket");
}

TEST_F(FeedbackIntakeTest, WebSocketReplyReachesTheWaitingCallWithoutAnnouncement) {
    auto sender = connected_client(service_);
    auto outcome = start_wait();
    sender->send(ordered_json{{"type", "submit_feedback"},
                              {"feedback", "socket reply"},
                              {"images", {{{"data", "aGk="}, {"mimeType", "image/gif"}}}},
                              {"files", {{{"name", "w.txt"}, {"data", "d3M="}}}}});
    const WaitOutcome result = outcome.get();
    ASSERT_EQ(result.kind, WaitOutcome::Kind::Reply);
    EXPECT_EQ(result.result.feedback, "socket reply");
    ASSERT_EQ(result.result.images.size(), 1u);
    ASSERT_EQ(result.result.files.size(), 1u);
    EXPECT_EQ(read_whole_file(result.result.files[0].path), "ws");
    EXPECT_TRUE(sender->drain_until_pong().empty());
}

TEST_F(FeedbackIntakeTest, WebSocketReplyThatCannotBeBuiltEndsOnlyThatConnection) {
    auto sender = connected_client(service_);
    auto watcher = connected_client(service_);
    sender->send(ordered_json{{"type", "submit_feedback"}, {"feedback", 12}});
    EXPECT_FALSE(sender->read_text());
    EXPECT_TRUE(sender->closed());
    EXPECT_FALSE(service_.state().has_pending());
    EXPECT_TRUE(watcher->drain_until_pong().empty());
}

TEST(FeedbackIntake, SaveUploadedFilesSkipsTheDiskForAnEmptyList) {
    TempDir dir;
    EXPECT_TRUE(_save_uploaded_files(dir.path() / "uploads", ordered_json::array()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "uploads"));
}

}  // namespace
}  // namespace zelk::testing
