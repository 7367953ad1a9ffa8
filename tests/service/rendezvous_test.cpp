#include "service/rendezvous.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "core/service_core.h"
#include "core/timings.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using ordered_json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A core whose wait gives up after 0.3 s (a one-minute limit, with a minute made short)
// and which never opens a browser.
class RendezvousTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_timings = timings();
        timings().wait_limit_minute = 300ms;
        timings().first_presentation_pause = timings().later_presentation_pause = 0ms;
        std::ofstream(dir / "settings.json")
            << R"({"auto_open_browser": false, "session_timeout_enabled": true, "session_timeout_minutes": 1})";
        core = std::make_unique<ServiceCore>(dir.path());
    }
    void TearDown() override {
        core.reset();
        timings() = saved_timings;
    }

    std::future<WaitOutcome> call(const std::string& summary) {
        return std::async(std::launch::async, [this, summary] { return wait_for_feedback(*core, summary, "."); });
    }
    void wait_until_waiting() {
        while (!core->state.waiting_for_feedback()) std::this_thread::sleep_for(1ms);
    }

    Timings saved_timings;
    testing::TempDir dir;
    std::unique_ptr<ServiceCore> core;
};

TEST_F(RendezvousTest, StandbyTimesOutWithoutAConversationThenARoundTimesOutAsTimeout) {
    EXPECT_EQ(call("第一份报告").get().kind, WaitOutcome::Kind::TimedOut);
    EXPECT_TRUE(core->_session_mgr.get_all_sessions().empty());
    EXPECT_FALSE(core->state.standby_mode());
    EXPECT_NE(core->state._ws_port.load(), 0);  // the web service and push channel were started

    auto replied = call("第二份报告");
    wait_until_waiting();
    EXPECT_TRUE(core->state.standby_mode());
    EXPECT_EQ(core->state.deliver_reply({"好的", {}, {}, {}}, core->_session_mgr), Delivery::HandedOver);
    EXPECT_EQ(replied.get().result.feedback, "好的");
    auto sessions = core->_session_mgr.get_all_sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["status"], "completed");

    EXPECT_EQ(call("第三份报告").get().kind, WaitOutcome::Kind::TimedOut);
    auto session = core->_session_mgr.get_session(sessions[0]["id"].get<std::string>());
    EXPECT_EQ((*session)["status"], "timeout");
    EXPECT_EQ((*session)["messages"].size(), 3u);  // report, reply, report
}

TEST_F(RendezvousTest, TimedOutCallComposesTheTimeoutText) {
    mcp::ToolCallContext ctx(nullptr, 1, std::nullopt);
    auto content = zelk_back(*core, ordered_json{{"summary", "报告"}, {"timeout", "not a number"}, {"model_name", 7}}, ctx);
    std::string text = content.at(0).at("text").get<std::string>();
    EXPECT_EQ(text.rfind("=== 用户反馈 ===\n[超时] 未在规定时间内收到用户反馈\n\n提示：", 0), 0u) << text;
}

TEST_F(RendezvousTest, AModelChangeStartsANewConversationInStandby) {
    core->state._current.with([&](CurrentReport& c) { c.model_name = "Model-A"; });
    auto first = call("报告一");
    wait_until_waiting();
    core->state.deliver_reply({"回复", {}, {}, {}}, core->_session_mgr);
    first.get();

    core->state._current.with([&](CurrentReport& c) { c.model_name = "Model-B"; });
    auto second = call("报告二");
    wait_until_waiting();
    EXPECT_TRUE(core->state.standby_mode());
    core->state.stop_wait();
    EXPECT_EQ(second.get().result.feedback, STOP_FEEDBACK_TEXT);
}

// A client with a fixed time-out: the call returns at the client limit (10 "seconds" of
// 10 ms here, well before the 0.3 s session time-out), the round stays open, and the next
// call resumes it.
class ClientLimitTest : public RendezvousTest {
protected:
    void SetUp() override {
        RendezvousTest::SetUp();
        timings().client_wait_limit_second = 10ms;
        ASSERT_TRUE(core->_settings_mgr.update({{"client_wait_limit_seconds", 10}}));
    }
    std::future<std::string> back(const std::string& summary, const std::string& model = "Model-A") {
        return std::async(std::launch::async, [this, summary, model] {
            mcp::ToolCallContext ctx(nullptr, 1, std::nullopt);
            return zelk_back(*core, ordered_json{{"summary", summary}, {"model_name", model}}, ctx)
                .at(0).at("text").get<std::string>();
        });
    }
    ordered_json only_conversation() {
        auto sessions = core->_session_mgr.get_all_sessions();
        EXPECT_EQ(sessions.size(), 1u);
        return sessions.empty() ? ordered_json() : sessions[0];
    }
};

