#include "web/listing_query.h"

#include <algorithm>

#include "base/percent_encoding.h"
#include "base/unicode_text.h"
#include "base/utf8.h"

namespace zelk {
namespace {

// Digits only (no sign, no blanks), within 64 bits.
std::optional<std::uint64_t> plain_decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, unsigned(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

// Calls `visit(name, value)` for each member of a query string, in order.
template <typename Visit>
void for_each_query_member(std::string_view query, Visit&& visit) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view member = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t equals = member.find('=');
        visit(member.substr(0, equals),
              equals == std::string_view::npos ? std::string_view{} : member.substr(equals + 1));
    }
}

}  // namespace

std::string_view query_of(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {};
    const std::string_view rest = target.substr(mark + 1);
    return rest.substr(0, rest.find('#'));
}

std::size_t ListingPage::offset_in_memory() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(offset, SIZE_MAX));
}

std::optional<ListingPage> listing_page(std::string_view query) {
    ListingPage page;
    bool valid = true;
    for_each_query_member(query, [&](std::string_view name, std::string_view value) {
        if (name != "offset" && name != "limit") return;
        const auto number = plain_decimal(value);
        if (!number || (name == "limit" && *number == 0)) valid = false;
        else (name == "offset" ? page.offset : page.limit) = *number;
    });
    if (!valid) return std::nullopt;
    page.limit = std::min(page.limit, LISTING_MAX_LIMIT);
    return page;
}

SearchText search_text(std::string_view query) {
    std::string_view raw;
    for_each_query_member(query, [&](std::string_view name, std::string_view value) {
        if (name == "q") raw = value;
    });
    // Far beyond the limit even as %XX triplets of 4-byte characters: not decoded at all.
    if (raw.size() > SEARCH_TEXT_LIMIT * 12) return {{}, "Search text too long"};
    const std::string bytes = percent_decode_bytes(raw, true);
    if (!utf8::is_valid(bytes)) return {{}, "Search text is not UTF-8"};
    SearchText result{text::strip_utf8(bytes)};
    if (result.text.empty()) result.error = "Empty search text";
    else if (utf8::length(result.text) > SEARCH_TEXT_LIMIT) result.error = "Search text too long";
    return result;
}

}  // namespace zelk
