#include "base/window_only_variables.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern char** environ;

namespace zelk {
namespace {

// Written only before threads start, read afterwards.
std::vector<std::string>& added_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

void set_window_only_variable(const char* name, const char* value) {
    if (std::getenv(name)) return;
    if (setenv(name, value, 0) == 0) added_names().emplace_back(name);
}

bool is_window_only_entry(std::string_view entry) {
    return std::any_of(added_names().begin(), added_names().end(), [&](const std::string& name) {
        return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    });
}

std::vector<char*> environment_for_children() {
    std::vector<char*> entries;
    for (char** entry = environ; *entry; ++entry)
        if (!is_window_only_entry(*entry)) entries.push_back(*entry);
    entries.push_back(nullptr);
    return entries;
}

}  // namespace zelk
