#pragma once
// The system's own wait for one socket, under the portable loop of socket_wait.h.
#include <chrono>

#include "web/socket_wait.h"

namespace zelk {

// The longest single wait: a stop is seen within it. milliseconds::max() where the
// shutdown of the socket wakes the wait by itself.
extern const std::chrono::milliseconds SOCKET_STOP_CHECK;

// Waits at most `limit` (max(): without one). 1: ready; 0: not yet, or interrupted; -1: an
// error, in `error`.
int poll_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                boost::system::error_code& error);

}  // namespace zelk
