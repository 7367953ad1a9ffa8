// Free ports, the port file and the probe of a running instance, with their stderr lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>

#include "base/json_file.h"
#include "web/port_discovery.h"
#include "web_service_fixture.h"

namespace zelk {
namespace {

class PortDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-port-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        port_file_ = dir_ / "storage" / "active_port";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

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

    std::filesystem::path dir_;
    std::filesystem::path port_file_;
};

// A loopback listener that accepts nothing itself; the kernel completes the handshake.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_;
    int port_;
};

TEST_F(PortDiscoveryTest, FreePortCanBeBoundRightAway) {
    const int port = get_free_port();
    ASSERT_GT(port, 0);
    ASSERT_LT(port, 65536);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST_F(PortDiscoveryTest, PortFileHoldsOnlyTheDigitsPrivately) {
    _write_port_file(port_file_, 51234);
    EXPECT_EQ(read_whole_file(port_file_), "51234");
    EXPECT_EQ(std::filesystem::status(port_file_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(port_file_.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    _write_port_file(port_file_, 80);
    EXPECT_EQ(read_whole_file(port_file_), "80");

    // A storage path that cannot be a directory: silently nothing.
    std::ofstream(dir_ / "blocker") << "file";
    EXPECT_NO_THROW(_write_port_file(dir_ / "blocker" / "active_port", 1234));
}

TEST_F(PortDiscoveryTest, ProbeReportsEachOutcome) {
    auto [missing, missing_log] = probe();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(missing_log, "[port_detect] Port file not found: " + port_file_.string() + "\n");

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
                            std::to_string(dead_port) + " not responding (err=" + std::to_string(ECONNREFUSED) + ")\n");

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
                const int client = ::accept(listener_.fd(), nullptr, nullptr);
                if (client < 0 || stopping_) {
                    if (client >= 0) ::close(client);
                    return;
                }
                char buffer[1024];
                (void)::recv(client, buffer, sizeof buffer, 0);
                (void)::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    ~CannedServer() {
        stopping_ = true;
        ::shutdown(listener_.fd(), SHUT_RDWR);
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
