#pragma once
// A blocking socket for Beast's synchronous reads and writes that gives up when nothing moves
// for a while, so a silent or half-sent request cannot hold its thread forever. Reads may be
// held to a deadline, or to a minimum average rate, that a trickle of bytes cannot stretch.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include "web/socket_wait.h"

namespace zelk {

class IdleLimitedStream {
public:
    using socket_type = boost::asio::ip::tcp::socket;
    using executor_type = socket_type::executor_type;
    using clock = std::chrono::steady_clock;

    // Waits end early, with operation_aborted, once `stop` is set.
    IdleLimitedStream(socket_type& socket, std::chrono::milliseconds idle, const std::atomic<bool>& stop)
        : socket_(socket), idle_(idle), stop_(stop) {}

    executor_type get_executor() { return socket_.get_executor(); }

    // Reads from now on fail once `limit` has passed.
    void read_within(std::chrono::milliseconds limit) {
        pace_ = Pace{clock::now() + limit, 0, 0};
    }
    // Reads from now on fail once they fall behind `bytes_per_second` on average, counted
    // after `grace`: every byte read buys its share of a second.
    void read_at_least(std::uint64_t bytes_per_second, std::chrono::milliseconds grace) {
        pace_ = Pace{clock::now() + grace, bytes_per_second, 0};
    }
    // Tells the peer that nothing more will be sent; reading goes on.
    void shutdown_sending() {
        boost::system::error_code ignored;
        socket_.shutdown(socket_type::shutdown_send, ignored);
    }
    // Reads are held to the idle limit alone.
    void read_freely() { pace_ = Pace{}; }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        if (!ready(SocketEvent::readable, read_deadline(), error)) return 0;
        const std::size_t n = socket_.read_some(buffers, error);
        pace_.bytes += n;
        return n;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        return ready(SocketEvent::writable, clock::time_point::max(), error) ? socket_.write_some(buffers, error) : 0;
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        boost::system::error_code error;
        const std::size_t n = read_some(buffers, error);
        if (error) throw boost::system::system_error(error);
        return n;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers) {
        boost::system::error_code error;
        const std::size_t n = write_some(buffers, error);
        if (error) throw boost::system::system_error(error);
        return n;
    }

private:
    struct Pace {
        clock::time_point start = clock::time_point::max();  // the deadline, before any byte's credit
        std::uint64_t bytes_per_second = 0;                  // 0: the deadline stays where it is
        std::uint64_t bytes = 0;                             // read since the pace was set
    };

    clock::time_point read_deadline() const {
        if (pace_.bytes_per_second == 0 || pace_.start == clock::time_point::max()) return pace_.start;
        const auto credit = std::chrono::duration<double>(double(pace_.bytes) / double(pace_.bytes_per_second));
        return pace_.start + std::chrono::duration_cast<clock::duration>(credit);
    }

    // Waits until the socket is ready for `event`, within the idle limit and the deadline.
    bool ready(SocketEvent event, clock::time_point deadline, boost::system::error_code& error) {
        auto wait = idle_;
        if (deadline != clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                error = boost::asio::error::timed_out;
                return false;
            }
            wait = std::min(left, idle_);
        }
        return wait_for_socket(socket_.native_handle(), event, wait, stop_, error);
    }

    socket_type& socket_;
    std::chrono::milliseconds idle_;
    const std::atomic<bool>& stop_;
    Pace pace_;
};

}  // namespace zelk
