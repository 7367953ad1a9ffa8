#pragma once
// The local HTTP API and page server.
#include <memory>

namespace zelk {

class ServiceCore;
class HttpServer;

// Binds 127.0.0.1:port (throws when the port is taken), starts the accept thread, writes
// the port file when asked and starts the push channel when it is not running yet.
std::shared_ptr<HttpServer> run_http_server(ServiceCore& core, int port, bool write_port_file = true);

}  // namespace zelk
