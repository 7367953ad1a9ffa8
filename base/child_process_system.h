#pragma once
// What the system-neutral part of child processes and each system's half share.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

// The system's name for a signal ("Terminated"); Windows has none to name.
std::string signal_name(int signal);

// Our environment for children ("NAME=value" each), the given variables replacing ours of
// the same name (compared ignoring case where the system does) and added after the rest.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& variables,
                                           bool names_ignore_case);

// The entries of a list such as PATH, in order, empty ones left out.
std::vector<std::string_view> list_entries(std::string_view list, char separator);

}  // namespace zelk
