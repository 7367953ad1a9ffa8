#pragma once
// The state of the waiting call as the page's status poll and the push channel's init show it.
#include <nlohmann/json.hpp>

namespace zelk {

class ServiceCore;
class RunState;

// null in standby, else the store's current conversation id (possibly null).
nlohmann::ordered_json visible_session_id(ServiceCore& core);
// Why the last wait ended without a reply ("cancelled", "client_limit", "timeout"), or null.
nlohmann::ordered_json wait_ended_reason(RunState& state);
// waiting, has_pending, session_id, standby, mcp_connected, wait_ended.
nlohmann::ordered_json session_status(ServiceCore& core);

}  // namespace zelk
