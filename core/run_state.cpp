#include "core/run_state.h"

#include "base/diagnostics.h"
#include "store/session_manager.h"

namespace zelk {

WaitTicket RunState::open_call() {
    std::lock_guard lock(slot_mutex_);
    if (active_ && !active_->result) {
        active_->superseded = true;
        waiting_ = false;
        slot_signal_.notify_all();
    }
    active_ = std::make_shared<FeedbackWait>();
    active_->ticket = next_ticket_++;
    wait_ended_.clear();  // a call is here again
    return active_;
}

void RunState::enter_standby(SharedText summary, std::string project_dir) {
    std::lock_guard lock(slot_mutex_);
    standby_mode_ = true;
    standby_summary_ = std::move(summary);
    standby_project_dir_ = std::move(project_dir);
}

void RunState::leave_standby() {
    std::lock_guard lock(slot_mutex_);
    standby_mode_ = false;
}

bool RunState::standby_mode() const {
    std::lock_guard lock(slot_mutex_);
    return standby_mode_;
}

SharedText RunState::standby_summary() const {
    std::lock_guard lock(slot_mutex_);
    return standby_summary_;
}

std::string RunState::standby_project_dir() const {
    std::lock_guard lock(slot_mutex_);
    return standby_project_dir_;
}

std::optional<FeedbackResult> RunState::take_pending() {
    std::lock_guard lock(slot_mutex_);
    std::optional<FeedbackResult> taken;
    taken.swap(pending_);
    return taken;
}

bool RunState::has_pending() const {
    std::lock_guard lock(slot_mutex_);
    return pending_.has_value();
}

void RunState::queue_reply(FeedbackResult result) {
    std::lock_guard lock(slot_mutex_);
    pending_ = std::move(result);
}

void RunState::complete_round_locked(const FeedbackResult& result, SessionManager& sessions) {
    open_round_.reset();
    // The reply goes to the agent whatever the disk says; a store that cannot record the
    // round is reported, and the round is simply missing from the history.
    try {
        if (standby_mode_) sessions.create_session_id(standby_summary_, standby_project_dir_);
        sessions.complete_session(result.feedback, result.images);
    } catch (const std::exception& error) {
        diagnostic("[store] ", std::string("The reply was handed over but could not be recorded: ") + error.what());
    }
    standby_mode_ = false;
}

void RunState::complete_queued_round(const FeedbackResult& result, SessionManager& sessions) {
    std::lock_guard lock(slot_mutex_);
    complete_round_locked(result, sessions);
}

WaitOutcome RunState::wait_for_reply(const WaitTicket& ticket, WaitLimits limits, SessionManager& sessions) {
    std::unique_lock lock(slot_mutex_);
    if (ticket->superseded) return {WaitOutcome::Kind::Superseded, {}};
    if (ticket->cancelled) {
        wait_ended_ = WAIT_ENDED_CANCELLED;
        open_round_.reset();
        return {WaitOutcome::Kind::Cancelled, {}};
    }
    if (pending_) {
        // A reply queued after the caller's own check: serve it now instead of waiting.
        WaitOutcome outcome{WaitOutcome::Kind::QueuedReply, std::move(*pending_)};
        pending_.reset();
        complete_round_locked(outcome.result, sessions);
        return outcome;
    }

    waiting_ = true;
    wait_ended_.clear();
    const bool client_first = limits.client && (!limits.session || *limits.client < *limits.session);
    const auto limit = client_first ? limits.client : limits.session;
    auto ended = [&] { return ticket->result || ticket->superseded || ticket->cancelled; };
    if (limit)
        slot_signal_.wait_for(lock, *limit, ended);
    else
        slot_signal_.wait(lock, ended);
    if (active_ == ticket) waiting_ = false;

    // Moved out: the slot keeps an empty reply, which still marks the wait as answered.
    if (ticket->result) return {WaitOutcome::Kind::Reply, std::move(*ticket->result)};
    if (ticket->superseded) return {WaitOutcome::Kind::Superseded, {}};
    if (ticket->cancelled) {
        wait_ended_ = WAIT_ENDED_CANCELLED;
        open_round_.reset();
        return {WaitOutcome::Kind::Cancelled, {}};
    }
    if (client_first) {
        // The round, standby included, stays as it is for the call that resumes it.
        wait_ended_ = WAIT_ENDED_CLIENT_LIMIT;
        return {WaitOutcome::Kind::ClientLimit, {}};
    }
    // Time-out: give up in the same step that lowers the flag, so no reply slips in between.
    if (!standby_mode_) sessions.timeout_session();
    standby_mode_ = false;
    wait_ended_ = WAIT_ENDED_TIMEOUT;
    open_round_.reset();
    return {WaitOutcome::Kind::TimedOut, {}};
}

Delivery RunState::deliver_reply(FeedbackResult result, SessionManager& sessions) {
    {
        std::lock_guard lock(slot_mutex_);
        if (!(waiting_ && active_ && !active_->result)) {
            pending_ = std::move(result);
            return Delivery::Queued;
        }
        complete_round_locked(result, sessions);
        active_->result = std::move(result);
    }
    // Signalled after the guard is released, so the woken call does not block on it at once.
    slot_signal_.notify_all();
    return Delivery::HandedOver;
}

bool RunState::stop_wait() {
    {
        std::lock_guard lock(slot_mutex_);
        if (!(waiting_ && active_ && !active_->result)) return false;
        active_->result = FeedbackResult{STOP_FEEDBACK_TEXT, {}, {}, {}, {}};
    }
    slot_signal_.notify_all();
    return true;
}

void RunState::cancel_wait(const WaitTicket& ticket) {
    std::lock_guard lock(slot_mutex_);
    if (ticket->result) return;
    ticket->cancelled = true;
    slot_signal_.notify_all();
}

std::string RunState::wait_ended() const {
    std::lock_guard lock(slot_mutex_);
    return wait_ended_;
}

std::optional<OpenRound> RunState::open_round() const {
    std::lock_guard lock(slot_mutex_);
    return open_round_;
}

void RunState::keep_round_open(OpenRound round) {
    std::lock_guard lock(slot_mutex_);
    if (!open_round_) open_round_ = std::move(round);
}

void RunState::close_open_round() {
    std::lock_guard lock(slot_mutex_);
    open_round_.reset();
}

bool RunState::waiting_for_feedback() const {
    std::lock_guard lock(slot_mutex_);
    return waiting_;
}

void RunState::append_report(ReportEntry entry) {
    summary_history_.with([&](std::vector<ReportEntry>& history) {
        history.push_back(std::move(entry));
        if (history.size() > SUMMARY_HISTORY_LIMIT)
            history.erase(history.begin(), history.end() - SUMMARY_HISTORY_LIMIT);
    });
}

std::vector<ReportEntry> RunState::summary_history() const { return summary_history_.get(); }

}  // namespace zelk
