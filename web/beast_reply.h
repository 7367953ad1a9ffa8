#pragma once
// Our replies in Beast's form, for the two servers that speak HTTP (the API and the push
// channel's upgrade). Included only by their translation units.
#include <boost/beast/http.hpp>

#include "web/feedback_handler.h"

namespace zelk {

inline boost::beast::http::response<boost::beast::http::string_body> to_beast_response(HttpResponse&& reply,
                                                                                        unsigned version,
                                                                                        bool keep_alive) {
    namespace http = boost::beast::http;
    http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
    if (!reply.content_type.empty()) response.set(http::field::content_type, reply.content_type);
    if (!reply.cache_control.empty()) response.set(http::field::cache_control, reply.cache_control);
    response.body() = std::move(reply.body);
    response.keep_alive(keep_alive);
    response.prepare_payload();
    return response;
}

// A request turned away before it is served: {"error": reason}, and the connection ends.
inline boost::beast::http::response<boost::beast::http::string_body> refusal_response(unsigned status,
                                                                                       const char* reason) {
    return to_beast_response(json_reply({{"error", reason}}, status), 11, false);
}

}  // namespace zelk
