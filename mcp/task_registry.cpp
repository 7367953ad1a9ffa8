#include "mcp/task_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/local_time.h"
#include "base/secure_random.h"
#include "mcp/task_limits.h"

namespace zelk::mcp {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

// 128 bits from the system's secure source, as 32 hex digits.
std::string new_task_id() {
    unsigned char bytes[16];
    fill_secure_random(bytes, sizeof bytes);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        id += digits[byte >> 4];
        id += digits[byte & 15];
    }
    return id;
}

// 2025-11-25T10:30:00.123Z
std::string iso_utc(system_clock::time_point when) {
    const auto since_epoch = std::chrono::floor<milliseconds>(when.time_since_epoch());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const std::time_t time = seconds.count();
    const std::tm utc = utc_calendar(time);
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                   static_cast<int>((since_epoch - seconds).count()));
    return std::string(text, static_cast<size_t>(size));
}

// What the client asked for, held to the range of task_limits().
milliseconds held_ttl(std::optional<double> requested_ms) {
    const auto& limits = task_limits();
    const double wanted = requested_ms.value_or(static_cast<double>(limits.default_ttl.count()));
    return milliseconds(std::llround(std::clamp(wanted, static_cast<double>(limits.min_ttl.count()),
                                                static_cast<double>(limits.max_ttl.count()))));
}

// The first text item of a tool result: what went wrong, for a failed task's status message.
std::string first_text(const ordered_json& result) {
    auto content = result.find("content");
    if (content == result.end() || !content->is_array() || content->empty() || !content->front().is_object())
        return "";
    auto text = content->front().find("text");
    return text != content->front().end() && text->is_string() ? text->get<std::string>() : "";
}

}  // namespace

ordered_json TaskRegistry::create(std::shared_ptr<ToolCallContext> call, std::optional<double> requested_ttl_ms) {
    Entry entry;
    entry.created = entry.updated = system_clock::now();
    entry.ttl = held_ttl(requested_ttl_ms);
    entry.call = std::move(call);
    std::lock_guard lock(mutex_);
    sweep();
    std::string id;
    do id = new_task_id();
    while (tasks_.contains(id));
    auto placed = tasks_.emplace(std::move(id), std::move(entry)).first;
    return fields(placed->first, placed->second);
}

std::optional<TaskEnd> TaskRegistry::finish(const std::string& task_id, ordered_json result) {
    std::lock_guard lock(mutex_);
    Entry* entry = find(task_id);
    if (!entry || entry->status != "working") return std::nullopt;
    const bool failed = result.value("isError", false);
    std::string message = failed ? first_text(result) : std::string();
    entry->result = std::move(result);
    return end(task_id, *entry, failed ? "failed" : "completed", std::move(message));
}

std::optional<ordered_json> TaskRegistry::get(const std::string& task_id) {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(task_id);
    if (!entry) return std::nullopt;
    return fields(task_id, *entry);
}

ResultLookup TaskRegistry::await_result(const std::string& task_id, const ordered_json& request_id) {
    std::lock_guard lock(mutex_);
    Entry* entry = find(task_id);
    if (!entry) return {};
    if (entry->status == "working") {
        entry->waiters.push_back(request_id);
        return {true, std::nullopt};
    }
    return {true, TaskEnd{fields(task_id, *entry), entry->result, {request_id}}};
}

Cancellation TaskRegistry::cancel(const std::string& task_id) {
    Cancellation cancellation;
    std::lock_guard lock(mutex_);
    Entry* entry = find(task_id);
    if (!entry) return cancellation;
    if (entry->status != "working") {
        cancellation.outcome = Cancellation::Outcome::already_ended;
        cancellation.status = entry->status;
        return cancellation;
    }
    cancellation.outcome = Cancellation::Outcome::cancelled;
    cancellation.call = entry->call;
    cancellation.end = end(task_id, *entry, "cancelled", "The task was cancelled by request.");
    return cancellation;
}

void TaskRegistry::drop_waiter(const ordered_json& request_id) {
    std::lock_guard lock(mutex_);
    for (auto& [id, entry] : tasks_) std::erase(entry.waiters, request_id);
}

void TaskRegistry::sweep() {
    const auto now = steady_clock::now();
    std::erase_if(tasks_,
                  [now](const auto& item) { return item.second.status != "working" && item.second.expires <= now; });
}

TaskRegistry::Entry* TaskRegistry::find(const std::string& task_id) {
    sweep();
    auto found = tasks_.find(task_id);
    return found == tasks_.end() ? nullptr : &found->second;
}

TaskEnd TaskRegistry::end(const std::string& task_id, Entry& entry, std::string status, std::string message) {
    entry.status = std::move(status);
    entry.status_message = std::move(message);
    entry.updated = system_clock::now();
    entry.expires = steady_clock::now() + entry.ttl;  // the ttl counts again from here: see the header
    entry.call.reset();
    return TaskEnd{fields(task_id, entry), entry.result, std::exchange(entry.waiters, {})};
}

ordered_json TaskRegistry::fields(const std::string& task_id, const Entry& entry) {
    ordered_json task{{"taskId", task_id}, {"status", entry.status}};
    if (!entry.status_message.empty()) task["statusMessage"] = entry.status_message;
    task["createdAt"] = iso_utc(entry.created);
    task["lastUpdatedAt"] = iso_utc(entry.updated);
    task["ttl"] = entry.ttl.count();
    task["pollInterval"] = task_limits().poll_interval.count();
    return task;
}

}  // namespace zelk::mcp
