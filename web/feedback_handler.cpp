#include "web/feedback_handler.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "page/html_template.h"
#include "page/logo_png.h"
#include "core/service_core.h"
#include "core/session_status.h"
#include "base/json_file.h"
#include "base/json_input.h"
#include "base/json_members.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "store/vscode_bridge.h"
#include "web/chat_export.h"
#include "web/feedback_intake.h"
#include "web/listing_query.h"
#include "web/page_template.h"

namespace zelk {
namespace {

constexpr const char* JSON_CONTENT_TYPE = "application/json; charset=utf-8";
constexpr const char* NO_CACHE = "no-cache";

// What a handler is given: the service, the request (a handler may take its body over) and
// the request's path, without query or fragment.
struct RouteInput {
    ServiceCore& core;
    HttpRequest& request;
    std::string_view path;
};
using Handler = HttpResponse (*)(RouteInput&);

struct Route {
    std::string_view method;
    // The path exactly, or "prefix*suffix": any path that starts with the prefix and ends
    // with the suffix. The two ends may overlap, so "/api/session/delete" is the delete of
    // the conversation "delete".
    std::string_view path;
    Handler handler;
};

bool path_matches(std::string_view pattern, std::string_view path) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return path == pattern;
    return path.starts_with(pattern.substr(0, star)) && path.ends_with(pattern.substr(star + 1));
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

// The n-th "/"-separated field of the path ("" when there are fewer).
std::string_view path_field(std::string_view path, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t slash = path.find('/');
        if (slash == std::string_view::npos) return {};
        path.remove_prefix(slash + 1);
    }
    return path.substr(0, path.find('/'));
}

std::string_view last_path_segment(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// --- Replies ---

HttpResponse json_text_reply(std::string body) { return {200, JSON_CONTENT_TYPE, NO_CACHE, std::move(body)}; }
ordered_json ok_reply() { return {{"status", "ok"}}; }
ordered_json status_error(const char* error) { return {{"status", "error"}, {"error", error}}; }
HttpResponse not_found() { return json_reply({{"error", "not found"}}, 404); }

// The store keeps a change it could not write and tries again at the next save; the user is
// told now, so a refused disk is not mistaken for a saved change.
constexpr const char* NOT_SAVED = "The change could not be saved to disk";

// `data` once the conversations' change is on disk, else a 500 in the status shape.
HttpResponse answer_saved(ServiceCore& core, const ordered_json& data) {
    if (core._session_mgr.flush()) return json_reply(data);
    return json_reply(status_error(NOT_SAVED), 500);
}

// The body as JSON; an empty body reads as {}, anything unreadable as an empty object.
ordered_json _read_json_body(const HttpRequest& request) {
    if (request.body.empty()) return ordered_json::object();
    if (!utf8::is_valid(request.body)) return ordered_json::object();
    return try_parse_json_input(request.body).value_or(ordered_json::object());
}

// --- The page and the logo ---

HttpResponse _serve_static_file(ServiceCore& core, const std::string& filename, const std::string& content_type) {
    const auto path = core._storage_dir / filename;
    std::error_code error;
    std::optional<std::string> content;
    if (std::filesystem::is_regular_file(path, error)) content = read_whole_file(path);
    if (!content && filename == "logo.png") content = std::string(LOGO_PNG);  // ours, when the user placed none
    if (!content) return HttpResponse{404, "", "", ""};
    return HttpResponse{200, content_type, "public, max-age=86400", std::move(*content)};
}

HttpResponse _serve_main_page(ServiceCore& core) {
    RunState& state = core.state;
    const bool standby = state.standby_mode();
    const std::string session_id = standby ? "standby" : core._session_mgr.current_session_id().value_or("unknown");
    const std::string summary = state._current.get().summary;
    return HttpResponse{200, "text/html; charset=utf-8", NO_CACHE,
                        fill_page_template(HTML_TEMPLATE, {summary, session_id, standby, state._ws_port})};
}

// --- Conversations ---

HttpResponse session_list(ServiceCore& core, const HttpRequest& request) {
    const auto page = listing_page(query_of(request.target));
    if (!page) return json_reply(status_error("Invalid query"), 400);
    return json_text_reply(core._session_mgr.session_list_json(page->offset_in_memory(), page->limit));
}

HttpResponse session_search(ServiceCore& core, const HttpRequest& request) {
    const std::string_view query = query_of(request.target);
    const auto page = listing_page(query);
    const SearchText wanted = search_text(query);
    if (!page || wanted.error) return json_reply(status_error(page ? wanted.error : "Invalid query"), 400);
    const CaselessFinder finder(wanted.text);
    return json_text_reply(core._session_mgr.search_json(finder, page->offset_in_memory(), page->limit));
}

ordered_json current_session(ServiceCore& core) {
    RunState& state = core.state;
    const bool standby = state.standby_mode();
    ordered_json session_id = nullptr;
    ordered_json session = nullptr;
    if (!standby) {
        if (const auto id = core._session_mgr.current_session_id()) {
            session_id = *id;
            if (auto record = core._session_mgr.get_session(*id)) session = std::move(*record);
        }
    }
    const CurrentReport current = state._current.get();
    return {{"session_id", session_id},
            {"summary", current.summary},
            {"session", session},
            {"standby", standby},
            {"project_directory", current.project_dir}};
}

HttpResponse one_session(ServiceCore& core, std::string_view id) {
    if (auto record = core._session_mgr.get_session(std::string(id))) return json_reply(*record);
    return not_found();
}

HttpResponse delete_session(ServiceCore& core, std::string_view id) {
    if (!core._session_mgr.delete_session(std::string(id))) return json_reply(status_error("Session not found"), 404);
    return answer_saved(core, ok_reply());
}

HttpResponse rename_session(ServiceCore& core, const HttpRequest& request, std::string_view id) {
    const ordered_json data = try_parse_json_input(request.body_text()).value_or(nullptr);
    const bool readable = data.is_object() && (!data.contains("title") || data["title"].is_string());
    if (!readable) return json_reply(status_error("Invalid JSON"), 400);
    const std::string title = text::strip_utf8(string_member(data, "title"));
    if (!title.empty() && core._session_mgr.rename_session(std::string(id), title)) return answer_saved(core, ok_reply());
    return json_reply(status_error("Session not found or empty title"), 400);
}

HttpResponse _handle_switch_session(ServiceCore& core, const HttpRequest& request) {
    const ordered_json data = try_parse_json_input(request.body_text()).value_or(nullptr);
    if (!data.is_object()) return json_reply(status_error("Invalid JSON"), 400);
    const auto id = data.find("session_id");
    const std::string session_id = id == data.end() ? "" : id->is_string() ? id->get<std::string>() : "";
    const bool known = (id == data.end() || id->is_string()) && core._session_mgr.switch_to_session(session_id);
    if (!known) return json_reply(status_error("Session not found"), 404);
    if (const auto record = core._session_mgr.get_session(session_id)) {
        core.state._current.with([&](CurrentReport& current) { current.summary = string_member(*record, "summary"); });
    }
    return answer_saved(core, ok_reply());
}

// --- Settings ---

HttpResponse _handle_save_settings(ServiceCore& core, const HttpRequest& request) {
    try {
        if (!core._settings_mgr.update(parse_json_input(request.body_text())))
            return json_reply({{"error", NOT_SAVED}}, 500);
    } catch (const JsonInputError& e) {
        return json_reply({{"error", e.what()}}, 400);
    } catch (const std::invalid_argument& e) {
        return json_reply({{"error", e.what()}}, 400);
    }
    return json_reply(core._settings_mgr.get_all());
}

HttpResponse reset_settings(ServiceCore& core) {
    if (core._settings_mgr.reset()) return json_reply(core._settings_mgr.get_all());
    return json_reply({{"error", NOT_SAVED}}, 500);
}

HttpResponse save_vscode_auto_approve(const HttpRequest& request) {
    const ordered_json data = _read_json_body(request);
    if (!data.is_object()) throw std::invalid_argument("auto-approve body is not a JSON object");
    const bool enabled = member_is_truthy(data, "enabled");
    const bool success = _write_vscode_auto_approve(enabled);
    return json_reply({{"success", success}, {"enabled", enabled}});
}

// --- Reports and counts ---

ordered_json summary_history(ServiceCore& core) {
    ordered_json history = ordered_json::array();
    for (const ReportEntry& entry : core.state.summary_history())
        history.push_back({{"summary", entry.summary}, {"timestamp", entry.timestamp}, {"project_dir", entry.project_dir}});
    return {{"history", std::move(history)},
            {"current_summary", core.state._current.get().summary},
            {"current_feedback", nullptr},
            {"current_images", ordered_json::array()}};
}

// Missing or malformed members count 0; stored counts beyond the range count as its end.
std::int64_t number_member(const ordered_json& record, const char* key) {
    const auto member = record.find(key);
    if (member == record.end() || !member->is_number()) return 0;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        return value > std::uint64_t(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(value);
    }
    if (member->is_number_integer()) return member->get<std::int64_t>();
    const double value = member->get<double>();
    if (!(value == value)) return 0;  // NaN
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(value);
}
std::int64_t list_length(const ordered_json& record, const char* key) {
    const auto member = record.find(key);
    return member != record.end() && member->is_array() ? static_cast<std::int64_t>(member->size()) : 0;
}
// Sums that stop at the ends of the range instead of overflowing.
void add_saturating(std::int64_t& sum, std::int64_t value) {
    if (__builtin_add_overflow(sum, value, &sum)) sum = value > 0 ? INT64_MAX : INT64_MIN;
}

ordered_json stats(ServiceCore& core) {
    const ordered_json all = core._session_mgr.get_all_sessions();
    std::int64_t completed = 0, timed_out = 0, images = 0, messages = 0;
    for (const ordered_json& record : all) {
        const auto status = record.find("status");
        const bool has_status = status != record.end();
        completed += has_status && *status == "completed";
        timed_out += has_status && *status == "timeout";
        add_saturating(images, number_member(record, "image_count"));
        add_saturating(messages, list_length(record, "messages"));
    }
    return {{"total_sessions", all.size()},
            {"completed_sessions", completed},
            {"timeout_sessions", timed_out},
            {"total_images", images},
            {"total_messages", messages}};
}

// --- The table ---

// The first route whose method and path match answers. A GET that no route lists gets the
// page; a POST, "not found"; any other method, 501.
const Route ROUTES[] = {
    {"GET", "/api/sessions", [](RouteInput& in) { return json_text_reply(in.core._session_mgr.sessions_json()); }},
    {"GET", "/api/session-list", [](RouteInput& in) { return session_list(in.core, in.request); }},
    {"GET", "/api/session-search", [](RouteInput& in) { return session_search(in.core, in.request); }},
    {"GET", "/api/current-session", [](RouteInput& in) { return json_reply(current_session(in.core)); }},
    {"GET", "/api/session/*", [](RouteInput& in) { return one_session(in.core, last_path_segment(in.path)); }},
    {"GET", "/api/settings", [](RouteInput& in) { return json_reply(in.core._settings_mgr.get_all()); }},
    {"GET", "/api/vscode-auto-approve",
     [](RouteInput&) { return json_reply({{"enabled", _read_vscode_auto_approve()}}); }},
    {"GET", "/api/session-status", [](RouteInput& in) { return json_reply(session_status(in.core)); }},
    {"GET", "/api/summary-history", [](RouteInput& in) { return json_reply(summary_history(in.core)); }},
    {"GET", "/api/ws-port",
     [](RouteInput& in) {
         const int port = in.core.state._ws_port;
         return json_reply({{"ws_port", port ? ordered_json(port) : ordered_json(nullptr)}});
     }},
    {"GET", "/api/stats", [](RouteInput& in) { return json_reply(stats(in.core)); }},
    {"GET", "/logo.png", [](RouteInput& in) { return _serve_static_file(in.core, "logo.png", "image/png"); }},
    {"GET", "*", [](RouteInput& in) { return _serve_main_page(in.core); }},

    {"POST", "/api/session/*/delete", [](RouteInput& in) { return delete_session(in.core, path_field(in.path, 3)); }},
    {"POST", "/api/session/*/rename",
     [](RouteInput& in) { return rename_session(in.core, in.request, path_field(in.path, 3)); }},
    {"POST", "/api/sessions/clear",
     [](RouteInput& in) {
         in.core._session_mgr.clear_sessions();
         return answer_saved(in.core, ok_reply());
     }},
    {"POST", "/api/force-new-conversation",
     [](RouteInput& in) {
         in.core._session_mgr.force_new_conversation();
         return json_reply(ok_reply());
     }},
    {"POST", "/api/stop",
     [](RouteInput& in) {
         const bool stopped = in.core.state.stop_wait();
         return json_reply({{"status", "ok"}, {"stopped", stopped}});
     }},
    {"POST", "/api/switch-session", [](RouteInput& in) { return _handle_switch_session(in.core, in.request); }},
    {"POST", "/api/settings", [](RouteInput& in) { return _handle_save_settings(in.core, in.request); }},
    {"POST", "/api/settings/reset", [](RouteInput& in) { return reset_settings(in.core); }},
    {"POST", "/api/vscode-auto-approve", [](RouteInput& in) { return save_vscode_auto_approve(in.request); }},
    {"POST", "/api/export", [](RouteInput& in) { return handle_export(_read_json_body(in.request)); }},
    {"POST", "/submit", [](RouteInput& in) { return _handle_submit(in.core, in.request); }},
};

}  // namespace

const std::string& HttpRequest::body_text() const {
    if (!utf8::is_valid(body)) throw std::invalid_argument("request body is not UTF-8");
    return body;
}

HttpResponse json_reply(const ordered_json& data, unsigned status) {
    return {status, JSON_CONTENT_TYPE, NO_CACHE, dump_line(data)};
}

FeedbackHandler::FeedbackHandler(ServiceCore& core, HttpRequest request) : core_(core), request_(std::move(request)) {}

HttpResponse FeedbackHandler::handle() {
    RouteInput input{core_, request_, path_of(request_.target)};
    bool method_known = false;
    for (const Route& route : ROUTES) {
        if (route.method != request_.method) continue;
        method_known = true;
        if (path_matches(route.path, input.path)) return route.handler(input);
    }
    if (method_known) return not_found();
    return json_reply({{"error", "Unsupported method (" + utf8::repair(request_.method) + ")"}}, 501);
}

}  // namespace zelk
