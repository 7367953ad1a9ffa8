#include "service/rendezvous.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "desktop/browser_launcher.h"
#include "desktop/window_raise.h"
#include "service/model_name.h"
#include "service/reply_composer.h"
#include "service/zelk_back_arguments.h"
#include "core/service_core.h"
#include "base/local_time.h"
#include "web/http_server.h"
#include "web/port_discovery.h"
#include "web/push_channel.h"
#include "web/push_messages.h"
#include "core/session_status.h"
#include "core/timings.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

namespace {

// Sends a progress notification at a fixed interval until it goes out of scope.
class ProgressTicker {
public:
    explicit ProgressTicker(mcp::ToolCallContext& ctx) {
        if (!ctx.has_progress_token()) return;
        thread_ = std::thread([this, &ctx] {
            std::unique_lock lock(mutex_);
            const auto interval = timings().progress_interval;
            while (!stop_signal_.wait_for(lock, interval, [this] { return stopped_; }))
                ctx.send_progress("等待用户反馈中");
        });
    }
    ~ProgressTicker() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_signal_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stop_signal_;
    bool stopped_ = false;
    std::thread thread_;
};

// `answered`: a reply queued before the report went back with it, so the agent, not the
// user, has the turn. The line is only made when a page is there to read it.
void broadcast_new_session(ServiceCore& core, const SharedText& summary, const std::string& project_dir,
                           bool answered = false) {
    broadcast_ws_text(core, [&] {
        return to_line(NewSessionMessage{summary.str(), core.state.standby_mode(), visible_session_id(core),
                                         project_dir, core.state._current.get().model_name, answered});
    });
}

bool has_window_hook(ServiceCore& core) {
    return core.state._desktop_mode && static_cast<bool>(core.state._show_window_func.get());
}

// Presents the window; true when this was the first presentation. The first goes through
// the shell's hook, which also makes the hidden window visible, and then renames a window
// still carrying the older title. Later ones raise the window with the system's calls where
// it has them, else through the hook, whose show operation (show, restore, a short on-top
// pulse) raises it too.
bool present_window(ServiceCore& core) {
    const bool first = !core.state._page_loaded.exchange(true);
    if (!first && bring_window_to_front(NEW_WINDOW_TITLE, WINDOW_TITLE)) return first;
    try {
        if (auto hook = core.state._show_window_func.get()) hook(std::nullopt);
    } catch (...) {
    }
    if (first) retitle_window(WINDOW_TITLE, NEW_WINDOW_TITLE);
    return first;
}

void ensure_web_service(ServiceCore& core) {
    core.state._http_server.with([&](std::shared_ptr<HttpServer>& server) {
        if (server) return;
        int port = get_free_port();
        core.state._server_port = port;
        server = run_http_server(core, port);
    });
    if (core.state._ws_port == 0) _start_ws_server(core);
}

// The wait's limit, from the settings alone.
struct WaitLimit {
    ordered_json enabled_setting;  // as stored, for the page
    long long whole_seconds = 0;   // for the page's countdown; 0 is no limit
    std::optional<std::chrono::milliseconds> limit;
};

WaitLimit wait_limit(ServiceCore& core) {
    WaitLimit result;
    result.enabled_setting = core._settings_mgr.get("session_timeout_enabled", false);
    if (result.enabled_setting != true) return result;
    ordered_json minutes = core._settings_mgr.get("session_timeout_minutes", 30);
    if (!minutes.is_number() || !(minutes.get<double>() > 0)) return result;
    const double milliseconds = minutes.get<double>() * static_cast<double>(timings().wait_limit_minute.count());
    result.whole_seconds = static_cast<long long>(milliseconds / 1000);
    result.limit = std::chrono::milliseconds(static_cast<long long>(milliseconds));
    return result;
}

// The client's limit from the settings; 0 or anything unusable is none.
std::optional<std::chrono::milliseconds> client_wait_limit(ServiceCore& core) {
    const ordered_json seconds = core._settings_mgr.get("client_wait_limit_seconds", 0);
    if (!seconds.is_number() || !(seconds.get<double>() > 0)) return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(
        seconds.get<double>() * static_cast<double>(timings().client_wait_limit_second.count())));
}

