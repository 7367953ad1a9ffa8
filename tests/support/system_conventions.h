#pragma once
// What the tests expect of the system they run on.
#include <string>
#include <string_view>

namespace zelk::testing {

#ifdef _WIN32
inline constexpr bool ON_WINDOWS = true;
#else
inline constexpr bool ON_WINDOWS = false;
#endif
// Windows has no file modes: the folders' access rules stand in for them.
inline constexpr bool HAS_FILE_MODES = !ON_WINDOWS;

// A text file as the program writes one for the system's own programs: each LF as CR LF on
// Windows.
inline std::string system_text(std::string_view text) {
    std::string written;
    for (const char c : text) {
        if (c == '\n' && ON_WINDOWS) written += '\r';
        written += c;
    }
    return written;
}

}  // namespace zelk::testing
