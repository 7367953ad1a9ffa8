// The time one broadcast takes to reach every connected page: from the call of
// broadcast_ws_message until the last of N WebSocket clients (real loopback connections,
// one reading thread each) holds the message.
#include <sys/socket.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "core/service_core.h"
#include "web/push_channel.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelk-ws-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A page connected to the channel; its thread counts every message after init.
class Listener {
public:
    Listener(int port, std::atomic<int>& arrivals) : ws_(io_) {
        ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)));
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
        beast::flat_buffer init;
        ws_.read(init);
        thread_ = std::thread([this, &arrivals] {
            beast::flat_buffer buffer;
            beast::error_code error;
            for (;;) {
                ws_.read(buffer, error);
                if (error) return;
                buffer.consume(buffer.size());
                arrivals.fetch_add(1);
                arrivals.notify_all();
            }
        });
    }
    ~Listener() {
        ::shutdown(ws_.next_layer().native_handle(), SHUT_RDWR);
        thread_.join();
    }

private:
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_;
    std::thread thread_;
};

void BM_BroadcastToConnectedPages(benchmark::State& state) {
    const auto clients = static_cast<int>(state.range(0));
    const auto dir = make_temp_dir();
    {
        zelk::ServiceCore core(dir / "storage");
        zelk::_start_ws_server(core);
        std::atomic<int> arrivals{0};
        std::vector<std::unique_ptr<Listener>> pages;
        for (int i = 0; i < clients; ++i) pages.push_back(std::make_unique<Listener>(core.state._ws_port, arrivals));
        const auto channel = core.state._ws_server.get();
        while (channel->client_count() != static_cast<std::size_t>(clients)) std::this_thread::yield();

        const nlohmann::ordered_json message = {{"type", "new_session"},
                                                {"summary", std::string(2000, 'x') + " 完成了"},
                                                {"standby", false},
                                                {"session_id", "ab12cd34"},
                                                {"project_directory", "/home/user/project"},
                                                {"model_name", "model"}};
        int expected = 0;
        for (auto _ : state) {
            expected += clients;
            const auto start = std::chrono::steady_clock::now();
            zelk::broadcast_ws_message(core, message);
            for (int seen = arrivals.load(); seen < expected; seen = arrivals.load()) arrivals.wait(seen);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        pages.clear();
        channel->stop();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BroadcastToConnectedPages)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
