#include "base/json_object_room.h"

#include <algorithm>

namespace zelk {

using ordered_json = nlohmann::ordered_json;

ordered_json object_with_room(std::size_t members) {
    ordered_json object = ordered_json::object();
    object.get_ref<ordered_json::object_t&>().reserve(members);
    return object;
}

void make_room_for_member(ordered_json& object) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    if (members.size() < members.capacity()) return;
    ordered_json::object_t grown;
    grown.reserve(std::max<std::size_t>(4, 2 * members.size()));
    // Keys are copied (they are short), values moved.
    for (auto& member : members) grown.emplace_back(member.first, std::move(member.second));
    members.swap(grown);
}

}  // namespace zelk
