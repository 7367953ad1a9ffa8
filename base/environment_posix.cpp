#include "base/environment.h"

#include <cstdlib>

extern char** environ;

namespace zelk {

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool set_environment_value(const char* name, const std::string& value, bool overwrite) {
    return ::setenv(name, value.c_str(), overwrite ? 1 : 0) == 0;
}

void unset_environment_value(const char* name) { ::unsetenv(name); }

std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

}  // namespace zelk
