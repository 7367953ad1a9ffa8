// The store's index of a long history: the light listing against the full records, and
// saves and GET /api/sessions built from the file's texts against a full serialisation.
#include <gtest/gtest.h>

#include <future>

#include "base/json_file.h"
#include "base/utf8.h"
#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// A history with records of every odd shape the file may hold, in the store's layout.
ordered_json odd_history(std::size_t count) {
    const std::string long_summary = [] {
        std::string text;
        for (int i = 0; i < 90; ++i) text += "长摘要😀é";
        return text;
    }();
    ordered_json list = ordered_json::array();
    for (std::size_t n = 0; n < count; ++n) {
        char id[9];
        std::snprintf(id, sizeof id, "%08zx", n);
        ordered_json record = {{"id", id},
                               {"timestamp", "2025-03-07T14:05:09.123456"},
                               {"project_directory", "/p"},
                               {"summary", "报告 " + std::to_string(n)},
                               {"auto_title", "标题"},
                               {"title_source", nullptr},
                               {"messages", ordered_json::array({{{"role", "ai"}, {"text", "a"}, {"timestamp", "t"}},
                                                                 {{"role", "user"}, {"text", "回复" + std::to_string(n)},
                                                                  {"timestamp", "t"}, {"image_count", 0}}})},
                               {"feedback", nullptr},
                               {"image_count", 0},
                               {"images_meta", ordered_json::array({{{"name", "x"}, {"mimeType", ""}, {"size_kb", 12.5}}})},
                               {"status", n % 3 == 0 ? "completed" : "timeout"},
                               {"completed_at", "2025-03-07T14:06:00"}};
        switch (n % 9) {
            case 1: record.erase("auto_title"); record.erase("status"); record.erase("completed_at"); break;
            case 2: record["auto_title"] = 42; record["custom_title"] = "自定"; record["id"] = 7; break;
            case 3: record["messages"] = ordered_json::array({{{"role", "ai"}, {"text", "only the agent"}}}); break;
            case 4: record["summary"] = long_summary; record["messages"][1]["text"] = long_summary; break;
            case 5: record["messages"] = "not a list"; record["custom_title"] = nullptr; record["summary"] = false; break;
            case 6: record["messages"][1]["text"] = 3; record["messages"].insert(record["messages"].begin(), 5); break;
            case 7: record = ordered_json::object(); break;
            case 8: record["status"] = "waiting"; record["timestamp"] = {1, 2}; break;
        }
        list.push_back(std::move(record));
    }
    return list;
}

