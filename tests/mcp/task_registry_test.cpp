#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "mcp/task_limits.h"
#include "mcp/task_registry.h"

namespace zelk::mcp {
namespace {

using namespace std::chrono_literals;

// Shortens the task limits for one test and puts the product's back afterwards.
class TaskLimitsOverride {
public:
    explicit TaskLimitsOverride(TaskLimits limits) : saved_(task_limits()) { task_limits() = limits; }
    ~TaskLimitsOverride() { task_limits() = saved_; }

private:
    TaskLimits saved_;
};

std::shared_ptr<ToolCallContext> a_call(int id = 1) {
    return std::make_shared<ToolCallContext>(nullptr, id, std::nullopt);
}

ordered_json tool_result(const std::string& text, bool is_error = false) {
    return ordered_json{{"content", ordered_json::array({{{"type", "text"}, {"text", text}}})}, {"isError", is_error}};
}

TEST(TaskRegistry, ANewTaskIsWorkingUnderAnUnguessableIdWithTheTimesOfItsCreation) {
    TaskRegistry registry;
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        ordered_json task = registry.create(a_call(i), std::nullopt);
        const std::string id = task["taskId"];
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;  // 128 bits
        ids.insert(id);
        if (i == 0) {
            EXPECT_EQ(task["status"], "working");
            EXPECT_FALSE(task.contains("statusMessage"));
            const std::regex iso_utc(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
            EXPECT_TRUE(std::regex_match(task["createdAt"].get<std::string>(), iso_utc)) << task.dump();
            EXPECT_EQ(task["lastUpdatedAt"], task["createdAt"]);
            EXPECT_EQ(task["ttl"], task_limits().default_ttl.count());
            EXPECT_EQ(task["pollInterval"], task_limits().poll_interval.count());
            EXPECT_EQ(registry.get(id), task) << "tasks/get shows the same fields";
        }
    }
    EXPECT_EQ(ids.size(), 200u);
}

TEST(TaskRegistry, TheRequestedTtlIsHeldToTheLimits) {
    const TaskLimitsOverride limits({.min_ttl = 1000ms, .max_ttl = 5000ms, .default_ttl = 3000ms});
    struct Case {
        std::optional<double> requested;
        long long kept;
    } cases[] = {{std::nullopt, 3000}, {2500, 2500}, {2500.4, 2500}, {999, 1000}, {-5, 1000},
                 {0, 1000},            {5001, 5000}, {1e300, 5000}};
    TaskRegistry registry;
    for (const auto& c : cases)
        EXPECT_EQ(registry.create(a_call(), c.requested)["ttl"], c.kept) << c.requested.value_or(-1);
}

// A result is kept for the ttl counted from the task's end; a running task is never dropped,
// however long the user takes.
TEST(TaskRegistry, AnEndedTaskExpiresAfterItsTtlARunningOneNever) {
    const TaskLimitsOverride limits({.min_ttl = 1ms});
    TaskRegistry registry;
    const std::string running = registry.create(a_call(1), 1)["taskId"];
    const std::string ended = registry.create(a_call(2), 150)["taskId"];
    std::this_thread::sleep_for(200ms);  // past the ttl of both from their creation
    ASSERT_TRUE(registry.finish(ended, tool_result("done")).has_value());
    EXPECT_TRUE(registry.get(running).has_value());
    EXPECT_TRUE(registry.get(ended).has_value()) << "the ttl counts again from the end";
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(registry.get(ended).has_value());
    EXPECT_FALSE(registry.await_result(ended, 9).found);
    EXPECT_EQ(registry.cancel(ended).outcome, Cancellation::Outcome::unknown);
    EXPECT_EQ(registry.get(running).value()["status"], "working");
}

TEST(TaskRegistry, TheEndOfATaskGoesToItsWaitersOnceAndItsResultStays) {
    struct Case {
        ordered_json result;
        std::string status, message;
    } cases[] = {{tool_result("answer"), "completed", ""}, {tool_result("broken", true), "failed", "broken"}};
    for (const auto& c : cases) {
        TaskRegistry registry;
        const std::string id = registry.create(a_call(), std::nullopt)["taskId"];
        EXPECT_TRUE(registry.await_result(id, 10).found);
        EXPECT_TRUE(registry.await_result(id, "eleven").found);
        EXPECT_TRUE(registry.await_result(id, 12).found);
        registry.drop_waiter(12);  // its client cancelled that request

        auto end = registry.finish(id, c.result);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->task["status"], c.status);
        EXPECT_EQ(end->task.value("statusMessage", ""), c.message);
        EXPECT_EQ(end->result, c.result);
        EXPECT_EQ(end->waiters, (std::vector<ordered_json>{10, "eleven"}));
        EXPECT_FALSE(registry.finish(id, tool_result("again")).has_value()) << "a task ends once";

        auto later = registry.await_result(id, 13);
        ASSERT_TRUE(later.ended.has_value());
        EXPECT_EQ(later.ended->result, c.result);
        EXPECT_EQ(later.ended->waiters, std::vector<ordered_json>{13});
        const auto cancel = registry.cancel(id);
        EXPECT_EQ(cancel.outcome, Cancellation::Outcome::already_ended);
        EXPECT_EQ(cancel.status, c.status);
    }
}

TEST(TaskRegistry, ACancelledTaskHandsBackItsCallAndStaysCancelled) {
    TaskRegistry registry;
    auto call = a_call();
    const std::string id = registry.create(call, std::nullopt)["taskId"];
    registry.await_result(id, 20);

    Cancellation cancellation = registry.cancel(id);
    ASSERT_EQ(cancellation.outcome, Cancellation::Outcome::cancelled);
    EXPECT_EQ(cancellation.call, call);
    EXPECT_EQ(cancellation.end.task["status"], "cancelled");
    EXPECT_FALSE(cancellation.end.result.has_value());
    EXPECT_EQ(cancellation.end.waiters, std::vector<ordered_json>{20});

    EXPECT_FALSE(registry.finish(id, tool_result("too late")).has_value()) << "the tool returning changes nothing";
    EXPECT_EQ(registry.get(id).value()["status"], "cancelled");
    EXPECT_FALSE(registry.await_result(id, 21).ended->result.has_value());
    EXPECT_EQ(registry.cancel(id).outcome, Cancellation::Outcome::already_ended);
}

}  // namespace
}  // namespace zelk::mcp
