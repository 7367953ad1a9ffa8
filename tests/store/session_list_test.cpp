// The light conversation listing: what each entry keeps of a stored record, in which order,
// and how records that are not what the store writes are given.
#include <gtest/gtest.h>

#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::TempDir;
using testing::write_text;

// 200 characters whose last lies outside the Basic Multilingual Plane, then one more:
// the cut keeps the whole 200th character.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}
const std::string LONG_TEXT_CUT = std::string(150, 'a') + repeated("中", 49) + "😀";
const std::string LONG_TEXT = LONG_TEXT_CUT + "尾";

ordered_json listing(const std::string& file_text, std::size_t offset = 0, std::size_t limit = 100) {
    TempDir temp;
    std::filesystem::create_directories(temp.path() / "store");
    write_text(temp.path() / "store" / "sessions.json", file_text);
    SessionManager store(temp.path() / "store");
    return ordered_json::parse(store.session_list_json(offset, limit));
}

TEST(SessionListTest, EntriesKeepTheirMembersInOrderAndCutLongTexts) {
    const ordered_json record = {
        {"id", "0000000a"}, {"timestamp", "2025-03-07T09:05:00"}, {"completed_at", "2025-03-07T09:06:00"},
        {"status", "completed"}, {"project_directory", "/p"}, {"summary", LONG_TEXT}, {"auto_title", "自动"},
        {"title_source", "ai"},
        {"messages", {{{"role", "ai"}, {"text", "报告"}}, {{"role", "user"}, {"text", LONG_TEXT}},
                      {{"role", "user"}, {"text", "second"}}}},
        {"custom_title", "我的标题"}};
    const ordered_json entry = listing(ordered_json::array({record}).dump())["sessions"][0];
    const ordered_json expected = {
        {"id", "0000000a"}, {"timestamp", "2025-03-07T09:05:00"}, {"completed_at", "2025-03-07T09:06:00"},
        {"status", "completed"}, {"auto_title", "自动"}, {"custom_title", "我的标题"}, {"message_count", 3},
        {"first_user_text", LONG_TEXT_CUT}, {"summary", LONG_TEXT_CUT}};
    EXPECT_EQ(entry.dump(), expected.dump());
}

TEST(SessionListTest, MissingOrMistypedMembersTakeTheirFallbacks) {
    const struct {
        const char* record;
        const char* entry;
    } cases[] = {
        {R"({})",
         R"({"id":"","timestamp":"","completed_at":null,"status":"","auto_title":"","message_count":0,"first_user_text":"","summary":""})"},
        {R"({"id":7,"timestamp":null,"completed_at":5,"status":[],"auto_title":{},"custom_title":null,"messages":"x","summary":3})",
         R"({"id":"","timestamp":"","completed_at":null,"status":"","auto_title":"","message_count":0,"first_user_text":"","summary":""})"},
        // Only a message whose role is "user" counts; a user message without text gives "".
        {R"({"id":"b","custom_title":"","messages":[1,{"role":"ai","text":"r"},{"role":"user"},{"role":"user","text":"later"}]})",
         R"({"id":"b","timestamp":"","completed_at":null,"status":"","auto_title":"","custom_title":"","message_count":4,"first_user_text":"","summary":""})"},
        {R"({"id":"c","messages":[{"role":"ai","text":"r"}]})",
         R"({"id":"c","timestamp":"","completed_at":null,"status":"","auto_title":"","message_count":1,"first_user_text":"","summary":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(listing(std::string("[") + c.record + "]")["sessions"][0].dump(), c.entry);
    }
}

TEST(SessionListTest, PagesFollowTheNewestFirstOrder) {
    ordered_json records = ordered_json::array();
    for (int i = 0; i < 5; ++i) records.push_back({{"id", "id" + std::to_string(i)}, {"status", "completed"}});
    const std::string file = records.dump();
    const auto ids = [](const ordered_json& body) {
        std::vector<std::string> out;
        for (const auto& entry : body["sessions"]) out.push_back(entry["id"]);
        return out;
    };
    const struct {
        std::size_t offset, limit;
        std::vector<std::string> ids;
    } cases[] = {
        {0, 100, {"id4", "id3", "id2", "id1", "id0"}},
        {0, 2, {"id4", "id3"}},
        {3, 2, {"id1", "id0"}},
        {4, 10, {"id0"}},
        {5, 10, {}},
        {SIZE_MAX, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "/" + std::to_string(c.limit));
        const ordered_json body = listing(file, c.offset, c.limit);
        EXPECT_EQ(body["total"], 5);
        EXPECT_EQ(body["offset"], c.offset);
        EXPECT_EQ(ids(body), c.ids);
    }
}

}  // namespace
}  // namespace zelk
