// Several processes (or store instances) on one storage directory: nothing is dropped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "store/session_manager.h"
#include "store/settings_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

std::set<std::string> ids_in(const ordered_json& records) {
    std::set<std::string> ids;
    for (const auto& record : records) ids.insert(record["id"].get<std::string>());
    return ids;
}

std::set<std::string> ids_in_file(const std::filesystem::path& dir) {
    return ids_in(ordered_json::parse(read_text(dir / "sessions.json")));
}

// The record as the file holds it (a store opened to read it would mark a waiting one interrupted).
ordered_json record_in_file(const std::filesystem::path& dir, const std::string& id) {
    for (const auto& record : ordered_json::parse(read_text(dir / "sessions.json"))) {
        if (record["id"] == id) return record;
    }
    return nullptr;
}

// A round as the rendezvous and the intake make it: a conversation with a report and a reply.
std::string reply_round(SessionManager& store, const std::string& label) {
    const std::string id = store.create_session("报告 " + label, "/p/" + label)["id"];
    store.complete_session("回复 " + label, {});
    EXPECT_TRUE(store.flush());
    return id;
}

class SharedStorageTest : public ::testing::Test {
protected:
    std::filesystem::path dir() const { return temp_ / "store"; }
    TempDir temp_;
};

TEST_F(SharedStorageTest, TwoStoresWithInterleavedRoundsKeepEveryConversation) {
    SessionManager first(dir());
    SessionManager second(dir());
    std::set<std::string> all;
    for (int round = 0; round < 10; ++round) {
        all.insert(reply_round(first, "A" + std::to_string(round)));
        all.insert(reply_round(second, "B" + std::to_string(round)));
        // A second reply to the same conversation, as the next call of that agent makes it.
        first.update_current_session("继续 A" + std::to_string(round));
        first.complete_session("再回复 A" + std::to_string(round), {});
        ASSERT_TRUE(first.flush());
    }
    EXPECT_EQ(ids_in_file(dir()), all);
    const ordered_json reloaded = SessionManager(dir()).get_all_sessions();
    EXPECT_EQ(ids_in(reloaded), all);
    for (const auto& record : reloaded) {
        const bool from_first = record["summary"].get<std::string>().starts_with("继续 A");
        EXPECT_EQ(record["messages"].size(), from_first ? 4u : 2u) << record["summary"];
    }
    EXPECT_EQ(ids_in(first.get_all_sessions()), all) << "the last store to save took in the other's records";
}

TEST_F(SharedStorageTest, MergeRulesForChangesAndDeletionsOnBothSides) {
    struct Case {
        const char* name;
        // Runs on two stores that both know the completed conversations x and y.
        std::function<void(SessionManager& a, SessionManager& b, const std::string& x, const std::string& y)> act;
        bool x_kept;
        std::string x_title;  // custom_title of x afterwards, when kept
        bool y_kept;
    };
    const std::vector<Case> cases = {
        {"a deletion elsewhere is taken in when the record is unchanged here",
         [](auto& a, auto& b, const auto& x, const auto&) {
             a.delete_session(x);
             ASSERT_TRUE(a.flush());
             b.create_session("其他", "/p");
         },
         false, "", true},
        {"a record changed here survives a deletion elsewhere",
         [](auto& a, auto& b, const auto& x, const auto&) {
             a.delete_session(x);
             ASSERT_TRUE(a.flush());
             b.rename_session(x, "留下");
         },
         true, "留下", true},
        {"a record deleted here stays deleted although changed elsewhere",
         [](auto& a, auto& b, const auto& x, const auto&) {
             a.rename_session(x, "改过");
             ASSERT_TRUE(a.flush());
             b.delete_session(x);
         },
         false, "", true},
        {"changes elsewhere are taken in",
         [](auto& a, auto& b, const auto& x, const auto&) {
             a.rename_session(x, "别处的名字");
             ASSERT_TRUE(a.flush());
             b.create_session("其他", "/p");
         },
         true, "别处的名字", true},
        {"both changed one record: the later save wins for it",
         [](auto& a, auto& b, const auto& x, const auto&) {
             a.rename_session(x, "先");
             ASSERT_TRUE(a.flush());
             b.rename_session(x, "后");  // b has not seen a's change
         },
         true, "后", true},
        {"a clear deletes what the store knew, not what others added since",
         [](auto& a, auto& b, const auto& x, const auto& y) {
             a.rename_session(y, "新");
             ASSERT_TRUE(a.flush());
             const std::string z = reply_round(a, "Z");
             b.clear_sessions();
             ASSERT_TRUE(b.flush());
             EXPECT_EQ(ids_in_file(a.file_path().parent_path()), std::set<std::string>{z});
             (void)x;
         },
         false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir());
        std::string x, y;
        {
            SessionManager seed(dir());
            x = reply_round(seed, "x");
            y = reply_round(seed, "y");
        }
        SessionManager a(dir());
        SessionManager b(dir());
        ASSERT_TRUE(a.flush());  // both have written their start, so each holds x and y until its next save
        ASSERT_TRUE(b.flush());
        c.act(a, b, x, y);
        ASSERT_TRUE(b.flush());

        const ordered_json in_file = ordered_json::parse(read_text(dir() / "sessions.json"));
        EXPECT_EQ(ids_in(b.get_all_sessions()), ids_in(in_file)) << "the store holds what it wrote";
        const auto ids = ids_in(in_file);
        EXPECT_EQ(ids.count(x) == 1, c.x_kept);
        EXPECT_EQ(ids.count(y) == 1, c.y_kept);
        if (c.x_kept && !c.x_title.empty()) EXPECT_EQ(record_in_file(dir(), x)["custom_title"], c.x_title);
    }
}

