// Finding a text in conversations: letters compared without regard to case by Unicode case
// folding, the text taken literally, and only the strings a person wrote or read searched,
// whatever escapes the file's JSON uses.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/caseless_finder.h"
#include "store/record_search.h"
#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::TempDir;
using testing::write_text;

TEST(CaselessFinderTest, FoldsCaseAcrossScriptsAndTakesTheTextLiterally) {
    const struct {
        const char* needle;
        const char* haystack;
        bool found;
    } cases[] = {
        {"PARSER", "the parser fails", true},
        {"parser", "The PARSER fails", true},
        {"école", "ÉCOLE NORMALE", true},
        {"Ärger", "kein ärger", true},
        {"ΟΔΟΣ", "μια οδος εδω", true},
        {"οδος", "ΟΔΟΣ", true},
        {"ς", "Σ", true},
        {"k", "5 \u212A", true},  // the Kelvin sign folds to k
        {"配置", "修复配置文件", true},
        {"配置 文件", "配置文件", false},
        {"ecole", "école", false},  // accents are letters of their own
        {"a.c", "abc", false},
        {"a.c", "xa.cx", true},
        {"(x]", "f(x]", true},
        {"\\d+", "\\d+ 12", true},
        {"😀", "smile 😀", true},
        {"straße", "STRASSE", false},  // simple folding: one character is never two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " in " + c.haystack);
        EXPECT_EQ(CaselessFinder(c.needle).found_in(c.haystack), c.found);
    }
}

TEST(CaselessFinderTest, RefusesNothingAndBytesThatAreNotUtf8) {
    EXPECT_THROW(CaselessFinder(""), std::invalid_argument);
    EXPECT_THROW(CaselessFinder("ab\xff"), std::invalid_argument);
    EXPECT_THROW(CaselessFinder("\xe4\xb8"), std::invalid_argument);
}

TEST(RecordSearchTest, SearchesTitlesReportReplyAndMessagesOnly) {
    const std::string record = R"({
    "id": "needle01",
    "timestamp": "2025-03-07T09:05:00",
    "project_directory": "/home/folder-word",
    "summary": "Summary-Word and \"quoted\" text",
    "auto_title": "Auto-Word",
    "custom_title": "Custom-Word",
    "title_source": "source-word",
    "messages": [
      {"role": "ai", "text": "first-word\nsecond line", "timestamp": "t"},
      {"role": "user", "text": "C:\\Users\\Ada and \u00c9COLE \ud83d\ude00", "image_count": 0},
      {"role": "user", "text": 42, "note": "note-word"},
      "loose-word"
    ],
    "feedback": "Feedback-Word",
    "images_meta": [{"name": "image-word.png"}],
    "status": "completed"
  })";
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"summary-word", true}, {"AUTO-WORD", true}, {"custom-word", true}, {"feedback-word", true},
        {"First-Word", true}, {"second line", true}, {"\"quoted\"", true}, {"word\nsecond", true},
        {"C:\\users\\ada", true}, {"école", true}, {"😀", true}, {"\\Users", true},
        // Not what a person wrote or read: ids, times, folders, member names and other members.
        {"needle01", false}, {"2025-03", false}, {"folder-word", false}, {"project_directory", false},
        {"role", false}, {"source-word", false}, {"note-word", false}, {"loose-word", false},
        {"image-word", false}, {"completed", false}, {"42", false}, {"\\u00c9", false}, {"\\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CaselessFinder finder(c.text);
        RecordSearch search(finder);
        EXPECT_EQ(search.mentions(record), c.found);
    }
}

TEST(RecordSearchTest, ARecordThatIsNoObjectMentionsNothing) {
    const CaselessFinder finder("word");
    RecordSearch search(finder);
    for (const char* record : {R"(["word"])", R"("word")", R"({"summary": "word")", R"({"summary": "wo\qrd word"})", "{}"}) {
        SCOPED_TRACE(record);
        EXPECT_FALSE(search.mentions(record));
    }
    EXPECT_TRUE(search.mentions(R"({"summary": "a word"})"));  // the same search goes on working
}

class SessionSearchTest : public ::testing::Test {
protected:
    ordered_json search(const std::string& text, std::size_t offset = 0, std::size_t limit = 100) {
        const CaselessFinder finder(text);
        return ordered_json::parse(store_.search_json(finder, offset, limit));
    }
    static std::vector<std::string> ids(const ordered_json& body) {
        std::vector<std::string> out;
        for (const auto& entry : body.at("sessions")) out.push_back(entry.at("id"));
        return out;
    }

    TempDir temp_;
    SessionManager store_{temp_.path() / "store"};
};

