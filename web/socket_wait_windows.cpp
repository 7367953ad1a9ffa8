#include "web/socket_wait.h"

#include <winsock2.h>

#include <algorithm>

namespace zelk {

namespace {
// A shutdown does not wake WSAPoll: the wait looks at its stop flag this often.
constexpr std::chrono::milliseconds STOP_CHECK{100};
}  // namespace

bool wait_for_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                     const std::atomic<bool>& stop, boost::system::error_code& error) {
    using clock = std::chrono::steady_clock;
    const bool forever = limit == std::chrono::milliseconds::max();
    const auto deadline = forever ? clock::time_point::max() : clock::now() + limit;
    WSAPOLLFD entry{socket, static_cast<SHORT>(event == SocketEvent::readable ? POLLRDNORM : POLLWRNORM), 0};
    for (;;) {
        if (stop.load()) {
            error = boost::asio::error::operation_aborted;
            return false;
        }
        auto wait = STOP_CHECK;
        if (!forever) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                error = boost::asio::error::timed_out;
                return false;
            }
            wait = std::min(left, STOP_CHECK);
        }
        entry.revents = 0;
        const int n = ::WSAPoll(&entry, 1, static_cast<INT>(wait.count()));
        if (n > 0 && !stop.load()) return true;
        if (n == SOCKET_ERROR) {
            error = boost::system::error_code(::WSAGetLastError(), boost::system::system_category());
            return false;
        }
    }
}

void shut_down_socket(SocketHandle socket) { ::shutdown(socket, SD_BOTH); }

}  // namespace zelk
