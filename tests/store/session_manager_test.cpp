#include "store/session_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "base/json_file.h"
#include "support/system_conventions.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::mode_of;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

const std::string REPORT = "已完成登录页面的重构";

class SessionManagerTest : public ::testing::Test {
protected:
    std::filesystem::path dir() const { return temp_ / "store"; }
    std::filesystem::path file() const { return dir() / "sessions.json"; }
    // What the file holds once the store has written every change made so far.
    std::string saved_text(SessionManager& store) const {
        store.flush();
        return read_text(file());
    }
    ordered_json reload_all(SessionManager& store) const {
        store.flush();
        return SessionManager(dir()).get_all_sessions();
    }

    TempDir temp_;
};

std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

bool is_timestamp(const std::string& text) {
    static const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?)");
    return std::regex_match(text, form);
}

TEST_F(SessionManagerTest, FreshStoreHasNoConversationAndWritesNothing) {
    SessionManager store(dir());
    EXPECT_EQ(store.get_all_sessions(), ordered_json::array());
    EXPECT_TRUE(store.should_create_new());
    EXPECT_FALSE(store.current_session_id());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SessionManagerTest, NewRecordHasMembersInFileOrderAndTheFileMatchesByteForByte) {
    SessionManager store(dir());
    const ordered_json record = store.create_session(REPORT, "/home/u/项目");

    EXPECT_THAT(keys_of(record), ::testing::ElementsAre("id", "timestamp", "project_directory", "summary", "auto_title",
                                                        "title_source", "messages", "feedback", "image_count",
                                                        "images_meta", "status", "completed_at"));
    const std::string id = record["id"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}")));
    const std::string ts = record["timestamp"];
    EXPECT_TRUE(is_timestamp(ts)) << ts;
    EXPECT_EQ(store.current_session_id(), id);
    EXPECT_FALSE(store.should_create_new());

    const std::string expected = "[\n"
                                 "  {\n"
                                 "    \"id\": \"" + id + "\",\n"
                                 "    \"timestamp\": \"" + ts + "\",\n"
                                 "    \"project_directory\": \"/home/u/项目\",\n"
                                 "    \"summary\": \"" + REPORT + "\",\n"
                                 "    \"auto_title\": \"\",\n"
                                 "    \"title_source\": null,\n"
                                 "    \"messages\": [\n"
                                 "      {\n"
                                 "        \"role\": \"ai\",\n"
                                 "        \"text\": \"" + REPORT + "\",\n"
                                 "        \"timestamp\": \"" + ts + "\"\n"
                                 "      }\n"
                                 "    ],\n"
                                 "    \"feedback\": null,\n"
                                 "    \"image_count\": 0,\n"
                                 "    \"images_meta\": [],\n"
                                 "    \"status\": \"waiting\",\n"
                                 "    \"completed_at\": null\n"
                                 "  }\n"
                                 "]";
    EXPECT_EQ(saved_text(store), expected);
    if (testing::HAS_FILE_MODES) {
        EXPECT_EQ(mode_of(dir()), 0700u);
        EXPECT_EQ(mode_of(file()), 0600u);
    }
}

TEST_F(SessionManagerTest, GreetingOpensAnEmptyConversationAndTheReplyIsItsFirstMessage) {
    SessionManager store(dir());
    const ordered_json record = store.create_session("我是GitHub Copilot，准备好协助你", "/p");
    EXPECT_EQ(record["messages"], ordered_json::array());

    store.complete_session("帮我写一个快速排序", {});
    const auto stored = store.get_session(record["id"]);
    ASSERT_TRUE(stored);
    ASSERT_EQ((*stored)["messages"].size(), 1u);
    EXPECT_EQ((*stored)["messages"][0]["role"], "user");
    EXPECT_EQ((*stored)["messages"][0]["text"], "帮我写一个快速排序");
    EXPECT_EQ((*stored)["messages"][0]["image_count"], 0);
}

