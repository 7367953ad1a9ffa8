#include "base/unicode_text.h"

#include <windows.h>

namespace zelk::text {
namespace {

// The mappings whose lower case does not map back up to the same character (signs that
// share a letter's lower case, title-case digraphs): Windows' casing table leaves some out.
constexpr struct {
    char32_t from, to;
} ONE_WAY[] = {
    {0x0130, 0x0069}, {0x01C5, 0x01C6}, {0x01C8, 0x01C9}, {0x01CB, 0x01CC}, {0x01F2, 0x01F3},
    {0x03F4, 0x03B8}, {0x1E9E, 0x00DF}, {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5},
};

}  // namespace

char32_t lower_code_point(char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    for (const auto& mapping : ONE_WAY)
        if (mapping.from == c) return mapping.to;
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
