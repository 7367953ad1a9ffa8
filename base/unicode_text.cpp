#include "base/unicode_text.h"

#include "base/utf8.h"

namespace zelk::text {
namespace {

template <typename Predicate>
std::u32string trim(std::u32string_view s, bool left, bool right, Predicate drop) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    if (left) {
        while (begin < end && drop(s[begin])) ++begin;
    }
    if (right) {
        while (end > begin && drop(s[end - 1])) --end;
    }
    return std::u32string(s.substr(begin, end - begin));
}

auto in_set(std::u32string_view set) {
    return [set](char32_t c) { return set.find(c) != std::u32string_view::npos; };
}

}  // namespace

bool is_space(char32_t c) {
    // The characters with the Unicode white-space property, plus the ASCII
    // information separators 0x1C-0x1F, which are treated as white space too.
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::u32string lower(std::u32string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out += (c >= U'A' && c <= U'Z') ? c + 32 : c;
        } else if (c == U'\u0130') {
            out += U"i\u0307";  // the one lower-case mapping that is not one to one
        } else {
            out += lower_code_point(c);
        }
    }
    return out;
}

std::u32string strip(std::u32string_view s) { return trim(s, true, true, is_space); }
std::string strip_utf8(std::string_view s) { return utf8::encode(strip(utf8::decode(s))); }
std::u32string strip(std::u32string_view s, std::u32string_view set) { return trim(s, true, true, in_set(set)); }
std::u32string left_strip(std::u32string_view s, std::u32string_view set) { return trim(s, true, false, in_set(set)); }
std::u32string right_strip(std::u32string_view s) { return trim(s, false, true, is_space); }
std::u32string right_strip(std::u32string_view s, std::u32string_view set) {
    return trim(s, false, true, in_set(set));
}

bool contains(std::u32string_view s, std::u32string_view needle) {
    return s.find(needle) != std::u32string_view::npos;
}

void erase_all(std::u32string& s, std::u32string_view needle) {
    if (needle.empty()) return;
    std::u32string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(needle, pos)) != std::u32string::npos; pos = hit + needle.size()) {
        out.append(s, pos, hit - pos);
    }
    out.append(s, pos);
    s = std::move(out);
}

}  // namespace zelk::text