// The light entry of a record as the listing's rules describe it.
ordered_json expected_entry(const ordered_json& record) {
    auto text = [&](const ordered_json& object, const char* key) {
        const auto found = object.find(key);
        return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    auto cut = [](const std::string& value) { return std::string(utf8::prefix(value, 200)); };
    ordered_json entry = {{"id", text(record, "id")},
                          {"timestamp", text(record, "timestamp")},
                          {"completed_at", record.contains("completed_at") && record["completed_at"].is_string()
                                               ? record["completed_at"]
                                               : ordered_json()},
                          {"status", text(record, "status")},
                          {"auto_title", text(record, "auto_title")}};
    if (record.contains("custom_title") && record["custom_title"].is_string()) entry["custom_title"] = record["custom_title"];
    const bool listed = record.contains("messages") && record["messages"].is_array();
    entry["message_count"] = listed ? record["messages"].size() : 0;
    std::string first_user;
    if (listed) {
        for (const auto& message : record["messages"]) {
            if (message.is_object() && text(message, "role") == "user") {
                first_user = cut(text(message, "text"));
                break;
            }
        }
    }
    entry["first_user_text"] = first_user;
    entry["summary"] = cut(text(record, "summary"));
    return entry;
}

class RecordIndexTest : public ::testing::Test {
protected:
    std::filesystem::path dir() const { return temp_ / "store"; }
    std::filesystem::path file() const { return dir() / "sessions.json"; }
    void write_store(const std::string& text) const {
        std::filesystem::create_directories(dir());
        write_text(file(), text);
    }
    TempDir temp_;
};

TEST_F(RecordIndexTest, LightListingHoldsTheFullRecordsFieldsPageByPage) {
    write_store(dump_pretty(odd_history(40)));
    SessionManager store(dir());
    ASSERT_TRUE(store.switch_to_session("00000000"));  // parsed and changed records list alike
    ASSERT_TRUE(store.rename_session("00000003", "新名"));
    store.complete_session("最后的回复", {});

    const ordered_json all = store.get_all_sessions();
    const struct { std::size_t offset, limit; } pages[] = {{0, 500}, {0, 1}, {7, 10}, {39, 5}, {40, 3}, {1000, 2}};
    for (const auto& page : pages) {
        SCOPED_TRACE(std::to_string(page.offset) + "+" + std::to_string(page.limit));
        const ordered_json listing = ordered_json::parse(store.session_list_json(page.offset, page.limit));
        ordered_json expected = ordered_json::array();
        for (std::size_t i = page.offset; i < all.size() && i - page.offset < page.limit; ++i)
            expected.push_back(expected_entry(all[i]));
        EXPECT_EQ(listing, (ordered_json{{"total", 40}, {"offset", page.offset}, {"sessions", expected}}));
    }
}

TEST_F(RecordIndexTest, SavesAndTheWholeListAreByteForByteTheFullSerialisation) {
    // As this store writes it, and as another program might: compact, with other spacing.
    const ordered_json history = odd_history(2000);
    const std::vector<std::pair<std::string, std::string>> layouts = {
        {"store layout", dump_pretty(history)},
        {"compact", dump_compact(history)},
        {"four spaces", history.dump(4)},
    };
    for (const auto& [name, text] : layouts) {
        SCOPED_TRACE(name);
        write_store(text);
        SessionManager store(dir());
        auto as_saved = [&] {
            const ordered_json newest_first = store.get_all_sessions();
            ordered_json oldest_first = ordered_json::array();
            for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) oldest_first.push_back(*it);
            return dump_pretty(oldest_first);
        };
        EXPECT_EQ(store.sessions_json(), dump_line(store.get_all_sessions()));
        store.flush();
        EXPECT_EQ(read_text(file()), as_saved()) << "waiting records are written as interrupted";

        ASSERT_TRUE(store.rename_session("00000001", "改名"));
        ASSERT_TRUE(store.switch_to_session("00000004"));
        store.complete_session("回复", {});
        ASSERT_TRUE(store.delete_session("00000011"));
        store.flush();
        EXPECT_EQ(read_text(file()), as_saved());
        EXPECT_EQ(store.sessions_json(), dump_line(store.get_all_sessions()));
        EXPECT_EQ(SessionManager(dir()).get_all_sessions(), store.get_all_sessions());
    }
}

TEST_F(RecordIndexTest, DeferredStoreAnswersTheCurrentStateAtOnceAndTheRestOnceLoaded) {
    write_store(dump_pretty(odd_history(30)));
    SessionManager store(dir(), SessionManager::DEFER_LOAD);
    EXPECT_FALSE(store.loaded());
    EXPECT_FALSE(store.current_session_id());
    EXPECT_TRUE(store.should_create_new());
    store.force_new_conversation();
    auto listed = std::async(std::launch::async, [&] { return store.get_all_sessions().size(); });
    auto switched = std::async(std::launch::async, [&] { return store.switch_to_session("00000003"); });
    store.load();
    EXPECT_EQ(listed.get(), 30u) << "a reader waits for the load instead of seeing an empty store";
    EXPECT_TRUE(switched.get());
    EXPECT_EQ(store.current_session_id(), "00000003");
}

}  // namespace
}  // namespace zelk
