#pragma once
// What a query string asks of the conversation listing and its search: the page of entries
// and the text searched for. Both are refused, not guessed, when malformed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// The query of a request target, without the fragment ("" when there is none).
std::string_view query_of(std::string_view target);

// The page of the conversation listing a query asks for.
struct ListingPage {
    std::uint64_t offset = 0;
    std::uint64_t limit = 100;
    std::size_t offset_in_memory() const;
};
inline constexpr std::uint64_t LISTING_MAX_LIMIT = 500;
// nullopt when offset or limit is not a plain decimal integer or the limit is 0. Other
// members are ignored; a larger limit is cut to LISTING_MAX_LIMIT.
std::optional<ListingPage> listing_page(std::string_view query);

// The text a search asks for: the last "q" of the query, percent-decoded ('+' a space),
// without the white space around it. Longer texts are refused, not cut.
inline constexpr std::size_t SEARCH_TEXT_LIMIT = 200;  // code points
struct SearchText {
    std::string text;
    const char* error = nullptr;  // why the text is refused
};
SearchText search_text(std::string_view query);

}  // namespace zelk
