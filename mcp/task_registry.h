#pragma once
// The tasks of one session: tool calls a client asked to run in the background and then
// polls (tasks/get), waits on (tasks/result) or cancels (tasks/cancel). The registry keeps
// each task's state, its result and the requests waiting for it; the server does the talking.
//
// A task is kept while its tool runs, however long the user takes to answer, and for its
// ttl counted again from its end, so that a reply given after the ttl has passed can still
// be read; then any look-up sweeps it away. (A client may not count on a task past its ttl
// from creation, so keeping it longer breaks no one.) Ids are 128 random bits: stdio has no
// authentication, so an id that cannot be guessed is what keeps a result to its client.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/tool_call_context.h"

namespace zelk::mcp {

using ordered_json = nlohmann::ordered_json;

// A task that has ended, and everyone who waited for it with tasks/result.
struct TaskEnd {
    ordered_json task;                   // the task's fields, as tasks/get shows them
    std::optional<ordered_json> result;  // the tool's result; none when the task was cancelled
    std::vector<ordered_json> waiters;   // ids of the tasks/result requests to answer
};

// What tasks/result finds.
struct ResultLookup {
    bool found = false;            // false: unknown or expired id
    std::optional<TaskEnd> ended;  // the task has ended: answer at once (the request is the one waiter)
};

// What tasks/cancel did.
struct Cancellation {
    enum class Outcome { unknown, already_ended, cancelled } outcome = Outcome::unknown;
    std::string status;                    // already_ended: the status the task ended with
    std::shared_ptr<ToolCallContext> call; // cancelled: the call to stop (outside any lock)
    TaskEnd end;                           // cancelled: the task and the requests waiting for it
};

class TaskRegistry {
public:
    // Records a running task for `call` and returns its fields. `requested_ttl_ms` is what
    // the client asked for, held to task_limits(); none means the default.
    ordered_json create(std::shared_ptr<ToolCallContext> call, std::optional<double> requested_ttl_ms);

    // The tool returned `result` (isError true marks the task failed). Returns whom to tell;
    // none when the task was cancelled meanwhile: it stays cancelled (or is swept already).
    std::optional<TaskEnd> finish(const std::string& task_id, ordered_json result);

    // The task's fields; none for an unknown or expired id.
    std::optional<ordered_json> get(const std::string& task_id);

    // For a running task, `request_id` is noted and returned in TaskEnd::waiters when it ends.
    ResultLookup await_result(const std::string& task_id, const ordered_json& request_id);

    // Marks a running task cancelled; the caller stops its call and answers the waiters.
    Cancellation cancel(const std::string& task_id);

    // The client cancelled a tasks/result request: it gets no answer.
    void drop_waiter(const ordered_json& request_id);

private:
    struct Entry {
        std::string status = "working";
        std::string status_message;
        std::chrono::system_clock::time_point created, updated;  // shown to clients
        std::chrono::milliseconds ttl{};
        std::chrono::steady_clock::time_point expires;  // once ended; immune to clock changes
        std::shared_ptr<ToolCallContext> call;          // while running
        std::optional<ordered_json> result;
        std::vector<ordered_json> waiters;
    };

    void sweep();                              // drops ended tasks past their ttl; under the lock
    Entry* find(const std::string& task_id);  // sweeps first; under the lock
    // Moves `entry` to a terminal status and hands over its waiters; under the lock.
    TaskEnd end(const std::string& task_id, Entry& entry, std::string status, std::string message);
    static ordered_json fields(const std::string& task_id, const Entry& entry);

    std::mutex mutex_;
    std::map<std::string, Entry> tasks_;
};

}  // namespace zelk::mcp
