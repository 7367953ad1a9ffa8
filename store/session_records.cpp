#include "store/session_records.h"

#include "base/json_object_room.h"

namespace zelk::session_records {

// Built member by member with room for an image count: an initializer list, or a member
// added to a full object, would copy a text of megabytes again.
ordered_json message(const char* role, const std::string& text, const std::string& now) {
    ordered_json entry = object_with_room(4);
    entry["role"] = role;
    entry["text"] = text;
    entry["timestamp"] = now;
    return entry;
}

void append_message(ordered_json& record, ordered_json entry) {
    auto& messages = record["messages"];
    if (!messages.is_array()) messages = ordered_json::array();
    messages.push_back(std::move(entry));
}

}  // namespace zelk::session_records
