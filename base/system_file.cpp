#include "base/system_file.h"

namespace zelk {

std::optional<std::string> read_to_end(int descriptor) {
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const std::ptrdiff_t got = read_some(descriptor, buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace zelk
