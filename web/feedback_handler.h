#pragma once
// The HTTP API: a parsed request in, its reply out, chosen by the route table in
// feedback_handler.cpp. Knows nothing of sockets; the server hands it a parsed request and
// writes what it returns.
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

class ServiceCore;

struct HttpRequest {
    std::string method;
    std::string target;        // as sent, query string included
    std::string content_type;  // empty when absent
    std::string body;          // exactly the bytes the Content-Length announced

    // The body as text; throws std::invalid_argument when it is not UTF-8.
    const std::string& body_text() const;
};

struct HttpResponse {
    unsigned status = 200;
    std::string content_type;   // header left out when empty
    std::string cache_control;  // header left out when empty
    std::string body;
};

// A JSON reply: one line, non-ASCII as itself, no-cache.
HttpResponse json_reply(const nlohmann::ordered_json& data, unsigned status = 200);

// One instance per request. handle() throws when the request has to end without a response
// (a body that is not UTF-8 where text is expected, a JSON body that is not an object where
// one is expected, a store failure); the server then closes the connection.
class FeedbackHandler {
public:
    // Takes the request over: a handler may let the body go as soon as it has parsed it.
    FeedbackHandler(ServiceCore& core, HttpRequest request);
    HttpResponse handle();

private:
    ServiceCore& core_;
    HttpRequest request_;
};

}  // namespace zelk
