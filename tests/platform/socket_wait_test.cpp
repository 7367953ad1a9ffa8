// Waits on sockets end when bytes arrive, when their limit passes, and at once when another
// thread stops them; a stopping HTTP server does not wait for its idle connections.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "web/socket_wait.h"
#include "web/web_service_fixture.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::asio::ip::tcp;
using clock_type = std::chrono::steady_clock;

struct ConnectedPair {
    testing::asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(testing::asio::ip::address_v4::loopback(), 0)};
    tcp::socket ours{io}, theirs{io};
    ConnectedPair() {
        ours.connect(acceptor.local_endpoint());
        acceptor.accept(theirs);
    }
};

TEST(SocketWait, EndsOnBytesOnItsLimitAndOnAStop) {
    ConnectedPair pair;
    std::atomic<bool> stop{false};
    testing::beast::error_code error;

    auto started = clock_type::now();
    EXPECT_FALSE(wait_for_socket(pair.ours.native_handle(), SocketEvent::readable, 150ms, stop, error));
    EXPECT_EQ(error, testing::asio::error::timed_out);
    EXPECT_GE(clock_type::now() - started, 140ms);

    EXPECT_TRUE(wait_for_socket(pair.ours.native_handle(), SocketEvent::writable, 1s, stop, error));
    testing::asio::write(pair.theirs, testing::asio::buffer("x", 1));
    EXPECT_TRUE(wait_for_socket(pair.ours.native_handle(), SocketEvent::readable, 5s, stop, error));

    // The listening socket is readable once a connection waits to be accepted.
    EXPECT_FALSE(wait_for_socket(pair.acceptor.native_handle(), SocketEvent::readable, 50ms, stop, error));
    tcp::socket caller(pair.io);
    caller.connect(pair.acceptor.local_endpoint());
    EXPECT_TRUE(wait_for_socket(pair.acceptor.native_handle(), SocketEvent::readable, 5s, stop, error));

    // A waiter with nothing to read is ended by another thread.
    char byte;
    pair.ours.read_some(testing::asio::buffer(&byte, 1));
    testing::beast::error_code stopped_error;
    std::thread waiter([&] {
        wait_for_socket(pair.ours.native_handle(), SocketEvent::readable, 30s, stop, stopped_error);
    });
    std::this_thread::sleep_for(100ms);
    started = clock_type::now();
    stop = true;
    shut_down_socket(pair.ours.native_handle());
    waiter.join();
    EXPECT_EQ(stopped_error, testing::asio::error::operation_aborted);
    EXPECT_LT(clock_type::now() - started, 2s);
}

TEST(SocketWait, AStoppingServerEndsItsIdleConnectionsAtOnce) {
    testing::WebService service;
    service.start_web();
    testing::RawConnection between_requests(service.http_port());
    between_requests.send("GET /api/session-status HTTP/1.1\r\nHost: " + service.host() + "\r\n\r\n");
    ASSERT_NE(between_requests.receive(500ms).received.find("200 OK"), std::string::npos);
    testing::RawConnection mid_header(service.http_port());
    mid_header.send("GET / HTTP/1.1\r\n");
    std::this_thread::sleep_for(100ms);

    const auto started = clock_type::now();
    service.state()._http_server.get()->stop();
    EXPECT_LT(clock_type::now() - started, 2s);  // the idle limit is a minute
    EXPECT_TRUE(between_requests.receive(2s).closed_by_server);
    EXPECT_TRUE(mid_header.receive(2s).closed_by_server);
}

}  // namespace
}  // namespace zelk
