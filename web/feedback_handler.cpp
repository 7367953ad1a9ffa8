#include "web/feedback_handler.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "page/html_template.h"
#include "page/logo_png.h"
#include "core/service_core.h"
#include "base/json_file.h"
#include "base/json_input.h"
#include "base/json_members.h"
#include "base/percent_encoding.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "store/vscode_bridge.h"
#include "web/chat_export.h"
#include "web/page_template.h"
#include "core/session_status.h"

namespace zelk {
namespace {

constexpr const char* JSON_CONTENT_TYPE = "application/json; charset=utf-8";
constexpr const char* NO_CACHE = "no-cache";
constexpr std::string_view SESSION_PREFIX = "/api/session/";

std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find_first_of("?#"));
}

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

std::string_view query_of(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {};
    const std::string_view rest = target.substr(mark + 1);
    return rest.substr(0, rest.find('#'));
}

// Digits only (no sign, no blanks), within 64 bits.
std::optional<std::uint64_t> plain_decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, unsigned(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

// The page of the conversation listing a query asks for; nullopt when offset or limit is
// not a plain decimal integer or the limit is 0. Other members are ignored.
struct ListingPage {
    std::uint64_t offset = 0;
    std::uint64_t limit = 100;
    std::size_t offset_in_memory() const { return static_cast<std::size_t>(std::min<std::uint64_t>(offset, SIZE_MAX)); }
};
constexpr std::uint64_t LISTING_MAX_LIMIT = 500;

// Calls `visit(name, value)` for each member of a query string, in order.
template <typename Visit>
void for_each_query_member(std::string_view query, Visit&& visit) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view member = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t equals = member.find('=');
        visit(member.substr(0, equals),
              equals == std::string_view::npos ? std::string_view{} : member.substr(equals + 1));
    }
}

std::optional<ListingPage> listing_page(std::string_view query) {
    ListingPage page;
    bool valid = true;
    for_each_query_member(query, [&](std::string_view name, std::string_view value) {
        if (name != "offset" && name != "limit") return;
        const auto number = plain_decimal(value);
        if (!number || (name == "limit" && *number == 0)) valid = false;
        else (name == "offset" ? page.offset : page.limit) = *number;
    });
    if (!valid) return std::nullopt;
    page.limit = std::min(page.limit, LISTING_MAX_LIMIT);
    return page;
}

// The text a search asks for: the last "q" of the query, percent-decoded ('+' a space),
// without the white space around it. Longer texts are refused, not cut.
constexpr std::size_t SEARCH_TEXT_LIMIT = 200;  // code points
struct SearchText {
    std::string text;
    const char* error = nullptr;
};

SearchText search_text(std::string_view query) {
    std::string_view raw;
    for_each_query_member(query, [&](std::string_view name, std::string_view value) {
        if (name == "q") raw = value;
    });
    // Far beyond the limit even as %XX triplets of 4-byte characters: not decoded at all.
    if (raw.size() > SEARCH_TEXT_LIMIT * 12) return {{}, "Search text too long"};
    const std::string bytes = percent_decode_bytes(raw, true);
    if (!utf8::is_valid(bytes)) return {{}, "Search text is not UTF-8"};
    SearchText result{text::strip_utf8(bytes)};
    if (result.text.empty()) result.error = "Empty search text";
    else if (utf8::length(result.text) > SEARCH_TEXT_LIMIT) result.error = "Search text too long";
    return result;
}

ordered_json ok_reply() { return {{"status", "ok"}}; }
ordered_json status_error(const char* error) { return {{"status", "error"}, {"error", error}}; }
// The store keeps a change it could not write and tries again at the next save; the user is
// told now, so a refused disk is not mistaken for a saved change.
constexpr const char* NOT_SAVED = "The change could not be saved to disk";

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

}  // namespace

HttpResponse json_reply(const ordered_json& data, unsigned status) {
    return {status, JSON_CONTENT_TYPE, NO_CACHE, dump_line(data)};
}

FeedbackHandler::FeedbackHandler(ServiceCore& core, HttpRequest request)
    : core_(core), request_(std::move(request)), path_(path_of(request_.target)) {}

HttpResponse FeedbackHandler::handle() {
    if (request_.method == "GET")
        do_GET();
    else if (request_.method == "POST")
        do_POST();
    else
        _json_response({{"error", "Unsupported method (" + utf8::repair(request_.method) + ")"}}, 501);
    return std::move(response_);
}

