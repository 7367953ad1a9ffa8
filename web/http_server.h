#pragma once
// The local HTTP API and page server.
#include <memory>

namespace zelk {

class ServiceCore;

class HttpServer {
public:
    virtual ~HttpServer() = default;
    virtual int port() const = 0;
    // Stops accepting, ends the open connections and waits for their threads. The service
    // itself never stops its server (it ends with the process); hosts with a shorter life do.
    virtual void stop() = 0;
};

// Binds 127.0.0.1:port (throws when the port is taken), starts the accept thread, writes
// the port file when asked and starts the push channel when it is not running yet.
std::shared_ptr<HttpServer> run_http_server(ServiceCore& core, int port, bool write_port_file = true);

}  // namespace zelk
