#pragma once
// Code-point text operations with the semantics the title heuristics rely on:
// Unicode white space, full lower-casing, sets of characters to strip.
#include <string>
#include <string_view>

namespace zelk::text {

bool is_space(char32_t c);
std::u32string lower(std::u32string_view s);
// The one-to-one lower-case mapping of a character, from the system's Unicode tables; a
// character without one comes back as it is.
char32_t lower_code_point(char32_t c);

// Without a set: Unicode white space. With a set: any of its characters.
std::u32string strip(std::u32string_view s);
// The same for UTF-8 text.
std::string strip_utf8(std::string_view s);
std::u32string strip(std::u32string_view s, std::u32string_view set);
std::u32string left_strip(std::u32string_view s, std::u32string_view set);
std::u32string right_strip(std::u32string_view s);
std::u32string right_strip(std::u32string_view s, std::u32string_view set);

bool contains(std::u32string_view s, std::u32string_view needle);
void erase_all(std::u32string& s, std::u32string_view needle);

}  // namespace zelk::text
