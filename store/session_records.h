#pragma once
// The texts of sessions.json that SessionManager reads and writes: the list's layout, and
// the members a change adds to a record. Shared by the store's own files only.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/record_index.h"

namespace zelk::session_records {

using ordered_json = nlohmann::ordered_json;

// The file is the list as dump_pretty writes it: each record one level deep.
inline constexpr std::string_view LIST_OPENING = "[\n  ";
inline constexpr std::string_view RECORD_SEPARATOR = ",\n  ";
inline constexpr std::string_view LIST_CLOSING = "\n]";
inline constexpr std::string_view EMPTY_LIST = "[]";

inline bool has_status(const RecordFields& fields, std::string_view status) { return fields.status == status; }

inline bool has_id(const RecordFields& fields, const std::string& id) { return fields.id == id; }

// A message of the conversation, with room for an image count.
ordered_json message(const char* role, const std::string& text, const std::string& now);
void append_message(ordered_json& record, ordered_json entry);

}  // namespace zelk::session_records
