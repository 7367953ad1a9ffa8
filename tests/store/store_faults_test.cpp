// The stores under load, under a crash, with hostile files and with a disk that refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "store/session_manager.h"
#include "store/settings_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::size_t line_count(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Opens the store of `file_name` on `dir`, checks that it started empty, and makes one change.
void start_empty_and_change(const std::string& file_name, const std::filesystem::path& dir) {
    if (file_name == "sessions.json") {
        SessionManager store(dir);
        EXPECT_EQ(store.get_all_sessions(), ordered_json::array());
        store.create_session("报告", "/p");
        EXPECT_TRUE(store.flush());
    } else {
        SettingsManager store(dir);
        EXPECT_EQ(store.get_all(), DEFAULT_SETTINGS());
        EXPECT_TRUE(store.update({{"theme", "light"}}));
    }
}

TEST(StoredFileFaults, HostileFileIsReportedOnceKeptAndMovedAsideNeverRewrittenOrCrashing) {
    struct Case {
        const char* name;
        std::string file_name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"settings member nested 100000 deep", "settings.json", "{\"theme\": " + nested_arrays(100000) + "}"},
        {"record member nested 10000 deep", "sessions.json",
         "[{\"id\": \"12345678\", \"status\": \"completed\", \"x\": " + nested_arrays(10000) + "}]"},
        {"record nested just past the limit", "sessions.json", "[{\"id\": \"12345678\", \"x\": " + nested_arrays(128) + "}]"},
        {"settings number beyond the double range", "settings.json", "{\"session_timeout_minutes\": 1e400}"},
        {"record number beyond the double range", "sessions.json", "[{\"id\": \"12345678\", \"image_count\": -1e999}]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const auto dir = temp / "store";
        const auto file = dir / c.file_name;
        testing::reset_to_single_file(file, c.content);

        ::testing::internal::CaptureStderr();
        start_empty_and_change(c.file_name, dir);
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(diagnostics, StartsWith("[store] "));
        EXPECT_EQ(line_count(diagnostics), 1u) << diagnostics;

        const auto kept = testing::files_starting_with(dir, c.file_name + ".unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_text(kept[0]), c.content) << "moved aside untouched";
        EXPECT_LT(std::filesystem::file_size(file), 4096u) << "the new file holds only the change";
    }
}

TEST(StoredFileFaults, RecordsNestedUpToTheLimitAreKept) {
    TempDir temp;
    const auto dir = temp / "store";
    // The array of records and the record itself take two of the levels.
    const std::string content = "[{\"id\": \"12345678\", \"x\": " + nested_arrays(126) + "}]";
    testing::reset_to_single_file(dir / "sessions.json", content);
    SessionManager store(dir);
    ASSERT_EQ(store.get_all_sessions().size(), 1u);
    EXPECT_EQ(store.get_all_sessions()[0]["x"], ordered_json::parse(nested_arrays(126)));
}

// Ways for the disk to refuse a store's saves, and how to lift them.
struct Refusal {
    const char* name;
    std::function<void(const std::filesystem::path& dir, const std::string& file_name)> apply;
    std::function<void(const std::filesystem::path& dir, const std::string& file_name)> lift;
};

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> all = {
        {"storage directory is a file",
         [](const auto& dir, const auto&) {
             if (std::filesystem::exists(dir)) std::filesystem::rename(dir, dir.string() + ".away");
             write_text(dir, "not a directory");
         },
         [](const auto& dir, const auto&) {
             std::filesystem::remove(dir);
             if (std::filesystem::exists(dir.string() + ".away")) std::filesystem::rename(dir.string() + ".away", dir);
         }},
        {"lock file cannot be opened",
         [](const auto& dir, const auto& file_name) {
             std::filesystem::remove(dir / (file_name + ".lock"));
             std::filesystem::create_directories(dir / (file_name + ".lock"));
         },
         [](const auto& dir, const auto& file_name) { std::filesystem::remove(dir / (file_name + ".lock")); }},
    };
    return all;
}

