#pragma once
#include <nlohmann/json.hpp>

namespace zelk {

// False for null, false, 0, "", [] and {}; true for everything else.
bool json_is_truthy(const nlohmann::ordered_json& value);

}  // namespace zelk
