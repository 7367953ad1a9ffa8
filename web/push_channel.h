#pragma once
// The WebSocket push channel that keeps every open page live.
#include <nlohmann/json.hpp>

namespace zelk {

class ServiceCore;

// Picks a free port into _ws_port and starts the channel's own io_context thread.
void _start_ws_server(ServiceCore& core);
// Serialises once and posts a send-to-all onto the channel's loop; returns at once.
void broadcast_ws_message(ServiceCore& core, const nlohmann::ordered_json& message);

}  // namespace zelk
