#pragma once
// What each setting accepts and what it stores (DEFAULT_SETTINGS lives in settings_manager.h).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

// The value to store for `key` when `value` passes the key's test; nullopt when the
// value (or the key, unknown to DEFAULT_SETTINGS) is passed over. Throws
// std::invalid_argument for a number that is not finite.
std::optional<nlohmann::ordered_json> validated_setting(const std::string& key, const nlohmann::ordered_json& value);

}  // namespace zelk
