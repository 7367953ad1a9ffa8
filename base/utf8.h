#pragma once
// UTF-8 <-> code points. Text lengths and indexes in the stores count code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace zelk::utf8 {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Each byte that does not belong to a well-formed sequence becomes U+FFFD.
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
bool is_valid(std::string_view text);
// The text with every ill-formed byte replaced by U+FFFD; valid text comes back unchanged.
std::string repair(std::string_view text);

std::size_t length(std::string_view valid_text);
// The first `count` code points of valid UTF-8.
std::string_view prefix(std::string_view valid_text, std::size_t count);
// The last `count` code points of valid UTF-8.
std::string_view suffix(std::string_view valid_text, std::size_t count);
// The longest prefix of at most `max_bytes` bytes that ends on a character boundary.
std::string_view prefix_within_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace zelk::utf8
