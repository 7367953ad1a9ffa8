#include <winsock2.h>

#include <climits>

#include "web/socket_poll.h"

namespace zelk {

// A shutdown does not wake WSAPoll: a wait looks at its stop flag this often.
const std::chrono::milliseconds SOCKET_STOP_CHECK{100};

int poll_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                boost::system::error_code& error) {
    WSAPOLLFD entry{socket, static_cast<SHORT>(event == SocketEvent::readable ? POLLRDNORM : POLLWRNORM), 0};
    const INT wait = limit.count() > INT_MAX ? -1 : static_cast<INT>(limit.count());
    const int n = ::WSAPoll(&entry, 1, wait);
    if (n != SOCKET_ERROR) return n > 0 ? 1 : 0;
    error = boost::system::error_code(::WSAGetLastError(), boost::system::system_category());
    return -1;
}

void shut_down_socket(SocketHandle socket) { ::shutdown(socket, SD_BOTH); }

}  // namespace zelk
