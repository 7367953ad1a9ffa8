#include "base/diagnostics.h"

#include <cstdio>
#include <string>

namespace zelk {

void diagnostic(std::string_view prefix, std::string_view message) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string line(prefix);
    line.reserve(prefix.size() + message.size() + 1);
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += HEX[byte >> 4];
            line += HEX[byte & 0x0F];
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace zelk
