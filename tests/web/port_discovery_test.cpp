// Free ports, the port file and the probe of a running instance, with their stderr lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>

#include "base/json_file.h"
#include "base/utf8_path.h"
#include "web/port_discovery.h"
#include "web_service_fixture.h"

namespace zelk {
namespace {

using testing::asio::ip::tcp;

class PortDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { port_file_ = dir_ / "storage" / "active_port"; }

    void write_raw(const std::string& content) {
        std::filesystem::create_directories(port_file_.parent_path());
        std::ofstream(port_file_, std::ios::binary) << content;
    }

    // The probe's result and what it printed on standard error.
    std::pair<int, std::string> probe() {
        ::testing::internal::CaptureStderr();
        const int port = get_active_mcp_port(port_file_);
        return {port, ::testing::internal::GetCapturedStderr()};
    }

    testing::TempDir scratch_;
    const std::filesystem::path dir_ = scratch_.path();
    std::filesystem::path port_file_;
};

// A loopback listener that accepts nothing itself; the system completes the handshake.
class Listener {
public:
    Listener() : acceptor_(io_, tcp::endpoint(testing::asio::ip::address_v4::loopback(), 0)) {}
    int port() const { return acceptor_.local_endpoint().port(); }
    tcp::acceptor& acceptor() { return acceptor_; }

private:
    testing::asio::io_context io_;
    tcp::acceptor acceptor_;
};

TEST_F(PortDiscoveryTest, FreePortCanBeBoundRightAway) {
    const int port = get_free_port();
    ASSERT_GT(port, 0);
    ASSERT_LT(port, 65536);
    testing::asio::io_context io;
    tcp::acceptor taker(io, tcp::v4());
    testing::beast::error_code error;
    taker.bind(tcp::endpoint(testing::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), error);
    EXPECT_FALSE(error) << error.message();
}

TEST_F(PortDiscoveryTest, PortFileHoldsOnlyTheDigitsPrivately) {
    _write_port_file(port_file_, 51234);
    EXPECT_EQ(read_whole_file(port_file_), "51234");
#ifndef _WIN32  // Windows keeps no such modes: there the folder is private by its place in the profile
    EXPECT_EQ(std::filesystem::status(port_file_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(port_file_.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
#endif
    _write_port_file(port_file_, 80);
    EXPECT_EQ(read_whole_file(port_file_), "80");

    // A storage path that cannot be a directory: silently nothing.
    std::ofstream(dir_ / "blocker") << "file";
    EXPECT_NO_THROW(_write_port_file(dir_ / "blocker" / "active_port", 1234));
}

TEST_F(PortDiscoveryTest, ProbeReportsEachOutcome) {
    auto [missing, missing_log] = probe();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(missing_log, "[port_detect] Port file not found: " + utf8_from_path(port_file_) + "\n");

    Listener listener;
    const std::string port = std::to_string(listener.port());
    for (const std::string content : {port, port + "\n", "  " + port + " \r\n\t", "+" + port}) {
        write_raw(content);
        auto [alive, alive_log] = probe();
        EXPECT_EQ(alive, listener.port()) << content;
        EXPECT_EQ(alive_log, "[port_detect] Read port " + port + " from file\n[port_detect] Port " + port + " is alive!\n");
    }

    for (const std::string content : {"letters", "", "12ab", "1 2", "70000", "-5", "99999999999999999999"}) {
        write_raw(content);
        auto [bad, bad_log] = probe();
        EXPECT_EQ(bad, 0) << content;
        EXPECT_TRUE(bad_log.starts_with("[port_detect] Error: ")) << bad_log;
        EXPECT_EQ(bad_log.find('\n'), bad_log.size() - 1) << bad_log;
    }

    const int dead_port = get_free_port();
    write_raw(std::to_string(dead_port));
    auto [dead, dead_log] = probe();
    EXPECT_EQ(dead, 0);
    EXPECT_EQ(dead_log, "[port_detect] Read port " + std::to_string(dead_port) + " from file\n[port_detect] Port " +
                            std::to_string(dead_port) + " not responding (err=" +
                            std::to_string(testing::asio::error::connection_refused) + ")\n");

    std::filesystem::remove(port_file_);
    std::filesystem::create_directories(port_file_);  // a directory where the file should be
    auto [unreadable, unreadable_log] = probe();
    EXPECT_EQ(unreadable, 0);
    EXPECT_TRUE(unreadable_log.starts_with("[port_detect] Error: ")) << unreadable_log;
}

// Answers every connection with the given bytes, then closes it, until it goes.
class CannedServer {
public:
    explicit CannedServer(std::string answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] {
            for (;;) {
                testing::beast::error_code error;
                if (!wait_for_socket(listener_.acceptor().native_handle(), SocketEvent::readable,
                                     std::chrono::milliseconds::max(), stopping_, error))
                    return;
                tcp::socket client = listener_.acceptor().accept(error);
                if (error) return;
                char buffer[1024];
                client.read_some(testing::asio::buffer(buffer), error);
                testing::asio::write(client, testing::asio::buffer(answer_), error);
            }
        });
    }
    ~CannedServer() {
        stopping_ = true;
        shut_down_socket(listener_.acceptor().native_handle());
        thread_.join();
    }
    int port() const { return listener_.port(); }

private:
    Listener listener_;
    std::string answer_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST_F(PortDiscoveryTest, OnlyOurOwnServiceIsTakenForOurs) {
    testing::WebService ours;
    ours.start_web();
    EXPECT_TRUE(serves_our_page(ours.http_port()));

    const std::string json_header = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    for (const std::string answer : {
             std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"),
             json_header + "{}",
             json_header + R"({"waiting": "no", "has_pending": false, "standby": false, "mcp_connected": false, "session_id": null})",
             std::string("HTTP/1.1 404 Not Found\r\n\r\n") + R"({"waiting": false, "has_pending": false, "standby": false, "mcp_connected": false, "session_id": null})",
             std::string("SSH-2.0-OpenSSH_9.2\r\n"),
             std::string(),
         }) {
        CannedServer foreign(answer);
        EXPECT_FALSE(serves_our_page(foreign.port())) << answer;
    }
    CannedServer lookalike(json_header + R"({"waiting": false, "has_pending": false, "session_id": null, "standby": false, "mcp_connected": true})");
    EXPECT_TRUE(serves_our_page(lookalike.port()));
    EXPECT_FALSE(serves_our_page(get_free_port()));
}

}  // namespace
}  // namespace zelk
