#include "base/json_members.h"

#include "base/json_truthiness.h"

namespace zelk {

std::string string_member(const nlohmann::ordered_json& object, const char* key, std::string_view fallback) {
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string(fallback);
}

bool member_is_truthy(const nlohmann::ordered_json& object, const char* key) {
    const auto member = object.find(key);
    return member != object.end() && json_is_truthy(*member);
}

}  // namespace zelk
