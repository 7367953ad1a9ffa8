#pragma once
// The listening socket of both local services: IPv4 loopback only, never another interface.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace zelk {

// Throws when the port is taken.
inline boost::asio::ip::tcp::acceptor listen_on_loopback(boost::asio::io_context& io, int port) {
    namespace asio = boost::asio;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    asio::ip::tcp::acceptor acceptor(io, endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor;
}

}  // namespace zelk
