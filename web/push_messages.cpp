#include "web/push_messages.h"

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

void to_json(ordered_json& json, const NewSessionMessage& message) {
    json = {{"type", "new_session"},
            {"summary", message.summary},
            {"standby", message.standby},
            {"session_id", message.session_id},
            {"project_directory", message.project_directory},
            {"model_name", message.model_name}};
    if (message.answered) json["answered"] = true;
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
