#pragma once
// Only our own page may drive the service: Host and Origin checks against DNS rebinding
// and cross-site requests.
#include <string_view>

namespace zelk {

// Host header exactly "127.0.0.1:<port>" or "localhost:<port>".
bool is_loopback_host(std::string_view host, int port);
// Origin exactly "http://127.0.0.1:<port>" or "http://localhost:<port>".
bool is_own_origin(std::string_view origin, int port);

}  // namespace zelk
