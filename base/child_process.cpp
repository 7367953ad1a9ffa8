// The system-neutral part of child processes: how an outcome reads, and the environment a
// child gets. Starting and waiting live in child_process_posix.cpp / child_process_windows.cpp.
#include "base/child_process.h"

#include <algorithm>
#include <cstdio>

#include "base/child_process_system.h"
#include "base/window_only_variables.h"

namespace zelk {
namespace {

std::string seconds_text(std::chrono::milliseconds span) {
    const auto ms = span.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(ms % 1000));
        std::string digits(fraction);
        while (digits.back() == '0') digits.pop_back();
        text += digits;
    }
    return text + " s";
}

bool same_name(std::string_view a, std::string_view b, bool ignore_case) {
    if (a.size() != b.size()) return false;
    if (!ignore_case) return a == b;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string ChildOutcome::describe(std::string_view program_name) const {
    const std::string name(program_name);
    switch (kind) {
        case Kind::Exited:
            return name + " exited with status " + std::to_string(exit_status);
        case Kind::Signalled:
            return name + " was ended by signal " + std::to_string(signal) + " (" + signal_name(signal) + ")";
        case Kind::TimedOut:
            return name + " did not finish within " + seconds_text(time_limit) + " and was stopped";
        case Kind::FailedToStart:
            break;
    }
    return name + " could not be started: " + error;
}

std::vector<std::string_view> list_entries(std::string_view list, char separator) {
    std::vector<std::string_view> entries;
    for (;;) {
        const std::size_t end = list.find(separator);
        if (end != 0 && !list.empty()) entries.push_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return entries;
}

std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& variables,
                                           bool names_ignore_case) {
    std::vector<std::string> entries = environment_for_children();
    std::erase_if(entries, [&](const std::string& entry) {
        // Windows keeps per-drive folders in entries named "=C:"; the name ends at the
        // first '=' after the first character.
        const std::size_t equals = entry.find('=', 1);
        const std::string_view entry_name = std::string_view(entry).substr(0, equals);
        return std::any_of(variables.begin(), variables.end(),
                           [&](const auto& pair) { return same_name(entry_name, pair.first, names_ignore_case); });
    });
    for (const auto& [variable, value] : variables) entries.push_back(variable + "=" + value);
    return entries;
}

}  // namespace zelk
