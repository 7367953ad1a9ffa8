#pragma once
// Environment variables the program sets for its own window's web engine only. The engine's
// helper processes inherit our environment, so the variables have to be in it; the programs
// we start for the user (a browser, a dialog) get our environment without them, so that a
// browser of theirs runs as they configured it. The Windows build has no window of its own
// and sets none of them: there a program we start gets our whole environment.
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Sets `name` unless the user has set it already (their value wins, and is theirs to pass on).
// Call before any thread starts: the environment is not safe to change beside readers.
void set_window_only_variable(const char* name, const char* value);

// True for an environment entry ("NAME=value") that one of the calls above added.
bool is_window_only_entry(std::string_view entry);

// Our environment for a program we start, as "NAME=value" entries: every entry but the
// window-only ones.
std::vector<std::string> environment_for_children();

}  // namespace zelk
