#include "base/window_only_variables.h"

#include <algorithm>
#include <string>

#include "base/environment.h"

namespace zelk {
namespace {

// Written only before threads start, read afterwards.
std::vector<std::string>& added_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_window_only_variable(const char* name, const char* value) {
    if (environment_value(name)) return;
    if (set_environment_value(name, value)) added_names().emplace_back(name);
}

bool is_window_only_entry(std::string_view entry) {
    return std::any_of(added_names().begin(), added_names().end(), [&](const std::string& name) {
        return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    });
}

std::vector<std::string> environment_for_children() {
    std::vector<std::string> entries = environment_entries();
    std::erase_if(entries, [](const std::string& entry) { return is_window_only_entry(entry); });
    return entries;
}

}  // namespace zelk
