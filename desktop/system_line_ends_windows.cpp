#include "desktop/system_line_ends.h"

#include <algorithm>

namespace zelk {

std::string with_system_line_ends(std::string_view text) {
    std::string written;
    written.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char ch : text) {
        if (ch == '\n') written += '\r';
        written += ch;
    }
    return written;
}

}  // namespace zelk
