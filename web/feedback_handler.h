#pragma once
// The request handler of the HTTP API: both route tables and the replies of the page,
// the logo and the JSON routes. Knows nothing of sockets; the server hands it a parsed
// request and writes what it returns.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

class ServiceCore;

struct HttpRequest {
    std::string method;
    std::string target;        // as sent, query string included
    std::string content_type;  // empty when absent
    std::string body;          // exactly the bytes the Content-Length announced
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
    // Takes the request over: a reply's body is let go as soon as it has been parsed.
    FeedbackHandler(ServiceCore& core, HttpRequest request);
    HttpResponse handle();

    void do_GET();
    void do_POST();
    // The body as JSON; an empty body reads as {}, anything unreadable as an empty object.
    nlohmann::ordered_json _read_json_body() const;
    void _serve_static_file(const std::string& filename, const std::string& content_type);
    void _serve_main_page();
    void _handle_switch_session();
    void _handle_submit();
    void _handle_save_settings();
    void _json_response(const nlohmann::ordered_json& data, unsigned status = 200);
    // `data` once the conversations' change is on disk, else a 500 in the status shape.
    void answer_saved(const nlohmann::ordered_json& data);

private:
    // The body decoded as UTF-8; throws when it is not.
    const std::string& body_text() const;
    void handle_rename(const std::string& session_id);
    void handle_session_list();
    void handle_session_search();
    void handle_vscode_auto_approve();
    nlohmann::ordered_json current_session_reply();
    nlohmann::ordered_json summary_history_reply();
    nlohmann::ordered_json stats_reply();

    ServiceCore& core_;
    HttpRequest request_;
    std::string_view path_;
    HttpResponse response_;
};

}  // namespace zelk
