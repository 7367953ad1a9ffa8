#pragma once
// Parsing JSON that comes from outside: a client, a page, a file on disk. Whatever the
// text holds, the result is a value or a clear error, never a crash: nesting is bounded
// before the parser (which recurses) sees the text, and numbers beyond the double range
// count as malformed input like any other.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

// Deeper than anything we store or accept; far below what the parser's recursion survives.
inline constexpr std::size_t JSON_NESTING_LIMIT = 128;

class JsonInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when no array or object in the text nests deeper than `limit` (strings are skipped;
// the text need not be valid JSON).
bool json_nesting_within(std::string_view text, std::size_t limit = JSON_NESTING_LIMIT);

// Throws JsonInputError with a one-line reason for malformed, too deep or out-of-range input.
nlohmann::ordered_json parse_json_input(std::string_view text);
// The same, with nullopt instead of the error.
std::optional<nlohmann::ordered_json> try_parse_json_input(std::string_view text);

}  // namespace zelk