TEST_F(SessionSearchTest, PagesTheMatchesNewestFirstInTheListingsShape) {
    std::vector<std::string> matching;  // newest first
    for (int i = 0; i < 30; ++i) {
        const std::string id = store_.create_session(i % 3 == 0 ? "Fix the Loader " + std::to_string(i) : "other", "/p")["id"];
        store_.complete_session("ok", {});
        if (i % 3 == 0) matching.insert(matching.begin(), id);
    }
    ASSERT_TRUE(store_.flush());
    const ordered_json first = search("LOADER", 0, 4);
    EXPECT_EQ(first["total"], 10);
    EXPECT_EQ(first["offset"], 0);
    EXPECT_EQ(ids(first), std::vector<std::string>(matching.begin(), matching.begin() + 4));
    EXPECT_EQ(ids(search("loader", 8, 4)), std::vector<std::string>(matching.begin() + 8, matching.end()));
    EXPECT_EQ(ids(search("loader", 10, 4)), std::vector<std::string>{});
    EXPECT_EQ(ids(search("loader", SIZE_MAX, 4)), std::vector<std::string>{});
    // The entries are those of the light listing (29 and 28 are newer than 27).
    const ordered_json listing = ordered_json::parse(store_.session_list_json(2, 1));
    EXPECT_EQ(search("loader 27", 0, 1)["sessions"][0], listing["sessions"][0]);
    EXPECT_EQ(search("nowhere")["total"], 0);
}

TEST_F(SessionSearchTest, FindsAChangeBeforeItIsSavedAndAfterTheStoreIsReadAgain) {
    const std::string id = store_.create_session("report", "/p")["id"];
    store_.complete_session("fine", {});
    ASSERT_TRUE(store_.flush());
    ASSERT_TRUE(store_.rename_session(id, "Ünïcode Title"));
    EXPECT_EQ(ids(search("ÜNÏCODE")), std::vector<std::string>{id});  // changed in memory
    ASSERT_TRUE(store_.flush());
    EXPECT_EQ(ids(search("ünïcode title")), std::vector<std::string>{id});
    SessionManager again(temp_.path() / "store");
    const CaselessFinder finder("UNÏCODE");
    EXPECT_EQ(ordered_json::parse(again.search_json(finder, 0, 10))["total"], 0);  // Ü is not U
    const CaselessFinder fine("FINE");
    EXPECT_EQ(ordered_json::parse(again.search_json(fine, 0, 10))["total"], 1);
}

// The search reads the records' texts without the store's lock while the writer replaces
// them (run under the thread sanitizer with the concurrency label).
TEST_F(SessionSearchTest, SearchesWhileTheStoreChangesAndSaves) {
    std::atomic<bool> done{false};
    std::thread changes([&] {
        std::vector<std::string> ids;
        for (int i = 0; i < 120; ++i) {
            store_.force_new_conversation();
            ids.push_back(store_.create_session(i % 2 ? "Needle " + std::to_string(i) : "other", "/p")["id"]);
            store_.complete_session("reply", {});
            if (i % 10 == 9) store_.flush();
            if (i % 7 == 6) store_.delete_session(ids[static_cast<std::size_t>(i) / 2]);
            if (i % 5 == 4) store_.rename_session(ids.back(), "renamed needle");
        }
        done = true;
    });
    int searches = 0;
    while (!done || searches == 0) {
        const ordered_json body = search("NEEDLE", 0, 500);
        ASSERT_EQ(body["sessions"].size(), body["total"].get<std::size_t>());
        for (const auto& entry : body["sessions"]) {
            const std::string shown = entry.value("custom_title", entry["summary"].get<std::string>());
            EXPECT_NE(shown.find("eedle"), std::string::npos) << entry.dump();
        }
        ++searches;
    }
    changes.join();
    ASSERT_TRUE(store_.flush());
    std::size_t expected = 0;
    for (const auto& record : store_.get_all_sessions()) {
        expected += record["summary"].get<std::string>().starts_with("Needle") || record.contains("custom_title");
    }
    EXPECT_EQ(search("needle", 0, 500)["total"], expected);
}

TEST_F(SessionSearchTest, ReadsAFileWrittenWithEscapesElsewhere) {
    TempDir temp;
    std::filesystem::create_directories(temp.path() / "store");
    write_text(temp.path() / "store" / "sessions.json",
               R"([{"id":"a","summary":"caf\u00e9 \u914d\u7f6e","status":"completed","messages":[]},)"
               R"({"id":"b","summary":"plain","status":"completed","messages":[{"role":"user","text":"say \"hi\""}]}])");
    SessionManager store(temp.path() / "store");
    for (const auto& [text, total] : std::vector<std::pair<std::string, int>>{{"CAFÉ", 1}, {"配置", 1}, {"say \"HI\"", 1}, {"u00e9", 0}}) {
        SCOPED_TRACE(text);
        const CaselessFinder finder(text);
        EXPECT_EQ(ordered_json::parse(store.search_json(finder, 0, 10))["total"], total);
    }
}

}  // namespace
}  // namespace zelk
