#pragma once
// How long a connection of the local services may stay silent. Each server reads these when
// it starts; the defaults suit a page that stays open for days, tests shorten them.
#include <chrono>

namespace zelk {

struct ConnectionLimits {
    // An HTTP connection with no byte moving in either direction for this long is closed.
    std::chrono::milliseconds http_idle = std::chrono::seconds(60);
    // A WebSocket that has not finished its upgrade by then is closed.
    std::chrono::milliseconds ws_handshake = std::chrono::seconds(30);
    // A WebSocket peer that sends nothing for this long, not even the answer to the protocol
    // ping sent at half of it, is closed. Browsers answer those pings by themselves.
    std::chrono::milliseconds ws_idle = std::chrono::seconds(300);
};

ConnectionLimits& connection_limits();

}  // namespace zelk