TEST(FailingSaves, ReplyRoundKeepsOneRecordPerReplyReportsTheFailureOnceAndIsWrittenLater) {
    for (const auto& refusal : refusals()) {
        SCOPED_TRACE(refusal.name);
        TempDir temp;
        const auto dir = temp / "store";
        SessionManager store(dir);
        refusal.apply(dir, "sessions.json");

        ::testing::internal::CaptureStderr();
        for (int round = 0; round < 3; ++round) {
            // What the intake does with a reply to a call in standby.
            ASSERT_NO_THROW(store.create_session("报告 " + std::to_string(round), "/p"));
            ASSERT_NO_THROW(store.complete_session("回复 " + std::to_string(round), {}));
            EXPECT_FALSE(store.flush()) << round;
        }
        const std::string diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(diagnostics, StartsWith("[store] cannot save "));
        EXPECT_EQ(line_count(diagnostics), 1u) << "one report for the run of failures: " << diagnostics;

        const ordered_json all = store.get_all_sessions();
        ASSERT_EQ(all.size(), 3u) << "one record per reply, no phantom";
        for (const auto& record : all) {
            EXPECT_EQ(record["status"], "completed");
            EXPECT_EQ(record["messages"].back()["role"], "user");
        }

        refusal.lift(dir, "sessions.json");
        ::testing::internal::CaptureStderr();
        store.timeout_session();
        EXPECT_TRUE(store.flush());
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("saved again"));
        EXPECT_EQ(SessionManager(dir).get_all_sessions().size(), 3u) << "nothing lost while the disk refused";
    }
}

TEST(FailingSaves, EveryChangingOperationTellsItsCallerThroughFlush) {
    const std::vector<std::pair<const char*, std::function<void(SessionManager&, const std::string& id)>>> operations = {
        {"rename", [](auto& store, const auto& id) { EXPECT_TRUE(store.rename_session(id, "新名字")); }},
        {"switch", [](auto& store, const auto& id) { EXPECT_TRUE(store.switch_to_session(id)); }},
        {"delete", [](auto& store, const auto& id) { EXPECT_TRUE(store.delete_session(id)); }},
        {"clear", [](auto& store, const auto&) { store.clear_sessions(); }},
        {"report", [](auto& store, const auto&) { store.update_current_session("新报告"); }},
        {"time-out", [](auto& store, const auto&) { store.timeout_session(); }},
    };
    for (const auto& refusal : refusals()) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(refusal.name) + " / " + name);
            TempDir temp;
            const auto dir = temp / "store";
            SessionManager store(dir);
            const std::string id = store.create_session("报告", "/p")["id"];
            store.complete_session("好", {});
            ASSERT_TRUE(store.flush());
            const std::string before = read_text(dir / "sessions.json");

            refusal.apply(dir, "sessions.json");
            ::testing::internal::CaptureStderr();
            operation(store, id);
            EXPECT_FALSE(store.flush());
            EXPECT_FALSE(store.flush()) << "tried again, still refused";
            EXPECT_EQ(line_count(::testing::internal::GetCapturedStderr()), 1u);
            refusal.lift(dir, "sessions.json");
            if (std::filesystem::exists(dir / "sessions.json")) {
                EXPECT_EQ(read_text(dir / "sessions.json"), before) << "the old file stays";
            }

            const ordered_json in_memory = store.get_all_sessions();
            ::testing::internal::CaptureStderr();
            EXPECT_TRUE(store.flush()) << "a flush writes what a failed save left";
            EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("saved again"));
            EXPECT_EQ(SessionManager(dir).get_all_sessions().size(), in_memory.size());
        }
    }
}

TEST(FailingSaves, SettingsChangesAnswerFalseStayInForceAndAreWrittenLater) {
    const std::vector<std::pair<const char*, std::function<bool(SettingsManager&)>>> operations = {
        {"update", [](auto& store) { return store.update({{"theme", "light"}}); }},
        {"reset", [](auto& store) { return store.reset(); }},
    };
    for (const auto& refusal : refusals()) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(refusal.name) + " / " + name);
            TempDir temp;
            const auto dir = temp / "store";
            SettingsManager store(dir);
            ASSERT_TRUE(store.update({{"font_size", 18}}));
            refusal.apply(dir, "settings.json");

            ::testing::internal::CaptureStderr();
            bool saved = true;
            EXPECT_NO_THROW(saved = operation(store));
            EXPECT_FALSE(saved);
            EXPECT_FALSE(store.update({{"language", "en"}}));
            const std::string diagnostics = ::testing::internal::GetCapturedStderr();
            EXPECT_THAT(diagnostics, StartsWith("[store] cannot save "));
            EXPECT_EQ(line_count(diagnostics), 1u) << diagnostics;
            EXPECT_EQ(store.get("language", ""), "en") << "in force in memory";

            refusal.lift(dir, "settings.json");
            ::testing::internal::CaptureStderr();
            EXPECT_TRUE(store.update({{"max_images", 7}}));
            EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("saved again"));
            EXPECT_TRUE(testing::files_starting_with(dir, "settings.json.unreadable-").empty())
                << "a file out of reach for a while is no unusable file";
            EXPECT_EQ(SettingsManager(dir).get_all(), store.get_all()) << "the next save writes every change";
        }
    }
}