void FeedbackHandler::do_GET() {
    SessionManager& sessions = core_._session_mgr;
    RunState& state = core_.state;
    if (path_ == "/api/sessions") {
        response_ = {200, JSON_CONTENT_TYPE, NO_CACHE, sessions.sessions_json()};
    } else if (path_ == "/api/session-list") {
        handle_session_list();
    } else if (path_ == "/api/session-search") {
        handle_session_search();
    } else if (path_ == "/api/current-session") {
        _json_response(current_session_reply());
    } else if (path_.starts_with(SESSION_PREFIX)) {
        if (auto record = sessions.get_session(std::string(last_path_segment(path_))))
            _json_response(*record);
        else
            _json_response({{"error", "not found"}}, 404);
    } else if (path_ == "/api/settings") {
        _json_response(core_._settings_mgr.get_all());
    } else if (path_ == "/api/vscode-auto-approve") {
        _json_response({{"enabled", _read_vscode_auto_approve()}});
    } else if (path_ == "/api/session-status") {
        _json_response(session_status(core_));
    } else if (path_ == "/api/summary-history") {
        _json_response(summary_history_reply());
    } else if (path_ == "/api/ws-port") {
        const int ws_port = state._ws_port;
        _json_response({{"ws_port", ws_port ? ordered_json(ws_port) : ordered_json(nullptr)}});
    } else if (path_ == "/api/stats") {
        _json_response(stats_reply());
    } else if (path_ == "/logo.png") {
        _serve_static_file("logo.png", "image/png");
    } else {
        _serve_main_page();
    }
}

void FeedbackHandler::do_POST() {
    SessionManager& sessions = core_._session_mgr;
    if (path_.starts_with(SESSION_PREFIX) && path_.ends_with("/delete")) {
        if (!sessions.delete_session(std::string(path_field(path_, 3))))
            _json_response(status_error("Session not found"), 404);
        else
            answer_saved(ok_reply());
    } else if (path_.starts_with(SESSION_PREFIX) && path_.ends_with("/rename")) {
        handle_rename(std::string(path_field(path_, 3)));
    } else if (path_ == "/api/sessions/clear") {
        sessions.clear_sessions();
        answer_saved(ok_reply());
    } else if (path_ == "/api/force-new-conversation") {
        sessions.force_new_conversation();
        _json_response(ok_reply());
    } else if (path_ == "/api/stop") {
        const bool stopped = core_.state.stop_wait();
        _json_response({{"status", "ok"}, {"stopped", stopped}});
    } else if (path_ == "/api/switch-session") {
        _handle_switch_session();
    } else if (path_ == "/api/settings") {
        _handle_save_settings();
    } else if (path_ == "/api/settings/reset") {
        if (core_._settings_mgr.reset())
            _json_response(core_._settings_mgr.get_all());
        else
            _json_response({{"error", NOT_SAVED}}, 500);
    } else if (path_ == "/api/vscode-auto-approve") {
        handle_vscode_auto_approve();
    } else if (path_ == "/api/export") {
        response_ = handle_export(_read_json_body());
    } else if (path_ == "/submit") {
        _handle_submit();
    } else {
        _json_response({{"error", "not found"}}, 404);
    }
}

const std::string& FeedbackHandler::body_text() const {
    if (!utf8::is_valid(request_.body)) throw std::invalid_argument("request body is not UTF-8");
    return request_.body;
}

ordered_json FeedbackHandler::_read_json_body() const {
    if (request_.body.empty()) return ordered_json::object();
    if (!utf8::is_valid(request_.body)) return ordered_json::object();
    return try_parse_json_input(request_.body).value_or(ordered_json::object());
}

void FeedbackHandler::_serve_static_file(const std::string& filename, const std::string& content_type) {
    const auto path = core_._storage_dir / filename;
    std::error_code error;
    std::optional<std::string> content;
    if (std::filesystem::is_regular_file(path, error)) content = read_whole_file(path);
    if (!content && filename == "logo.png") content = std::string(LOGO_PNG);  // ours, when the user placed none
    if (!content) {
        response_ = HttpResponse{404, "", "", ""};
        return;
    }
    response_ = HttpResponse{200, content_type, "public, max-age=86400", std::move(*content)};
}

