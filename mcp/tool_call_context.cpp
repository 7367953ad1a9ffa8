#include "mcp/tool_call_context.h"

#include "mcp/line_transport.h"

namespace zelk::mcp {

ToolCallContext::ToolCallContext(std::shared_ptr<MessageWriter> writer, ordered_json request_id,
                                 std::optional<ordered_json> progress_token)
    : writer_(std::move(writer)), request_id_(std::move(request_id)), progress_token_(std::move(progress_token)) {}

void ToolCallContext::send_progress(const std::string& message) {
    if (!progress_token_ || !writer_ || cancelled()) return;
    long long progress = ++progress_;
    writer_->send(ordered_json{
        {"jsonrpc", "2.0"},
        {"method", "notifications/progress"},
        {"params", {{"progressToken", *progress_token_}, {"progress", progress}, {"message", message}}}});
}

void ToolCallContext::on_cancel(std::function<void()> handler) {
    std::unique_lock lock(mutex_);
    if (cancelled_) {
        lock.unlock();
        handler();
        return;
    }
    cancel_handler_ = std::move(handler);
}

bool ToolCallContext::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ToolCallContext::cancel() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        handler = std::move(cancel_handler_);
    }
    if (handler) handler();
}

}  // namespace zelk::mcp
