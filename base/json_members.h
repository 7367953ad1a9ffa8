#pragma once
// Lenient reads of object members from outside data: a missing member or one of the wrong
// kind gives the fallback instead of an error.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

// The member when it is text, else the fallback.
std::string string_member(const nlohmann::ordered_json& object, const char* key, std::string_view fallback = "");
// True when the member is there and truthy (see json_is_truthy).
bool member_is_truthy(const nlohmann::ordered_json& object, const char* key);

}  // namespace zelk