void FeedbackHandler::_serve_main_page() {
    RunState& state = core_.state;
    const bool standby = state.standby_mode();
    const std::string session_id =
        standby ? "standby" : core_._session_mgr.current_session_id().value_or("unknown");
    const std::string summary = state._current.get().summary;
    response_ = HttpResponse{200, "text/html; charset=utf-8", NO_CACHE,
                             fill_page_template(HTML_TEMPLATE, {summary, session_id, standby, state._ws_port})};
}

void FeedbackHandler::_handle_save_settings() {
    ordered_json settings;
    try {
        settings = parse_json_input(body_text());
        if (!core_._settings_mgr.update(settings)) {
            _json_response({{"error", NOT_SAVED}}, 500);
            return;
        }
    } catch (const JsonInputError& e) {
        _json_response({{"error", e.what()}}, 400);
        return;
    } catch (const std::invalid_argument& e) {
        _json_response({{"error", e.what()}}, 400);
        return;
    }
    _json_response(core_._settings_mgr.get_all());
}

void FeedbackHandler::_json_response(const ordered_json& data, unsigned status) {
    response_ = json_reply(data, status);
}

void FeedbackHandler::answer_saved(const ordered_json& data) {
    if (core_._session_mgr.flush())
        _json_response(data);
    else
        _json_response(status_error(NOT_SAVED), 500);
}

void FeedbackHandler::handle_rename(const std::string& session_id) {
    const ordered_json data = try_parse_json_input(body_text()).value_or(nullptr);
    const bool readable = data.is_object() && (!data.contains("title") || data["title"].is_string());
    if (!readable) {
        _json_response(status_error("Invalid JSON"), 400);
        return;
    }
    const std::string title = text::strip_utf8(string_member(data, "title"));
    if (!title.empty() && core_._session_mgr.rename_session(session_id, title))
        answer_saved(ok_reply());
    else
        _json_response(status_error("Session not found or empty title"), 400);
}

void FeedbackHandler::handle_session_list() {
    const auto page = listing_page(query_of(request_.target));
    if (!page) {
        _json_response(status_error("Invalid query"), 400);
        return;
    }
    response_ = HttpResponse{200, JSON_CONTENT_TYPE, NO_CACHE,
                             core_._session_mgr.session_list_json(page->offset_in_memory(), page->limit)};
}

void FeedbackHandler::handle_session_search() {
    const std::string_view query = query_of(request_.target);
    const auto page = listing_page(query);
    const SearchText wanted = search_text(query);
    if (!page || wanted.error) {
        _json_response(status_error(page ? wanted.error : "Invalid query"), 400);
        return;
    }
    const CaselessFinder finder(wanted.text);
    response_ = HttpResponse{200, JSON_CONTENT_TYPE, NO_CACHE,
                             core_._session_mgr.search_json(finder, page->offset_in_memory(), page->limit)};
}

void FeedbackHandler::handle_vscode_auto_approve() {
    const ordered_json data = _read_json_body();
    if (!data.is_object()) throw std::invalid_argument("auto-approve body is not a JSON object");
    const bool enabled = member_is_truthy(data, "enabled");
    const bool success = _write_vscode_auto_approve(enabled);
    _json_response({{"success", success}, {"enabled", enabled}});
}

ordered_json FeedbackHandler::current_session_reply() {
    RunState& state = core_.state;
    const bool standby = state.standby_mode();
    ordered_json session_id = nullptr;
    ordered_json session = nullptr;
    if (!standby) {
        if (const auto id = core_._session_mgr.current_session_id()) {
            session_id = *id;
            if (auto record = core_._session_mgr.get_session(*id)) session = std::move(*record);
        }
    }
    const CurrentReport current = state._current.get();
    return {{"session_id", session_id},
            {"summary", current.summary},
            {"session", session},
            {"standby", standby},
            {"project_directory", current.project_dir}};
}

ordered_json FeedbackHandler::summary_history_reply() {
    ordered_json history = ordered_json::array();
    for (const ReportEntry& entry : core_.state.summary_history())
        history.push_back({{"summary", entry.summary}, {"timestamp", entry.timestamp}, {"project_dir", entry.project_dir}});
    return {{"history", std::move(history)},
            {"current_summary", core_.state._current.get().summary},
            {"current_feedback", nullptr},
            {"current_images", ordered_json::array()}};
}

ordered_json FeedbackHandler::stats_reply() {
    const ordered_json all = core_._session_mgr.get_all_sessions();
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

}  // namespace zelk
