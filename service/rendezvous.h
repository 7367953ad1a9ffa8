#pragma once
// What a zelk_back call does: record and show the report, block until the user answers
// in the page (or stops, or the wait times out), and compose the reply for the agent.
#include <string>

#include <nlohmann/json.hpp>

#include "store/feedback_result.h"
#include "mcp/mcp_server.h"
#include "core/run_state.h"

namespace zelk {

class ServiceCore;

// The summary with which an agent resumes a round its call left at the client's limit.
inline constexpr const char* RESUME_MARKER = "[继续等待]";
inline constexpr const char* CLIENT_LIMIT_TEXT =
    "[继续等待] 用户尚未回复，会话仍在等待用户反馈。为避免客户端超时，本次调用先行返回。"
    "请立即再次调用 zelk_back，summary 传入 \"[继续等待]\"，其余参数不变，以继续等待用户的回复；在此之前不要做其他操作。";
inline constexpr const char* NOTHING_TO_WAIT_FOR_TEXT =
    "[无需等待] 当前没有等待用户回复的会话。请继续你的工作，完成后再通过 zelk_back 提交报告。";

inline constexpr const char* SUPERSEDED_TEXT = "[已被取代] 新的 zelk_back 调用接管了用户反馈，本次调用不再等待。";

// The zelk_back tool: returns the content items of its result.
nlohmann::ordered_json zelk_back(ServiceCore& core, nlohmann::ordered_json arguments, mcp::ToolCallContext& ctx);

// Blocks until the wait for this call ends. `on_ticket` receives the call's claim on the
// feedback slot as soon as it exists (so a cancellation can reach it).
WaitOutcome wait_for_feedback(ServiceCore& core, const SharedText& summary, const std::string& project_dir,
                              const std::function<void(const WaitTicket&)>& on_ticket = {});

// The project directory as the call uses it: absolute and normalised; "." or empty is the cwd.
std::string resolve_project_dir(const std::string& project_dir);

}  // namespace zelk
