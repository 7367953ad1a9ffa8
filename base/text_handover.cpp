#include "base/text_handover.h"

#include <algorithm>
#include <cstdint>

#include "base/memory_release.h"

namespace zelk {

void append_and_release(std::string& to, std::string& from) {
    constexpr std::size_t STEP = 4 << 20;
    const auto page = static_cast<std::uintptr_t>(memory_page_size());
    const auto begin = reinterpret_cast<std::uintptr_t>(from.data());
    // Only whole pages inside the text are released: the allocator's own bytes around it
    // stay untouched, and nothing reads the released part again before it is freed.
    std::uintptr_t released = (begin + page - 1) & ~(page - 1);
    for (std::size_t at = 0; at < from.size(); at += STEP) {
        const std::size_t length = std::min(STEP, from.size() - at);
        to.append(from, at, length);
        const std::uintptr_t copied_to = (begin + at + length) & ~(page - 1);
        if (copied_to > released) {
            discard_pages(reinterpret_cast<void*>(released), copied_to - released);
            released = copied_to;
        }
    }
    std::string().swap(from);
}

}  // namespace zelk
