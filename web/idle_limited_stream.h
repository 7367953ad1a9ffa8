#pragma once
// A blocking socket for Beast's synchronous reads and writes that gives up when nothing moves
// for a while, so a silent or half-sent request cannot hold its thread forever.
#include <poll.h>

#include <cerrno>
#include <chrono>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

namespace zelk {

class IdleLimitedStream {
public:
    using socket_type = boost::asio::ip::tcp::socket;
    using executor_type = socket_type::executor_type;

    IdleLimitedStream(socket_type& socket, std::chrono::milliseconds idle) : socket_(socket), idle_(idle) {}

    executor_type get_executor() { return socket_.get_executor(); }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        return ready(POLLIN, error) ? socket_.read_some(buffers, error) : 0;
    }
    template <class Buffers>
    std::size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        return ready(POLLOUT, error) ? socket_.write_some(buffers, error) : 0;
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
    // Waits until the socket is ready for `events`; a shutdown of the socket wakes it, too.
    bool ready(short events, boost::system::error_code& error) {
        pollfd entry{socket_.native_handle(), events, 0};
        for (;;) {
            const int n = ::poll(&entry, 1, static_cast<int>(idle_.count()));
            if (n > 0) return true;
            if (n == 0) {
                error = boost::asio::error::timed_out;
                return false;
            }
            if (errno != EINTR) {
                error = boost::system::error_code(errno, boost::system::system_category());
                return false;
            }
        }
    }

    socket_type& socket_;
    std::chrono::milliseconds idle_;
};

}  // namespace zelk
