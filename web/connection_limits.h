#pragma once
// How long a connection of the local services may stay silent or slow, and how many may be
// open at once. Each server reads these when it starts; the defaults suit a page that stays
// open for days, tests shorten them.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zelk {

struct ConnectionLimits {
    // An HTTP connection with no byte moving in either direction for this long is closed.
    std::chrono::milliseconds http_idle = std::chrono::seconds(60);
    // The whole wait for a request's header, counted from when the connection starts waiting
    // for it. Unlike the idle limit, a client trickling a byte at a time cannot stretch it.
    std::chrono::milliseconds http_header = std::chrono::seconds(60);
    // A request body must arrive at this average rate once the grace has passed; a page on
    // the loopback sends many megabytes a second.
    std::chrono::milliseconds http_body_grace = std::chrono::seconds(10);
    std::uint64_t http_min_body_bytes_per_second = 16 * 1024;
    // After a refusal the rest of the request is read and dropped for this long, so that the
    // client reads the answer instead of a reset from unread bytes.
    std::chrono::milliseconds http_linger = std::chrono::seconds(5);
    // HTTP connections open at once, one thread each. At the cap, the connection that has
    // waited longest for its header makes room for the newcomer.
    std::size_t http_connections = 256;
    // Bytes of request bodies all connections may hold at once: one largest reply (512 MB) and
    // half another.
    std::uint64_t http_body_bytes_in_flight = std::uint64_t{768} << 20;
    // A WebSocket that has not finished its upgrade by then is closed.
    std::chrono::milliseconds ws_handshake = std::chrono::seconds(30);
    // A WebSocket peer that sends nothing for this long, not even the answer to the protocol
    // ping sent at half of it, is closed. Browsers answer those pings by themselves.
    std::chrono::milliseconds ws_idle = std::chrono::seconds(300);
};

ConnectionLimits& connection_limits();

}  // namespace zelk
