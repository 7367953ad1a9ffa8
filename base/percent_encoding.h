#pragma once
// Percent-encoding for the page's summary placeholder and decoding of form bodies.
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// Every byte but ASCII letters, digits and _ . - ~ becomes %XX (upper-case hex), so the
// result is safe inside a single-quoted script string.
std::string percent_encode(std::string_view utf8);

// A file:// address for an absolute path: each segment percent-encoded, the slashes kept.
std::string file_url(std::string_view absolute_path);

// %XX sequences decoded (malformed ones kept as written), '+' read as a space when asked;
// bytes that do not form UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text, bool plus_as_space);
// The same decoding, with the bytes left as they are, UTF-8 or not.
std::string percent_decode_bytes(std::string_view text, bool plus_as_space);

// First non-empty value of a field in an application/x-www-form-urlencoded body; fields
// without "=" or with an empty value do not count.
std::optional<std::string> first_form_value(std::string_view body, std::string_view field);

}  // namespace zelk
