#pragma once
// The WebSocket push channel that keeps every open page live.
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

class ServiceCore;

class PushChannel {
public:
    virtual ~PushChannel() = default;
    virtual int port() const = 0;
    virtual std::size_t client_count() const = 0;
    // Hands an already serialised message to the loop, which sends it to every client.
    virtual void send_to_all(std::string text) = 0;
    // Ends the loop and its connections. The service never stops its channel; tests do.
    virtual void stop() = 0;
};

// Picks a free port into _ws_port and starts the channel's own io_context thread.
void _start_ws_server(ServiceCore& core);
// The same on a given port; does nothing when _ws_port is already set. A port that cannot be
// opened leaves _ws_port set and the channel off (one "[ws] " line), so no second start is tried.
void start_push_channel(ServiceCore& core, int port);
// Serialises once and posts a send-to-all onto the channel's loop; returns at once.
void broadcast_ws_message(ServiceCore& core, const nlohmann::ordered_json& message);
// The same for a message that `serialise` writes, called only when a page is there to get it.
void broadcast_ws_text(ServiceCore& core, const std::function<std::string()>& serialise);

}  // namespace zelk