// Tells the page the wait limit, then waits for the reply. A resumed round's session limit
// runs on from when its report was first shown.
WaitOutcome await_reply(ServiceCore& core, const WaitTicket& ticket,
                        std::optional<std::chrono::steady_clock::time_point> resumed_from) {
    const WaitLimit limit = wait_limit(core);
    std::optional<std::chrono::milliseconds> session_left = limit.limit;
    long long seconds_left = limit.whole_seconds;
    if (limit.limit && resumed_from) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *resumed_from);
        session_left = std::max(std::chrono::milliseconds(0), *limit.limit - elapsed);
        seconds_left = std::chrono::duration_cast<std::chrono::seconds>(*session_left).count();
    }
    broadcast_ws_message(core, TimeoutInfoMessage{seconds_left, limit.enabled_setting});
    return core.state.wait_for_reply(ticket, WaitLimits{session_left, client_wait_limit(core)}, core._session_mgr);
}

using OnTicket = std::function<void(const WaitTicket&)>;

struct CallStart {
    WaitTicket ticket;
    std::optional<FeedbackResult> queued;  // a reply given while no call waited
};

// The steps of every call once its report is in place: it becomes the waiting call (and the
// caller may watch it for cancellation), the page's service runs, and a reply the user gave
// while no call waited is taken, completing its round.
CallStart begin_call(ServiceCore& core, const OnTicket& on_ticket) {
    CallStart call{core.state.open_call(), std::nullopt};
    if (on_ticket) on_ticket(call.ticket);
    ensure_web_service(core);
    call.queued = core.state.take_pending();
    if (call.queued) core.state.complete_queued_round(*call.queued, core._session_mgr);
    return call;
}

bool is_resume_marker(std::string_view summary) {
    const auto first = summary.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    const auto last = summary.find_last_not_of(" \t\r\n");
    return summary.substr(first, last - first + 1) == RESUME_MARKER;
}

// The call that comes back for an open round: no new report, no new conversation, the same
// model; a reply given in between is returned at once.
WaitOutcome resume_wait(ServiceCore& core, const OpenRound& round, const OnTicket& on_ticket) {
    core._session_mgr.wait_until_loaded();
    CallStart call = begin_call(core, on_ticket);
    if (call.queued) return {WaitOutcome::Kind::QueuedReply, std::move(*call.queued)};
    broadcast_ws_message(core, WaitResumedMessage{});
    return await_reply(core, call.ticket, round.started);
}

}  // namespace