TEST_F(SharedStorageTest, AStoreStartingElsewhereDoesNotEndTheConversationWaitingHere) {
    SessionManager here(dir());
    const std::string other = reply_round(here, "早先");
    const std::string id = here.create_session("报告", "/p")["id"];
    ASSERT_TRUE(here.flush());
    {
        SessionManager started_later(dir());
        EXPECT_EQ((*started_later.get_session(id))["status"], "interrupted") << "it cannot tell who waits";
        started_later.rename_session(id, "别处改名");
        ASSERT_TRUE(started_later.flush());
    }
    here.rename_session(other, "改名");  // a save that takes in the other store's file
    ASSERT_TRUE(here.flush());
    auto record = record_in_file(dir(), id);
    EXPECT_EQ(record["status"], "waiting");
    EXPECT_EQ(record["completed_at"], nullptr);
    EXPECT_EQ(record["custom_title"], "别处改名") << "the rest of the other's change is kept";
    EXPECT_EQ((*here.get_session(id))["status"], "waiting");

    here.complete_session("回复", {});
    ASSERT_TRUE(here.flush());
    record = record_in_file(dir(), id);
    EXPECT_EQ(record["status"], "completed");
    EXPECT_EQ(record["messages"].size(), 2u);
}

TEST_F(SharedStorageTest, IdPickedByBothStoresGivesTwoConversations) {
    SessionManager store(dir());
    std::filesystem::create_directories(dir() / "sessions.json.lock");  // holds this store's save back
    ::testing::internal::CaptureStderr();
    const std::string id = store.create_session("我的", "/p")["id"];
    store.complete_session("我的回复", {});
    EXPECT_FALSE(store.flush());
    ::testing::internal::GetCapturedStderr();

    // Meanwhile another process saved a conversation under the same id.
    std::filesystem::remove(dir() / "sessions.json.lock");
    write_text(dir() / "sessions.json", R"([{"id": ")" + id + R"(", "summary": "别人的", "status": "completed"}])");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(store.flush());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("saved again"));

    const ordered_json all = SessionManager(dir()).get_all_sessions();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["id"], id);
    EXPECT_EQ(all[1]["summary"], "别人的");
    EXPECT_NE(all[0]["id"], id);
    EXPECT_EQ(all[0]["summary"], "我的");
    EXPECT_EQ(store.current_session_id(), all[0]["id"].get<std::string>()) << "the current id follows the record";
}

TEST_F(SharedStorageTest, SettingsChangedByTwoStoresMergeByKey) {
    SettingsManager a(dir());
    SettingsManager b(dir());
    ASSERT_TRUE(a.update({{"theme", "light"}}));
    ASSERT_TRUE(b.update({{"font_size", 16}}));
    EXPECT_EQ(SettingsManager(dir()).get("theme", ""), "light");
    EXPECT_EQ(SettingsManager(dir()).get("font_size", 0), 16);
    EXPECT_EQ(a.get("font_size", 0), 16) << "a reader takes in the other's change";

    ASSERT_TRUE(a.update({{"font_size", 13}, {"language", "en"}}));
    ASSERT_TRUE(b.update({{"theme", "dark"}}));
    const ordered_json saved = SettingsManager(dir()).get_all();
    EXPECT_EQ(saved["font_size"], 13);
    EXPECT_EQ(saved["language"], "en");
    EXPECT_EQ(saved["theme"], "dark");

    ASSERT_TRUE(a.reset());
    ASSERT_TRUE(b.update({{"max_images", 9}}));
    ordered_json expected = DEFAULT_SETTINGS();
    expected["max_images"] = 9;
    EXPECT_EQ(SettingsManager(dir()).get_all(), expected) << "a reset wins whole, later changes elsewhere follow";
}

// Another program writes sessions.json in place (cp over it, an editor's save, ": >"), on
// the same inode, while a store has it loaded: nothing crashes, every answer stays whole
// JSON, and the next save reaches the disk.
TEST_F(SharedStorageTest, AFileWrittenInPlaceUnderALoadedStoreNeverBreaksIt) {
    std::vector<std::string> ids;
    std::string full, small;
    {
        SessionManager writer(temp_ / "source");
        for (int i = 0; i < 200; ++i) {
            ids.push_back(reply_round(writer, std::to_string(i)));
            if (i == 9) small = read_text(temp_ / "source" / "sessions.json");
        }
        full = read_text(temp_ / "source" / "sessions.json");
    }
    std::string same_size = full;
    for (char& c : same_size) {
        if (c == '{') c = '[';  // same length, no longer the records we indexed
    }
    const std::pair<const char*, std::string> rewrites[] = {
        {"a smaller store copied over it", small}, {"truncated to nothing", ""}, {"rewritten at the same size", same_size}};
    for (const auto& [name, content] : rewrites) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        write_text(dir() / "sessions.json", full);
        SessionManager store(dir());
        ASSERT_TRUE(store.get_session(ids[150]).has_value());

        {  // in place: the same inode, cut or overwritten
            std::ofstream out(dir() / "sessions.json", std::ios::binary | std::ios::trunc);
            out << content;
        }
        const auto record = store.get_session(ids[150]);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ((*record)["messages"][0]["text"], "报告 150");
        EXPECT_EQ(ordered_json::parse(store.sessions_json()).size(), 200u);
        EXPECT_EQ(ordered_json::parse(store.session_list_json(0, 500))["total"], 200);

        // The save takes the file in again by the merge (a copied-over store is the other
        // side's version), and what it writes is what the store now holds.
        const std::string added = reply_round(store, "after");
        EXPECT_TRUE(ids_in_file(dir()).count(added));
        EXPECT_EQ(ids_in_file(dir()), ids_in(store.get_all_sessions()));
    }
}

}  // namespace
}  // namespace zelk
