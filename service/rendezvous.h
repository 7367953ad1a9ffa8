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

inline constexpr const char* SUPERSEDED_TEXT = "[已被取代] 新的 zelk_back 调用接管了用户反馈，本次调用不再等待。";

// The zelk_back tool: returns the content items of its result.
nlohmann::ordered_json zelk_back(ServiceCore& core, const nlohmann::ordered_json& arguments, mcp::ToolCallContext& ctx);

// Blocks until the wait for this call ends. `on_ticket` receives the call's claim on the
// feedback slot as soon as it exists (so a cancellation can reach it).
WaitOutcome wait_for_feedback(ServiceCore& core, const std::string& summary, const std::string& project_dir,
                              const std::function<void(const WaitTicket&)>& on_ticket = {});

// The project directory as the call uses it: absolute and normalised; "." or empty is the cwd.
std::string resolve_project_dir(const std::string& project_dir);

}  // namespace zelk
