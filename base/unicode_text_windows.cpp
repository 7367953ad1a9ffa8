#include "base/unicode_text.h"

#include <windows.h>

namespace zelk::text {

char32_t lower_code_point(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    // The character in UTF-16: one unit, or a surrogate pair above the first plane.
    wchar_t units[2];
    int length = 1;
    if (c < 0x10000) {
        units[0] = static_cast<wchar_t>(c);
    } else {
        units[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        length = 2;
    }
    wchar_t lowered[2];
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units, length, lowered, 2, nullptr, nullptr, 0) !=
        length)
        return c;
    if (length == 1) return lowered[0] >= 0xD800 && lowered[0] <= 0xDFFF ? c : lowered[0];
    if (lowered[0] < 0xD800 || lowered[0] > 0xDBFF || lowered[1] < 0xDC00 || lowered[1] > 0xDFFF) return c;
    return 0x10000 + ((static_cast<char32_t>(lowered[0]) - 0xD800) << 10) + (static_cast<char32_t>(lowered[1]) - 0xDC00);
}

}  // namespace zelk::text