TEST(StoredSettings, MembersOfTheFilePassThePagesTests) {
    struct Case {
        const char* key;
        std::string in_file;
        ordered_json stored;
    };
    const std::vector<Case> cases = {
        {"session_timeout_minutes", "1e12", 1440},
        {"session_timeout_minutes", "-5", 1},
        {"session_timeout_minutes", "\"30\"", 30},
        {"session_timeout_minutes", "18446744073709551615", 1440},
        {"font_size", "99", 20},
        {"font_size", "12.9", 12},
        {"theme", "\"black\"", "dark"},
        {"auto_open_browser", "1", true},
        {"auto_open_browser", "false", false},
        {"max_session_history", "0", 0},  // the default passes although below the page's bound
        {"max_session_history", "5", 10},
        {"auto_submit_prompt_id", "3.7", 3},
        {"bg_color", "\"123456789012345678901\"", "#1e1e2e"},
        {"prompt_templates", R"([{"name": "a"}, {"name": "b", "text": "c"}])", ordered_json::parse(R"([{"name": "b", "text": "c"}])")},
        {"auto_submit_message", "\"" + std::string(300, 'x') + "\"", std::string(200, 'x')},
        {"extra_key", R"({"kept": [1]})", ordered_json::parse(R"({"kept": [1]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.in_file.substr(0, 40));
        TempDir temp;
        const auto dir = temp / "store";
        testing::reset_to_single_file(dir / "settings.json", std::string("{\"") + c.key + "\": " + c.in_file + "}");
        SettingsManager store(dir);
        EXPECT_EQ(store.get(c.key, nullptr), c.stored);
        EXPECT_EQ(store.get_all().size(), DEFAULT_SETTINGS().size() + (DEFAULT_SETTINGS().contains(c.key) ? 0 : 1));
    }
}

TEST(SessionStoreConcurrency, SimultaneousCompletionsRenamesAndDeletionsAreAllKept) {
    TempDir temp;
    const auto dir = temp / "store";
    SessionManager store(dir);
    std::vector<std::string> ids;
    for (int i = 0; i < 60; ++i) {
        ids.push_back(store.create_session("报告 " + std::to_string(i), "/p")["id"]);
        store.complete_session("好", {});  // nothing stays waiting, so a reload changes no status
    }
    const std::string target = ids.back();
    ASSERT_TRUE(store.switch_to_session(target));
    store.complete_session("开始", {});

    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) store.complete_session("回复 " + std::to_string(t) + "-" + std::to_string(i), {});
        });
        threads.emplace_back([&, t] {  // renames ids 0..19 (t = 0) and 20..39 (t = 1), several times each
            for (int round = 0; round < 3; ++round) {
                for (int i = 20 * t; i < 20 * t + 20; ++i) {
                    store.rename_session(ids[i], "标题 " + std::to_string(i) + " #" + std::to_string(round));
                }
            }
        });
        threads.emplace_back([&, t] {  // deletes ids 40..48 (t = 0) and 49..57 (t = 1)
            for (int i = 40 + 9 * t; i < 49 + 9 * t; ++i) EXPECT_TRUE(store.delete_session(ids[i]));
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i) EXPECT_GE(store.get_all_sessions().size(), 42u);
    });
    for (auto& thread : threads) thread.join();

    const ordered_json in_memory = store.get_all_sessions();
    store.flush();
    const ordered_json reloaded = SessionManager(dir).get_all_sessions();
    EXPECT_EQ(reloaded, in_memory) << "every change reached the file";
    ASSERT_EQ(reloaded.size(), 42u);

    std::set<std::string> remaining;
    for (const auto& record : reloaded) remaining.insert(record["id"]);
    for (int i = 40; i < 58; ++i) EXPECT_FALSE(remaining.count(ids[i])) << i;
    for (int i = 0; i < 40; ++i) {
        const auto record = SessionManager(dir).get_session(ids[i]);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["custom_title"], "标题 " + std::to_string(i) + " #2");
    }
    std::set<std::string> replies;
    const ordered_json completed = *store.get_session(target);
    for (const auto& message : completed["messages"]) {
        if (message["role"] == "user") replies.insert(message["text"].get<std::string>());
    }
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(replies.count("回复 " + std::to_string(t) + "-" + std::to_string(i)));
    }
    EXPECT_EQ(replies.size(), 2u * kRounds + 2);  // plus "好" and "开始"
}

}  // namespace
}  // namespace zelk
