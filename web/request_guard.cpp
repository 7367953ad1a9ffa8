#include "web/request_guard.h"

#include <string>

namespace zelk {

bool is_loopback_host(std::string_view host, int port) {
    if (port <= 0) return false;
    const std::string port_suffix = ':' + std::to_string(port);
    for (const std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
        if (host.size() == name.size() + port_suffix.size() && host.starts_with(name) && host.ends_with(port_suffix))
            return true;
    }
    return false;
}

bool is_own_origin(std::string_view origin, int port) {
    constexpr std::string_view SCHEME = "http://";
    return origin.starts_with(SCHEME) && is_loopback_host(origin.substr(SCHEME.size()), port);
}

}  // namespace zelk
