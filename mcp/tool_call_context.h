#pragma once
// What a running tool call may do besides returning its content: report progress and
// learn that the client cancelled it.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelk::mcp {

using ordered_json = nlohmann::ordered_json;

class MessageWriter;

class ToolCallContext {
public:
    ToolCallContext(std::shared_ptr<MessageWriter> writer, ordered_json request_id,
                    std::optional<ordered_json> progress_token);

    const ordered_json& request_id() const { return request_id_; }
    bool has_progress_token() const { return progress_token_.has_value(); }
    // Sends notifications/progress with a strictly increasing counter (no-op without a token).
    void send_progress(const std::string& message);

    // Runs `handler` when the client cancels this request (at once if it already has).
    void on_cancel(std::function<void()> handler);
    bool cancelled() const;
    void cancel();  // called by the server when notifications/cancelled names this request

private:
    std::shared_ptr<MessageWriter> writer_;
    ordered_json request_id_;
    std::optional<ordered_json> progress_token_;
    std::atomic<long long> progress_{0};
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::function<void()> cancel_handler_;
};

}  // namespace zelk::mcp
