#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "web/socket_poll.h"

namespace zelk {

// A shutdown of the socket wakes the poll; the stop flag then says why.
const std::chrono::milliseconds SOCKET_STOP_CHECK = std::chrono::milliseconds::max();

int poll_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                boost::system::error_code& error) {
    pollfd entry{socket, static_cast<short>(event == SocketEvent::readable ? POLLIN : POLLOUT), 0};
    const int wait = limit == std::chrono::milliseconds::max()
                         ? -1
                         : static_cast<int>(std::clamp<long long>(limit.count(), 0, INT_MAX));
    const int n = ::poll(&entry, 1, wait);
    if (n >= 0 || errno == EINTR) return n > 0 ? 1 : 0;
    error = boost::system::error_code(errno, boost::system::system_category());
    return -1;
}

void shut_down_socket(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

}  // namespace zelk
