#pragma once
// The process environment, as UTF-8 on every system.
#include <optional>
#include <string>
#include <vector>

namespace zelk {

// The variable's value; nullopt when it is not set.
std::optional<std::string> environment_value(const char* name);
// The value when set and not empty; else nullopt.
std::optional<std::string> nonempty_environment_value(const char* name);
// Sets the variable for this process and the children it starts later. With `overwrite`
// false a variable already set keeps its value. False when the system refused.
bool set_environment_value(const char* name, const std::string& value, bool overwrite = true);
void unset_environment_value(const char* name);
// Every variable of this process as "NAME=value", in the system's order.
std::vector<std::string> environment_entries();

}  // namespace zelk
