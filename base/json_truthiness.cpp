#include "base/json_truthiness.h"

#include <cstdint>

namespace zelk {

bool json_is_truthy(const nlohmann::ordered_json& value) {
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case value_t::null:
        case value_t::discarded:
            return false;
        case value_t::boolean:
            return value.get<bool>();
        case value_t::number_integer:
            return value.get<std::int64_t>() != 0;
        case value_t::number_unsigned:
            return value.get<std::uint64_t>() != 0;
        case value_t::number_float:
            return value.get<double>() != 0.0;
        case value_t::string:
            return !value.get_ref<const std::string&>().empty();
        case value_t::binary:
            return !value.get_binary().empty();
        default:  // array, object
            return !value.empty();
    }
}

}  // namespace zelk
