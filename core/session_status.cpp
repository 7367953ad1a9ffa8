#include "core/session_status.h"

#include "core/service_core.h"

namespace zelk {

nlohmann::ordered_json visible_session_id(ServiceCore& core) {
    if (core.state.standby_mode()) return nullptr;
    const auto id = core._session_mgr.current_session_id();
    return id ? nlohmann::ordered_json(*id) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json wait_ended_reason(RunState& state) {
    const std::string reason = state.wait_ended();
    return reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(reason);
}

nlohmann::ordered_json session_status(ServiceCore& core) {
    RunState& state = core.state;
    return {{"waiting", state.waiting_for_feedback()},
            {"has_pending", state.has_pending()},
            {"session_id", visible_session_id(core)},
            {"standby", state.standby_mode()},
            {"mcp_connected", state._mcp_server_running.load()},
            {"wait_ended", wait_ended_reason(state)}};
}

}  // namespace zelk