TEST_F(SessionManagerTest, ReplyCompletesTheRoundWithImageMetadataOfTheLatestReplyOnly) {
    SessionManager store(dir());
    const std::string id = store.create_session(REPORT, "/p")["id"];
    store.complete_session("看看这两张图", {{std::string(4096, 'A'), "image/png", "a.png"},
                                            {std::string(1024, 'B'), "image/jpeg", ""}});
    auto record = *store.get_session(id);
    EXPECT_EQ(record["status"], "completed");
    EXPECT_EQ(record["feedback"], "看看这两张图");
    EXPECT_EQ(record["image_count"], 2);
    EXPECT_EQ(record["completed_at"], record["messages"][1]["timestamp"]) << "one time per operation";
    EXPECT_EQ(record["images_meta"][0], (ordered_json{{"name", "a.png"}, {"mimeType", "image/png"}, {"size_kb", 3.0}}));
    EXPECT_EQ(record["images_meta"][1]["name"], "image");
    EXPECT_THAT(saved_text(store), HasSubstr("\"size_kb\": 3.0\n"));

    store.update_current_session("第二轮报告");
    store.complete_session("好", {});
    record = *store.get_session(id);
    EXPECT_EQ(record["image_count"], 0);
    EXPECT_EQ(record["images_meta"], ordered_json::array());
    EXPECT_EQ(record["messages"][1]["image_count"], 2) << "each user message keeps its own count";
    EXPECT_EQ(record["messages"][3]["image_count"], 0);
}

TEST_F(SessionManagerTest, ImageSizeIsRoundedToOneDecimalHalfToEven) {
    const std::vector<std::pair<std::size_t, double>> cases = {
        {0, 0.0}, {100, 0.1}, {1024, 0.8}, {3072, 2.2}, {4096, 3.0}, {17067, 12.5}};
    SessionManager store(dir());
    store.create_session(REPORT, "/p");
    for (const auto& [length, kb] : cases) {
        store.complete_session("x", {{std::string(length, 'A'), "image/png", "i"}});
        EXPECT_EQ((*store.get_session(*store.current_session_id()))["images_meta"][0]["size_kb"].get<double>(), kb)
            << length;
    }
}

TEST_F(SessionManagerTest, ReportContinuesTheRoundAndTitlesOnlyAnUntitledConversation) {
    SessionManager store(dir());
    const std::string id = store.create_session(REPORT, "/p")["id"];
    EXPECT_EQ((*store.get_session(id))["auto_title"], "") << "no title from the first report";

    store.complete_session("好的", {});  // yields no title
    store.update_current_session("用户询问如何配置数据库连接池。需要详细步骤");
    auto record = *store.get_session(id);
    EXPECT_EQ(record["auto_title"], "如何配置数据库连接池");
    EXPECT_EQ(record["status"], "waiting");
    EXPECT_TRUE(record["feedback"].is_null());
    EXPECT_TRUE(record["completed_at"].is_null());
    EXPECT_EQ(record["summary"], "用户询问如何配置数据库连接池。需要详细步骤");
    EXPECT_EQ(record["messages"].size(), 3u);

    store.update_current_session("用户需要一个脚本");
    EXPECT_EQ((*store.get_session(id))["auto_title"], "如何配置数据库连接池") << "a report never replaces a title";

    store.complete_session("做一个登录页面吧", {});
    record = *store.get_session(id);
    EXPECT_EQ(record["auto_title"], "登录页面制作") << "the user's first titled reply wins over the report";
    EXPECT_EQ(record["title_source"], "user");

    store.complete_session("实现用户注册功能", {});
    store.update_current_session("用户需要一个脚本");
    EXPECT_EQ((*store.get_session(id))["auto_title"], "登录页面制作") << "later replies and reports keep it";
}

TEST_F(SessionManagerTest, MarkerCompletesTheRoundAndMakesTheNextReportStartANewConversation) {
    SessionManager store(dir());
    const std::string id = store.create_session(REPORT, "/p")["id"];
    store.complete_session("[用户发起新对话]帮我写一个快速排序", {});
    EXPECT_TRUE(store.should_create_new());
    EXPECT_EQ(store.current_session_id(), id) << "the current record stays findable";
    const auto record = *store.get_session(id);
    EXPECT_EQ(record["status"], "completed");
    EXPECT_EQ(record["auto_title"], "快速排序编写");
}

TEST_F(SessionManagerTest, OperationsWithoutACurrentConversationChangeNoRecordButStillSave) {
    {
        SessionManager store(dir());
        store.update_current_session("报告");
        EXPECT_EQ(saved_text(store), "[]");
        store.complete_session("[用户发起新对话]", {});
        store.timeout_session();
        EXPECT_EQ(store.get_all_sessions(), ordered_json::array());
    }
    EXPECT_EQ(read_text(file()), "[]");
}

TEST_F(SessionManagerTest, TimeoutEndsTheRoundWithoutAMessage) {
    SessionManager store(dir());
    const std::string id = store.create_session(REPORT, "/p")["id"];
    store.timeout_session();
    const auto record = *store.get_session(id);
    EXPECT_EQ(record["status"], "timeout");
    EXPECT_TRUE(is_timestamp(record["completed_at"]));
    EXPECT_EQ(record["messages"].size(), 1u);
}

