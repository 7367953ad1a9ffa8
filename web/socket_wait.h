#pragma once
// Waiting for a socket of ours with a limit, and a way for another thread to end the wait.
#include <atomic>
#include <chrono>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace zelk {

// The system's own handle of an Asio socket (a descriptor, or a SOCKET on Windows).
using SocketHandle = boost::asio::detail::socket_type;

enum class SocketEvent { readable, writable };

// Waits until the socket is ready for `event` (a peer that ended or failed counts: the next
// call tells what happened), `limit` has passed (error timed_out, false) or `stop` is set
// (error operation_aborted, false). milliseconds::max() waits without a limit. Readable on
// a listening socket: a connection waits to be accepted.
bool wait_for_socket(SocketHandle socket, SocketEvent event, std::chrono::milliseconds limit,
                     const std::atomic<bool>& stop, boost::system::error_code& error);

// Ends both directions of the socket, from any thread. Set the waiter's `stop` first: not
// every system wakes a waiting thread for the shutdown alone.
void shut_down_socket(SocketHandle socket);

}  // namespace zelk
