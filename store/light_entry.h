#pragma once
// A conversation's entry in the light listing: what the sidebar shows of it without the
// record itself.
#include <cstddef>
#include <optional>
#include <string>

namespace zelk {

struct LightEntry {
    std::string id;
    std::string timestamp;
    std::optional<std::string> completed_at;  // null when absent
    std::string status;
    std::string auto_title;
    std::optional<std::string> custom_title;  // left out when absent
    std::size_t message_count = 0;
    std::string first_user_text;  // cut to LIGHT_TEXT_LIMIT code points
    std::string summary;          // likewise
};

// The entry on one line, members in the order above with ", " and ": " between them, as
// dump_line would write it.
std::string entry_line(const LightEntry& entry);

}  // namespace zelk