TEST_F(SessionManagerTest, RestartMarksWaitingConversationsInterruptedAndAlwaysStartsANewOne) {
    std::string waiting_id, done_id;
    {
        SessionManager store(dir());
        done_id = store.create_session("第一个", "/p")["id"].get<std::string>();
        store.complete_session("好", {});
        waiting_id = store.create_session("第二个", "/p")["id"].get<std::string>();
    }
    SessionManager store(dir());
    EXPECT_TRUE(store.should_create_new());
    EXPECT_FALSE(store.current_session_id());
    const auto waiting = *store.get_session(waiting_id);
    EXPECT_EQ(waiting["status"], "interrupted");
    EXPECT_TRUE(is_timestamp(waiting["completed_at"]));
    EXPECT_EQ((*store.get_session(done_id))["status"], "completed");
    EXPECT_THAT(saved_text(store), HasSubstr("\"status\": \"interrupted\"")) << "the load saves";

    // A report after the restart continues nothing.
    store.update_current_session("报告");
    EXPECT_EQ((*store.get_session(waiting_id))["messages"].size(), 1u);
}

TEST_F(SessionManagerTest, SwitchingReopensAFinishedConversationAsTheCurrentOne) {
    SessionManager store(dir());
    const std::string first = store.create_session("第一个", "/p")["id"];
    store.complete_session("好", {});
    const std::string second = store.create_session("第二个", "/p")["id"];
    store.force_new_conversation();

    EXPECT_FALSE(store.switch_to_session("nothing"));
    EXPECT_EQ(store.current_session_id(), second);

    ASSERT_TRUE(store.switch_to_session(first));
    EXPECT_EQ(store.current_session_id(), first);
    EXPECT_FALSE(store.should_create_new());
    auto record = *store.get_session(first);
    EXPECT_EQ(record["status"], "waiting");
    EXPECT_TRUE(record["feedback"].is_null());
    EXPECT_TRUE(record["completed_at"].is_null());

    store.update_current_session("继续第一个");
    EXPECT_EQ((*store.get_session(first))["messages"].size(), 3u);
    const auto all = store.get_all_sessions();
    EXPECT_EQ(all[0]["id"], second) << "switching keeps the list order";
}

TEST_F(SessionManagerTest, DeletingTheCurrentConversationMakesTheNextReportStartANewOne) {
    SessionManager store(dir());
    const std::string first = store.create_session("第一个", "/p")["id"];
    const std::string second = store.create_session("第二个", "/p")["id"];

    EXPECT_FALSE(store.delete_session("nothing"));
    ASSERT_TRUE(store.delete_session(first));
    EXPECT_EQ(store.current_session_id(), second);
    EXPECT_FALSE(store.should_create_new());

    ASSERT_TRUE(store.delete_session(second));
    EXPECT_FALSE(store.current_session_id());
    EXPECT_TRUE(store.should_create_new());
    EXPECT_EQ(saved_text(store), "[]");
}

TEST_F(SessionManagerTest, ClearEmptiesTheStoreAndItsFile) {
    SessionManager store(dir());
    store.create_session("第一个", "/p");
    store.clear_sessions();
    EXPECT_TRUE(store.should_create_new());
    EXPECT_FALSE(store.current_session_id());
    EXPECT_EQ(store.get_all_sessions(), ordered_json::array());
    EXPECT_EQ(saved_text(store), "[]");
}

TEST_F(SessionManagerTest, RenameSetsOnlyTheCustomTitleAddedAtTheEnd) {
    SessionManager store(dir());
    const std::string id = store.create_session(REPORT, "/p")["id"];
    EXPECT_FALSE(store.rename_session("nothing", "x"));
    ASSERT_TRUE(store.rename_session(id, "  我的标题  "));
    const auto record = *store.get_session(id);
    EXPECT_EQ(record["custom_title"], "  我的标题  ");
    EXPECT_EQ(record["auto_title"], "");
    EXPECT_EQ(keys_of(record).back(), "custom_title");
    EXPECT_EQ(reload_all(store)[0]["custom_title"], "  我的标题  ");
}

