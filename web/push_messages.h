#pragma once
// The messages the push channel sends to the page, one type each. Each writes its own JSON:
// "type" first, then its members in the order the page has always received them.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

// The first message of every connection: where the service stands.
struct InitMessage {
    nlohmann::ordered_json session_status;
    std::string summary;
    std::string project_directory;
    int ws_port = 0;
    std::string model_name;
};

// A report to show. The report is only looked at while the message is written: a report
// may be hundreds of megabytes, and the line is written straight from it.
struct NewSessionMessage {
    std::string_view summary;
    bool standby = false;
    nlohmann::ordered_json session_id;  // null in standby
    std::string project_directory;
    std::string model_name;
    // A reply queued before the report went back with it: the agent, not the user, has the
    // turn. Written only when true.
    bool answered = false;
};

// The wait's limit for the page's countdown; 0 seconds is no limit.
struct TimeoutInfoMessage {
    long long timeout_seconds = 0;
    nlohmann::ordered_json session_timeout_enabled;  // the setting as stored
};

// An agent came back for a round it left open: the page waits again.
struct WaitResumedMessage {};

// Nobody waits for the user any more, and why.
struct WaitEndedMessage {
    nlohmann::ordered_json reason;
    nlohmann::ordered_json session_status;
};

// A reply arrived while no call waited and is queued.
struct FeedbackPendingMessage {
    std::string message;
};

// The answer to a client's ping.
struct PongMessage {};

void to_json(nlohmann::ordered_json& json, const InitMessage& message);
void to_json(nlohmann::ordered_json& json, const NewSessionMessage& message);
// The message as one line, the report escaped into it without a copy of its own.
std::string to_line(const NewSessionMessage& message);
void to_json(nlohmann::ordered_json& json, const TimeoutInfoMessage& message);
void to_json(nlohmann::ordered_json& json, const WaitResumedMessage& message);
void to_json(nlohmann::ordered_json& json, const WaitEndedMessage& message);
void to_json(nlohmann::ordered_json& json, const FeedbackPendingMessage& message);
void to_json(nlohmann::ordered_json& json, const PongMessage& message);

}  // namespace zelk
