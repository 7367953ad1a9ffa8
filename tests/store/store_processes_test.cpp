// Store processes started by fork: several saving at once, and one killed during a save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/session_manager.h"
#include "store/settings_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using testing::read_text;
using testing::TempDir;

TEST(SharedStorageProcesses, ProcessesSavingAtOnceDropNoConversation) {
    TempDir temp;
    const auto dir = [&] { return temp / "store"; };
    constexpr int kProcesses = 3;
    constexpr int kRounds = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            {
                SessionManager store(dir());
                SettingsManager settings(dir());
                for (int i = 0; i < kRounds; ++i) {
                    store.create_session("报告 " + std::to_string(p) + "-" + std::to_string(i), "/p");
                    store.complete_session("回复", {});
                    ok = store.flush() && ok;
                    if (i % 10 == 0) ok = settings.update({{p == 0 ? "font_size" : p == 1 ? "language" : "theme",
                                                           p == 0 ? ordered_json(17) : p == 1 ? "en" : "light"}}) && ok;
                }
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ordered_json all = SessionManager(dir()).get_all_sessions();
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kRounds));
    std::set<std::string> summaries;
    for (const auto& record : all) summaries.insert(record["summary"].get<std::string>());
    EXPECT_EQ(summaries.size(), static_cast<std::size_t>(kProcesses * kRounds));
    const SettingsManager settings(dir());
    EXPECT_EQ(settings.get("font_size", 0), 17);
    EXPECT_EQ(settings.get("language", ""), "en");
    EXPECT_EQ(settings.get("theme", ""), "light");
    EXPECT_EQ(testing::mode_of(dir() / "sessions.json.lock"), 0600u);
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
