#include "base/environment.h"

namespace zelk {

std::optional<std::string> nonempty_environment_value(const char* name) {
    auto value = environment_value(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace zelk
