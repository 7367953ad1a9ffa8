#pragma once
// How long the server keeps a task and how often it asks clients to poll one. The defaults
// are the product's; tests shorten them.
#include <chrono>

namespace zelk::mcp {

struct TaskLimits {
    // A client names how long a task is kept; the server holds it to this range. Under a
    // minute, a client that polls slowly could lose a reply it has not read yet; over a day,
    // the results of tasks nobody reads would pile up in a session that runs for weeks.
    std::chrono::milliseconds min_ttl = std::chrono::minutes(1);
    std::chrono::milliseconds max_ttl = std::chrono::hours(24);
    // When the client names none.
    std::chrono::milliseconds default_ttl = std::chrono::hours(1);
    // Suggested to clients that poll with tasks/get: a reply should reach the agent within
    // a second of the user sending it, and a poll over a local pipe costs next to nothing.
    std::chrono::milliseconds poll_interval = std::chrono::seconds(1);
};

TaskLimits& task_limits();

}  // namespace zelk::mcp
