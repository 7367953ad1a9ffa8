#include "web/push_messages.h"

#include "base/json_file.h"

namespace zelk {

using nlohmann::ordered_json;

// Written by hand: the library's member macros write into an object that sorts its keys.

void to_json(ordered_json& json, const InitMessage& message) {
    json = {{"type", "init"},
            {"session_status", message.session_status},
            {"summary", message.summary},
            {"project_directory", message.project_directory},
            {"ws_port", message.ws_port},
            {"model_name", message.model_name}};
}

namespace {

// The members after the report, in the order the page has always received them.
ordered_json after_the_report(const NewSessionMessage& message) {
    ordered_json rest{{"standby", message.standby},
                      {"session_id", message.session_id},
                      {"project_directory", message.project_directory},
                      {"model_name", message.model_name}};
    if (message.answered) rest["answered"] = true;
    return rest;
}

}  // namespace

void to_json(ordered_json& json, const NewSessionMessage& message) {
    json = {{"type", "new_session"}, {"summary", std::string(message.summary)}};
    for (auto& [key, value] : after_the_report(message).items()) json[key] = std::move(value);
}

std::string to_line(const NewSessionMessage& message) {
    return dump_line_with_text({{"type", "new_session"}}, "summary", message.summary, after_the_report(message));
}

void to_json(ordered_json& json, const TimeoutInfoMessage& message) {
    json = {{"type", "timeout_info"},
            {"timeout_seconds", message.timeout_seconds},
            {"session_timeout_enabled", message.session_timeout_enabled}};
}

void to_json(ordered_json& json, const WaitResumedMessage&) { json = {{"type", "wait_resumed"}}; }

void to_json(ordered_json& json, const WaitEndedMessage& message) {
    json = {{"type", "wait_ended"}, {"reason", message.reason}, {"session_status", message.session_status}};
}

void to_json(ordered_json& json, const FeedbackPendingMessage& message) {
    json = {{"type", "feedback_pending"}, {"message", message.message}};
}

void to_json(ordered_json& json, const PongMessage&) { json = {{"type", "pong"}}; }

}  // namespace zelk