TEST_F(SessionManagerTest, ListIsNewestFirstAndHandsOutCopies) {
    SessionManager store(dir());
    const std::string first = store.create_session("第一个", "/p")["id"];
    const std::string second = store.create_session("第二个", "/p")["id"];
    auto all = store.get_all_sessions();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["id"], second);
    EXPECT_EQ(all[1]["id"], first);

    all[0]["summary"] = "changed";
    auto single = *store.get_session(first);
    single["status"] = "changed";
    EXPECT_EQ((*store.get_session(second))["summary"], "第二个");
    EXPECT_EQ((*store.get_session(first))["status"], "waiting");
}

TEST_F(SessionManagerTest, FileAlwaysHoldsTheWholeListOldestFirst) {
    SessionManager store(dir());
    const auto file_matches_list = [&] {
        ordered_json oldest_first = ordered_json::array();
        for (const auto& record : store.get_all_sessions()) oldest_first.insert(oldest_first.begin(), record);
        return saved_text(store) == dump_pretty(oldest_first);
    };
    const std::string a = store.create_session("第一个", "/p")["id"];
    EXPECT_TRUE(file_matches_list());
    const std::string b = store.create_session("我是GitHub Copilot", "/p")["id"];
    store.complete_session("做一个登录页面吧\n第二行", {{"AAAA", "image/png", "a"}});
    EXPECT_TRUE(file_matches_list());
    const std::string c = store.create_session("第三个", "/p")["id"];
    store.rename_session(b, "名字");
    EXPECT_TRUE(file_matches_list());
    store.delete_session(a);
    EXPECT_TRUE(file_matches_list());
    store.switch_to_session(b);
    store.update_current_session("继续");
    store.timeout_session();
    EXPECT_TRUE(file_matches_list());
    store.delete_session(c);
    store.delete_session(b);
    EXPECT_EQ(saved_text(store), "[]");
}

TEST_F(SessionManagerTest, InvalidUtf8InTextIsStoredRepaired) {
    SessionManager store(dir());
    const std::string id = store.create_session("报告\xff\xfe", "/p\xc0")["id"];
    store.complete_session("回复\xed\xa0\x80", {});
    const auto record = *store.get_session(id);
    EXPECT_EQ(record["summary"], "报告\uFFFD\uFFFD");
    EXPECT_EQ(record["feedback"], "回复\uFFFD\uFFFD\uFFFD");
    EXPECT_NO_THROW(ordered_json::parse(saved_text(store)));
}

TEST_F(SessionManagerTest, UnreadableFileIsReportedKeptAndMovedAsideBeforeTheFirstSave) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "[{\"id\": \"12345678\", "},
        {"not an array", "{\"id\": \"12345678\"}"},
        {"array of non-objects", "[1, 2]"},
        {"invalid UTF-8", "[{\"id\": \"\xff\"}]"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        testing::reset_to_single_file(file(), content);
        ::testing::internal::CaptureStderr();
        SessionManager store(dir());
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(diagnostics, StartsWith("[store] "));
        EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1);
        EXPECT_EQ(store.get_all_sessions(), ordered_json::array());
        EXPECT_EQ(saved_text(store), content) << "untouched until the next change";

        store.create_session(REPORT, "/p");
        EXPECT_EQ(ordered_json::parse(saved_text(store)).size(), 1u);
        const auto kept = testing::files_starting_with(dir(), "sessions.json.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_text(kept[0]), content);
    }
}

TEST_F(SessionManagerTest, RecordsWithoutIdOrStatusAreKeptAndNeverMatched) {
    std::filesystem::create_directories(dir());
    write_text(file(), R"([{"summary": "旧"}, {"id": 7, "status": 3}, {"id": "abcdef01", "status": "waiting"}])");
    SessionManager store(dir());
    EXPECT_EQ(store.get_all_sessions().size(), 3u);
    EXPECT_FALSE(store.switch_to_session("7"));
    EXPECT_EQ((*store.get_session("abcdef01"))["status"], "interrupted");
    ASSERT_TRUE(store.switch_to_session("abcdef01"));
    store.complete_session("好", {});
    EXPECT_EQ(reload_all(store)[0]["messages"].size(), 1u) << "messages created when missing";
}

TEST_F(SessionManagerTest, SaveFailsLoudlyWhenTheStorageDirectoryCannotBeCreated) {
    write_text(temp_ / "blocker", "a file where the directory should be");
    SessionManager store(temp_ / "blocker" / "store");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(store.create_session(REPORT, "/p"));
    EXPECT_FALSE(store.flush()) << "the caller learns that the change is not saved";
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), StartsWith("[store] cannot save "));
    EXPECT_EQ(store.get_all_sessions().size(), 1u) << "the in-memory change stays";
}

}  // namespace
}  // namespace zelk
