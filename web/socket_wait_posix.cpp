#include "web/socket_wait.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace zelk {

bool wait_for_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                     const std::atomic<bool>& stop, boost::system::error_code& error) {
    using clock = std::chrono::steady_clock;
    const bool forever = limit == std::chrono::milliseconds::max();
    const auto deadline = forever ? clock::time_point::max() : clock::now() + limit;
    pollfd entry{socket, static_cast<short>(event == SocketEvent::readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        // A shutdown of the socket wakes the poll; the flag then says why.
        if (stop.load()) {
            error = boost::asio::error::operation_aborted;
            return false;
        }
        int wait = -1;
        if (!forever) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        const int n = ::poll(&entry, 1, wait);
        if (n > 0 && !stop.load()) return true;
        if (n == 0) {
            error = boost::asio::error::timed_out;
            return false;
        }
        if (n < 0 && errno != EINTR) {
            error = boost::system::error_code(errno, boost::system::system_category());
            return false;
        }
    }
}

void shut_down_socket(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

}  // namespace zelk
