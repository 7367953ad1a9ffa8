// Changed records are serialised straight into the store's file: what reaches the disk, and
// what the store reads back and lists afterwards, is what the whole serialisation wrote.
#include <gtest/gtest.h>

#include "base/json_file.h"
#include "base/mapped_file.h"
#include "store/record_index.h"
#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::read_text;
using testing::TempDir;

// Texts that need every kind of care: escapes, control characters, CJK, emoji, invalid UTF-8.
const char* const AWKWARD_TEXTS[] = {
    "",
    "plain",
    "quote \" backslash \\ slash / tab \t newline \n return \r feed \f back \b",
    "controls \x01\x1f and delete \x7f",
    "中文字符 and 日本語 and 한국어",
    "emoji 😀👍🏽 and a flag 🇯🇵",
    "invalid \xff\xfe here, a cut sequence \xe4\xb8 and an overlong \xc0\xaf",
    "\n\n\n",
};

std::vector<ordered_json> awkward_records() {
    std::vector<ordered_json> records;
    for (const char* text : AWKWARD_TEXTS) {
        ordered_json record = {{"id", "abc"},
                               {"summary", text},
                               {"messages", ordered_json::array({{{"role", "ai"}, {"text", text}}})},
                               {"feedback", text},
                               {text, 12.5},
                               {"empty", ordered_json::object()},
                               {"none", ordered_json::array()},
                               {"nested", {{"a", {1, -2, 3.25, true, nullptr}}, {"b", {{"c", text}}}}}};
        records.push_back(std::move(record));
    }
    records.push_back(ordered_json::object());
    records.push_back({{"only", ordered_json::array({ordered_json::array(), ordered_json::object()})}});
    return records;
}

TEST(StreamedRecord, FileHoldsWhatTheWholeSerialisationWrites) {
    TempDir temp;
    const auto path = temp / "records.json";
    for (const ordered_json& record : awkward_records()) {
        SCOPED_TRACE(record.dump(-1, ' ', true, ordered_json::error_handler_t::replace));
        std::vector<FilePiece> pieces = {
            {"[\n  ", {}},
            {{}, [&](nlohmann::detail::output_adapter_protocol<char>& out) { write_record_text(record, out); }},
            {"\n]", {}},
        };
        ASSERT_TRUE(write_file_atomically(path, std::span(pieces), {}));
        const std::string expected = dump_pretty(ordered_json::array({record}));
        EXPECT_EQ(read_text(path), expected);
        EXPECT_EQ(pieces[1].written, expected.size() - 6);
        EXPECT_EQ(record_text(record), expected.substr(4, expected.size() - 6));
    }
}

TEST(StreamedRecord, StoreWritesReadsBackAndListsAwkwardRepliesWhole) {
    TempDir temp;
    const auto dir = temp / "store";
    std::string long_text;
    for (int i = 0; i < 2000; ++i) long_text += AWKWARD_TEXTS[i % std::size(AWKWARD_TEXTS)];
    ordered_json before;
    {
        SessionManager store(dir);
        store.create_session("first " + long_text, "/p");
        store.complete_session(long_text, {});
        ASSERT_TRUE(store.flush());
        // A second record changed beside one that now lies in the file: both kinds of piece.
        const std::string second = store.create_session_id(long_text + " second", "/p\xff");
        store.complete_session("短 \"回复\" 😀\n", {});
        ASSERT_TRUE(store.rename_session(second, "名 \xfe"));
        ASSERT_TRUE(store.flush());
        before = store.get_all_sessions();
        ordered_json oldest_first = ordered_json::array();
        for (auto it = before.rbegin(); it != before.rend(); ++it) oldest_first.push_back(*it);
        EXPECT_EQ(read_text(dir / "sessions.json"), dump_pretty(oldest_first));
        // Served from the texts now in the file, which must lie where they were written.
        EXPECT_EQ(store.sessions_json(), dump_line(before));
        ASSERT_TRUE(store.flush());
    }
    SessionManager again(dir);
    EXPECT_EQ(again.get_all_sessions(), before);
    EXPECT_EQ(again.sessions_json(), dump_line(before));
}

TEST(StreamedRecord, ChangesMadeWhileTheRecordIsWrittenReachTheNextSave) {
    // Large enough that the writer is still serialising the record when the next change comes.
    TempDir temp;
    const auto dir = temp / "store";
    SessionManager store(dir);
    store.create_session("报告", "/p");
    for (int round = 0; round < 12; ++round) {
        const std::string text = std::to_string(round) + " " + std::string(1 << 20, static_cast<char>('a' + round));
        store.update_current_session("报告 " + text);
        store.complete_session(text + " 回复", {});
    }
    ASSERT_TRUE(store.flush());
    const ordered_json current = store.get_all_sessions();
    ordered_json oldest_first = ordered_json::array();
    for (auto it = current.rbegin(); it != current.rend(); ++it) oldest_first.push_back(*it);
    EXPECT_EQ(read_text(dir / "sessions.json"), dump_pretty(oldest_first));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["messages"].size(), 25u);
    EXPECT_EQ(current[0]["feedback"].get<std::string>().substr(0, 3), "11 ");
}

}  // namespace
}  // namespace zelk
