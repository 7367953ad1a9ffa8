#include "core/run_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "store/session_manager.h"
#include "support/temp_dir.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;

class RunStateTest : public ::testing::Test {
protected:
    // Starts a wait on another thread and returns once it is really waiting.
    std::future<WaitOutcome> start_wait(const WaitTicket& ticket, std::optional<std::chrono::milliseconds> limit = {}) {
        auto outcome = std::async(std::launch::async, [this, ticket, limit] { return state.wait_for_reply(ticket, limit, *sessions); });
        while (!state.waiting_for_feedback() && outcome.wait_for(1ms) != std::future_status::ready) {}
        return outcome;
    }

    std::string current_status() {
        auto id = sessions->current_session_id();
        return id ? sessions->get_session(*id)->at("status").get<std::string>() : "";
    }

    testing::TempDir dir;
    std::unique_ptr<SessionManager> sessions = std::make_unique<SessionManager>(dir.path());
    RunState state;
};

TEST_F(RunStateTest, ReplyInStandbyCreatesTheConversationOnceAndASecondReplyIsQueued) {
    auto ticket = state.open_call();
    state.enter_standby("报告", "/proj");
    auto outcome = start_wait(ticket);

    EXPECT_EQ(state.deliver_reply({"first", {}, {}, {}}, *sessions), Delivery::HandedOver);
    EXPECT_EQ(state.deliver_reply({"second", {}, {}, {}}, *sessions), Delivery::Queued);

    WaitOutcome result = outcome.get();
    EXPECT_EQ(result.kind, WaitOutcome::Kind::Reply);
    EXPECT_EQ(result.result.feedback, "first");
    EXPECT_FALSE(state.standby_mode());
    EXPECT_EQ(sessions->get_all_sessions().size(), 1u);
    EXPECT_EQ(current_status(), "completed");
    ASSERT_TRUE(state.has_pending());
    EXPECT_EQ(state.take_pending()->feedback, "second");
}

TEST_F(RunStateTest, AReplyQueuedBeforeTheWaitIsTakenAtOnceAndCompletesTheRound) {
    auto ticket = state.open_call();
    state.enter_standby("报告", "/proj");
    EXPECT_EQ(state.deliver_reply({"early", {}, {}, {}}, *sessions), Delivery::Queued);
    WaitOutcome result = state.wait_for_reply(ticket, std::nullopt, *sessions);
    EXPECT_EQ(result.kind, WaitOutcome::Kind::QueuedReply);
    EXPECT_EQ(result.result.feedback, "early");
    EXPECT_FALSE(state.has_pending());
    EXPECT_FALSE(state.waiting_for_feedback());
    EXPECT_EQ(current_status(), "completed");
}

TEST_F(RunStateTest, TimeOutMarksTheRoundUnlessInStandby) {
    sessions->create_session("报告", "/proj");
    auto ticket = state.open_call();
    EXPECT_EQ(state.wait_for_reply(ticket, 30ms, *sessions).kind, WaitOutcome::Kind::TimedOut);
    EXPECT_EQ(current_status(), "timeout");
    EXPECT_FALSE(state.waiting_for_feedback());

    // In standby nothing is created, and standby ends.
    sessions->force_new_conversation();
    auto standby_ticket = state.open_call();
    state.enter_standby("another", "/proj");
    EXPECT_EQ(state.wait_for_reply(standby_ticket, 30ms, *sessions).kind, WaitOutcome::Kind::TimedOut);
    EXPECT_FALSE(state.standby_mode());
    EXPECT_EQ(sessions->get_all_sessions().size(), 1u);
    // A reply after the give-up is queued for the next call, not lost.
    EXPECT_EQ(state.deliver_reply({"late", {}, {}, {}}, *sessions), Delivery::Queued);
}

TEST_F(RunStateTest, StopEndsTheWaitWithoutCompletingTheRound) {
    EXPECT_FALSE(state.stop_wait());  // nobody waits
    sessions->create_session("报告", "/proj");
    auto ticket = state.open_call();
    auto outcome = start_wait(ticket);
    EXPECT_TRUE(state.stop_wait());
    EXPECT_FALSE(state.stop_wait());  // already served
    WaitOutcome result = outcome.get();
    EXPECT_EQ(result.kind, WaitOutcome::Kind::Reply);
    EXPECT_EQ(result.result.feedback, STOP_FEEDBACK_TEXT);
    EXPECT_EQ(current_status(), "waiting");
}

TEST_F(RunStateTest, ANewerCallSupersedesTheWaitingOne) {
    auto older = state.open_call();
    auto outcome = start_wait(older);
    auto newer = state.open_call();
    EXPECT_EQ(outcome.get().kind, WaitOutcome::Kind::Superseded);
    EXPECT_FALSE(state.waiting_for_feedback());

    auto newer_outcome = start_wait(newer);
    EXPECT_EQ(state.deliver_reply({"for the newer", {}, {}, {}}, *sessions), Delivery::HandedOver);
    EXPECT_EQ(newer_outcome.get().result.feedback, "for the newer");
}

TEST_F(RunStateTest, CancellationEndsTheWaitBeforeOrDuringIt) {
    auto early = state.open_call();
    state.cancel_wait(early);
    EXPECT_EQ(state.wait_for_reply(early, std::nullopt, *sessions).kind, WaitOutcome::Kind::Cancelled);

    auto ticket = state.open_call();
    auto outcome = start_wait(ticket);
    state.cancel_wait(ticket);
    EXPECT_EQ(outcome.get().kind, WaitOutcome::Kind::Cancelled);
    EXPECT_FALSE(state.waiting_for_feedback());
    EXPECT_EQ(state.deliver_reply({"after", {}, {}, {}}, *sessions), Delivery::Queued);
}

TEST_F(RunStateTest, SummaryHistoryKeepsTheNewest200) {
    for (int i = 1; i <= 201; ++i) state.append_report({"r" + std::to_string(i), "t", "/p"});
    auto history = state.summary_history();
    ASSERT_EQ(history.size(), 200u);
    EXPECT_EQ(history.front().summary, "r2");
    EXPECT_EQ(history.back().summary, "r201");
}

}  // namespace
}  // namespace zelk
