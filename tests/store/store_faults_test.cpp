// The session store under load and under a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>

#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::read_text;
using testing::TempDir;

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

TEST(SessionStoreCrash, KillDuringASaveNeverLeavesAnUnreadableFile) {
    TempDir temp;
    const auto dir = temp / "store";
    SessionManager(dir).create_session("第一个", "/p");  // a file exists before the first kill
    for (int round = 0; round < 15; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SessionManager store(dir);
            for (int i = 0;; ++i) {
                store.create_session("报告 " + std::string(3000 + i % 101, 'x'), "/p");
                store.complete_session("回复 " + std::to_string(i), {});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + round * 9));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        ASSERT_TRUE(std::filesystem::exists(dir / "sessions.json")) << round;
        EXPECT_NO_THROW(ordered_json::parse(read_text(dir / "sessions.json"))) << round;
        ::testing::internal::CaptureStderr();
        SessionManager reopened(dir);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << round;
        EXPECT_FALSE(reopened.get_all_sessions().empty()) << round;
    }
}

}  // namespace
}  // namespace zelk
