#pragma once
// The process-wide record shared by the tool call, the web service, the push
// channel and the desktop shell. Exactly one lives in a process (owned by
// ServiceCore); tests build their own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/feedback_result.h"
#include "base/guarded.h"
#include "base/shared_text.h"

namespace zelk {

class SessionManager;
class HttpServer;
class PushChannel;

inline constexpr const char* NEW_WINDOW_TITLE = "Corvane AI v" ZELK_VERSION;
// The title older versions gave the window; a window still carrying it is renamed.
inline constexpr const char* WINDOW_TITLE = "MCP AI zelk v" ZELK_VERSION;
inline constexpr std::size_t SUMMARY_HISTORY_LIMIT = 200;

// The report the page shows, where it comes from and which model wrote it: replaced and
// read as one, so no reader sees one report's text with another's project.
struct CurrentReport {
    SharedText summary;
    std::string project_dir;
    std::string model_name;
};

// One entry of the report history (summary_history()).
struct ReportEntry {
    SharedText summary;
    std::string timestamp;
    std::string project_dir;
};

// The show-window hook the desktop shell installs; called with no address by the rendezvous.
using ShowWindowFunc = std::function<void(const std::optional<std::string>& url)>;

// One zelk_back call's claim on the feedback slot. Only RunState reads or writes it.
struct FeedbackWait {
    std::uint64_t ticket = 0;
    std::optional<FeedbackResult> result;  // the delivered reply or the stop result
    bool superseded = false;               // a newer call took the slot over
    bool cancelled = false;                // the client cancelled the request
};
using WaitTicket = std::shared_ptr<FeedbackWait>;

struct WaitOutcome {
    // ClientLimit: the call returned before its client's fixed time-out; the round stays open.
    enum class Kind { Reply, QueuedReply, TimedOut, Superseded, Cancelled, ClientLimit };
    Kind kind = Kind::TimedOut;
    FeedbackResult result;  // for Reply and QueuedReply
};

enum class Delivery { HandedOver, Queued };

// Why the last wait ended without a reply, as the page is told ("" while none did).
inline constexpr const char* WAIT_ENDED_CANCELLED = "cancelled";
inline constexpr const char* WAIT_ENDED_CLIENT_LIMIT = "client_limit";
inline constexpr const char* WAIT_ENDED_TIMEOUT = "timeout";

// A round whose call returned before its client's time-out: the report stays shown, and the
// agent's next call with the resume marker (or the same report) waits on for its reply.
struct OpenRound {
    SharedText summary;
    std::chrono::steady_clock::time_point started;  // the session time-out runs on from here
};

// The limits of one wait: the session time-out and the client's, whichever comes first.
struct WaitLimits {
    std::optional<std::chrono::milliseconds> session;
    std::optional<std::chrono::milliseconds> client;

    WaitLimits() = default;
    WaitLimits(std::nullopt_t) {}
    // The session time-out alone.
    WaitLimits(std::optional<std::chrono::milliseconds> session_limit) : session(session_limit) {}
    template <class Rep, class Period>
    WaitLimits(std::chrono::duration<Rep, Period> session_limit)
        : session(std::chrono::duration_cast<std::chrono::milliseconds>(session_limit)) {}
    WaitLimits(std::optional<std::chrono::milliseconds> session_limit, std::optional<std::chrono::milliseconds> client_limit)
        : session(session_limit), client(client_limit) {}
};

class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // ---- Feedback slot, pending slot and standby: one guard for the whole hand-over ----

    // Start of a zelk_back call: a wait still running for an older call ends as superseded,
    // and the slot is cleared for this call.
    WaitTicket open_call();

    // Standby: a new conversation that has no stored record until the first reply creates it.
    void enter_standby(SharedText summary, std::string project_dir);
    void leave_standby();
    bool standby_mode() const;
    SharedText standby_summary() const;
    std::string standby_project_dir() const;

    // Takes the queued reply, leaving the pending slot empty.
    std::optional<FeedbackResult> take_pending();
    bool has_pending() const;
    // Queues a reply, replacing any queued before.
    void queue_reply(FeedbackResult result);

    // Marks the slot as waiting (waiting_for_feedback()) and waits until a reply or stop arrives, the limit passes,
    // the call is superseded or cancelled. A reply queued since the caller last looked is
    // taken at once (QueuedReply), completing the round as a delivery would. On a time-out
    // the round is marked timed out (unless in standby) and standby ends, in the same step.
    // At the client's limit nothing changes but the open round, which is recorded.
    WaitOutcome wait_for_reply(const WaitTicket& ticket, WaitLimits limits, SessionManager& sessions);

    // The round of a reply the call took from the pending slot itself: creates the standby
    // conversation if one is due and completes the round, as a delivery would.
    void complete_queued_round(const FeedbackResult& result, SessionManager& sessions);

    // A user's reply: handed to the waiting call (creating the standby conversation and
    // completing the round in the store) or queued when no call waits or the wait is served.
    Delivery deliver_reply(FeedbackResult result, SessionManager& sessions);

    // The page's stop: ends a waiting call with the stop text. False when no call waits.
    bool stop_wait();

    // The client cancelled the request behind this ticket; ends its wait like a stop, but the
    // call returns Cancelled. Works before the wait has started, too.
    void cancel_wait(const WaitTicket& ticket);

    bool waiting_for_feedback() const;

    // The reason the last wait ended without a reply, or "" (cleared when a call waits again).
    std::string wait_ended() const;
    // The round left open when the last call returned at its client's limit, if any.
    std::optional<OpenRound> open_round() const;
    // Records the round a call left at its client's limit (an open round is kept as it is).
    void keep_round_open(OpenRound round);
    // A new report ends any open round; a resumed call keeps it.
    void close_open_round();

    // ---- Plain fields, each read and replaced whole ----
    Guarded<CurrentReport> _current;
    Guarded<std::string> _last_session_model;

    std::atomic<int> _server_port{0};
    Guarded<std::shared_ptr<HttpServer>> _http_server;
    std::atomic<int> _ws_port{0};  // 0: push channel not started
    Guarded<std::shared_ptr<PushChannel>> _ws_server;

    std::atomic<bool> _desktop_mode{false};
    Guarded<ShowWindowFunc> _show_window_func;
    std::atomic<bool> _page_loaded{false};
    std::atomic<bool> _mcp_server_running{false};

    // Keeps the newest SUMMARY_HISTORY_LIMIT entries.
    void append_report(ReportEntry entry);
    std::vector<ReportEntry> summary_history() const;

private:
    // Standby creation and round completion for a reply handed to a call; slot guard held.
    void complete_round_locked(const FeedbackResult& result, SessionManager& sessions);

    mutable std::mutex slot_mutex_;
    std::condition_variable slot_signal_;
    std::uint64_t next_ticket_ = 1;
    WaitTicket active_;  // the call that owns the slot, if any
    bool waiting_ = false;
    std::optional<FeedbackResult> pending_;
    bool standby_mode_ = false;
    SharedText standby_summary_;
    std::string standby_project_dir_;
    std::string wait_ended_;
    std::optional<OpenRound> open_round_;

    Guarded<std::vector<ReportEntry>> summary_history_;
};

inline constexpr const char* STOP_FEEDBACK_TEXT = "[用户中止] 用户主动停止了当前任务";
inline constexpr const char* TIMEOUT_FEEDBACK_TEXT = "[超时] 未在规定时间内收到用户反馈";

}  // namespace zelk
