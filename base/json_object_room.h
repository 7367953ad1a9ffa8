#pragma once
// Objects that grow without copying their members. An ordered object keeps its members in a
// vector of pairs whose key is const; such a pair cannot move, so adding a member to a full
// object copies every member, values included: a text of megabytes once more.
#include <cstddef>

#include <nlohmann/json.hpp>

namespace zelk {

// An empty object with room for `members` members.
nlohmann::ordered_json object_with_room(std::size_t members);
// Makes room for one more member in an object, moving the values it has when it must grow.
void make_room_for_member(nlohmann::ordered_json& object);

}  // namespace zelk