std::string resolve_project_dir(const std::string& project_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (project_dir.empty() || project_dir == ".") return cwd.string();
    fs::path resolved = (cwd / fs::path(project_dir)).lexically_normal();
    std::string text = resolved.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

WaitOutcome wait_for_feedback(ServiceCore& core, const SharedText& summary, const std::string& project_dir_argument,
                              const std::function<void(const WaitTicket&)>& on_ticket) {
    RunState& state = core.state;
    SessionManager& sessions = core._session_mgr;
    sessions.wait_until_loaded();  // a call made during start-up continues its conversation in the loaded store

    const std::string project_dir = resolve_project_dir(project_dir_argument);
    const auto started = std::chrono::steady_clock::now();
    state.close_open_round();  // a new report ends a round left open
    state.append_report({summary, iso_local_timestamp(), project_dir});

    const std::string model = state._current.get().model_name;
    const std::string last_model = state._last_session_model.get();
    if (!model.empty() && !last_model.empty() && model != last_model && !sessions.should_create_new())
        sessions.force_new_conversation();

    if (sessions.should_create_new()) {
        state.enter_standby(summary, project_dir);
    } else {
        state.leave_standby();
        sessions.update_current_session(summary);
    }
    state._last_session_model.set(model);

    state._current.with([&](CurrentReport& current) {
        current.summary = summary;
        current.project_dir = project_dir;
    });
    CallStart call = begin_call(core, on_ticket);
    if (call.queued) {
        if (has_window_hook(core)) present_window(core);
        std::this_thread::sleep_for(timings().later_presentation_pause);
        broadcast_new_session(core, summary, project_dir, true);
        return {WaitOutcome::Kind::QueuedReply, std::move(*call.queued)};
    }

    bool first_presentation = !state._page_loaded;
    if (has_window_hook(core)) {
        first_presentation = present_window(core);
    } else if (core._settings_mgr.get("auto_open_browser", true) == true) {
        open_in_default_browser("http://127.0.0.1:" + std::to_string(state._server_port.load()));
    }
    std::this_thread::sleep_for(first_presentation ? timings().first_presentation_pause
                                                   : timings().later_presentation_pause);
    broadcast_new_session(core, summary, project_dir);

    WaitOutcome outcome = await_reply(core, call.ticket, std::nullopt);
    if (outcome.kind == WaitOutcome::Kind::ClientLimit) state.keep_round_open({summary, started});
    return outcome;
}

ordered_json zelk_back(ServiceCore& core, ordered_json arguments, mcp::ToolCallContext& ctx) {
    ZelkBackArguments read = read_zelk_back_arguments(arguments);
    std::string summary = std::move(read.summary);
    const std::string project_dir = std::move(read.project_directory);
    std::string model_name = std::move(read.model_name);

    if (model_name.empty()) {
        if (auto found = extract_model_name(summary)) {
            model_name = found->model_name;
            summary = std::move(found->report);
        }
    }

    // The agent comes back for a round it left open at its client's limit.
    const std::optional<OpenRound> open = core.state.open_round();
    const bool marker = is_resume_marker(summary);
    if (marker && !open) return ordered_json::array({mcp::text_content(NOTHING_TO_WAIT_FOR_TEXT)});
    const bool resume = open && (marker || summary == open->summary);

    if (!resume && !model_name.empty())
        core.state._current.with([&](CurrentReport& current) { current.model_name = model_name; });

    ProgressTicker ticker(ctx);
    const auto on_ticket = [&](const WaitTicket& ticket) {
        ctx.on_cancel([&core, ticket] { core.state.cancel_wait(ticket); });
    };
    WaitOutcome outcome = resume ? resume_wait(core, *open, on_ticket)
                                 : wait_for_feedback(core, SharedText(std::move(summary)), project_dir, on_ticket);

    if (outcome.kind == WaitOutcome::Kind::Cancelled || outcome.kind == WaitOutcome::Kind::ClientLimit ||
        outcome.kind == WaitOutcome::Kind::TimedOut) {
        // The page says at once that nobody waits for the user any more, and why.
        broadcast_ws_message(core, WaitEndedMessage{wait_ended_reason(core.state), session_status(core)});
    }
    switch (outcome.kind) {
        case WaitOutcome::Kind::ClientLimit:
            return ordered_json::array({mcp::text_content(CLIENT_LIMIT_TEXT)});
        case WaitOutcome::Kind::Superseded:
            return ordered_json::array({mcp::text_content(SUPERSEDED_TEXT)});
        case WaitOutcome::Kind::Cancelled:
            return ordered_json::array();  // the client asked for no answer
        case WaitOutcome::Kind::TimedOut:
            outcome.result = FeedbackResult{TIMEOUT_FEEDBACK_TEXT, {}, {}, {}, {}};
            break;
        case WaitOutcome::Kind::Reply:
        case WaitOutcome::Kind::QueuedReply:
            break;
    }
    ordered_json content;
    // Composed while the store holds the record, which saves copying a long conversation.
    bool found = core._session_mgr.visit_current_session(
        [&](const ordered_json& conversation) { content = compose_tool_result(std::move(outcome.result), &conversation); });
    if (found) return content;
    return compose_tool_result(std::move(outcome.result), nullptr);
}

}  // namespace zelk
