#include "web/socket_wait.h"

#include <algorithm>

#include "web/socket_poll.h"

namespace zelk {

bool wait_for_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                     const std::atomic<bool>& stop, boost::system::error_code& error) {
    using clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const bool forever = limit == milliseconds::max();
    const auto deadline = forever ? clock::time_point::max() : clock::now() + limit;
    for (;;) {
        if (stop.load()) {
            error = boost::asio::error::operation_aborted;
            return false;
        }
        auto wait = SOCKET_STOP_CHECK;
        if (!forever) {
            const auto left = std::chrono::ceil<milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                error = boost::asio::error::timed_out;
                return false;
            }
            wait = std::min(left, wait);
        }
        const int ready = poll_socket(socket, event, wait, error);
        if (ready < 0) return false;
        if (ready > 0 && !stop.load()) return true;
    }
}

}  // namespace zelk
