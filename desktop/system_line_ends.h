#pragma once
// Text files as the system's own programs expect them: LF on Linux, CR LF on Windows.
#include <string>
#include <string_view>

namespace zelk {

// The text with each line feed written as the system's line end.
std::string with_system_line_ends(std::string_view text);

}  // namespace zelk