TEST_F(ClientLimitTest, TheCallReturnsBeforeTheClientGivesUpAndTheNextOneGetsTheReplyGivenInBetween) {
    // Both ways of coming back: the marker (spaces around it ignored), and the same report.
    for (const std::string again : {std::string("  [继续等待]\n"), std::string("第一份报告")}) {
        SCOPED_TRACE(again);
        testing::TempDir fresh;
        fs::copy_file(dir / "settings.json", fresh / "settings.json");
        core = std::make_unique<ServiceCore>(fresh.path());

        const std::string first = back("第一份报告").get();
        EXPECT_EQ(first.rfind("[继续等待]", 0), 0u) << first;
        EXPECT_EQ(core->state.wait_ended(), WAIT_ENDED_CLIENT_LIMIT);
        EXPECT_TRUE(core->state.standby_mode()) << "the round stays as it was";
        EXPECT_EQ(core->state.deliver_reply({"中间的回复", {}, {}, {}}, core->_session_mgr), Delivery::Queued);

        const std::string second = back(again, "Model-B").get();
        EXPECT_EQ(second.rfind("=== 用户反馈 ===\n中间的回复\n", 0), 0u) << second;
        const ordered_json conversation = only_conversation();
        ASSERT_EQ(conversation["messages"].size(), 2u);
        EXPECT_EQ(conversation["messages"][0]["text"], "第一份报告");
        EXPECT_EQ(conversation["messages"][1]["text"], "中间的回复");
        EXPECT_EQ(core->state._current.get().model_name, "Model-A");
        EXPECT_FALSE(core->state.open_round());
        core.reset();  // before its folder goes
    }
}

TEST_F(ClientLimitTest, AResumedCallWaitsOnAndANewReportEndsTheOpenRound) {
    EXPECT_EQ(back("报告").get().rfind("[继续等待]", 0), 0u);
    auto resumed = back("[继续等待]");
    wait_until_waiting();
    EXPECT_EQ(core->state.wait_ended(), "");
    EXPECT_EQ(core->state.deliver_reply({"等到了", {}, {}, {}}, core->_session_mgr), Delivery::HandedOver);
    EXPECT_EQ(resumed.get().rfind("=== 用户反馈 ===\n等到了\n", 0), 0u);
    EXPECT_EQ(only_conversation()["messages"].size(), 2u);

    // Nothing is open now: the marker alone has nothing to wait for.
    EXPECT_EQ(back("[继续等待]").get(), NOTHING_TO_WAIT_FOR_TEXT);

    // A round left open is ended by a different report, which starts its own round.
    EXPECT_EQ(back("报告二").get().rfind("[继续等待]", 0), 0u);
    EXPECT_EQ(back("报告三").get().rfind("[继续等待]", 0), 0u);
    ASSERT_TRUE(core->state.open_round());
    EXPECT_EQ(core->state.open_round()->summary, "报告三");
    EXPECT_EQ(only_conversation()["messages"].size(), 4u);  // report, reply, report two, report three
}

TEST_F(ClientLimitTest, TheSessionTimeOutRunsOnAcrossResumedCalls) {
    timings().wait_limit_minute = 1000ms;       // the session limit: 1 s
    timings().client_wait_limit_second = 40ms;  // 400 ms a call
    EXPECT_EQ(back("报告").get().rfind("[继续等待]", 0), 0u);
    EXPECT_EQ(back("[继续等待]").get().rfind("[继续等待]", 0), 0u);
    const std::string third = back("[继续等待]").get();
    EXPECT_EQ(third.rfind("=== 用户反馈 ===\n[超时]", 0), 0u) << third;
    EXPECT_EQ(core->state.wait_ended(), WAIT_ENDED_TIMEOUT);
    EXPECT_FALSE(core->state.open_round());
}

TEST(ProjectDirectory, IsMadeAbsoluteAndNormalised) {
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(resolve_project_dir(""), cwd);
    EXPECT_EQ(resolve_project_dir("."), cwd);
    EXPECT_EQ(resolve_project_dir("/a/b/../c/"), "/a/c");
    EXPECT_EQ(resolve_project_dir("sub/./dir"), (fs::current_path() / "sub/dir").string());
}

}  // namespace
}  // namespace zelk
