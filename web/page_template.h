#pragma once
// Fills the run-time values into the page template.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/settings_manager.h"

namespace zelk {

struct PageValues {
    std::string_view summary;
    std::string_view session_id;  // "standby", a conversation id or "unknown"
    bool standby = false;
    int ws_port = 0;  // 0: the page polls instead of opening a WebSocket
    // The page's only copy of the defaults, read where a setting is missing or empty.
    const nlohmann::ordered_json& server_defaults = DEFAULT_SETTINGS();
};

// Every value is encoded for where it lands: the summary percent-encoded inside a quoted
// script string, the conversation id as a script string literal of its own (with its quotes),
// the defaults as a script object literal.
// Values are filled in one pass, so none can form a later placeholder.
std::string fill_page_template(std::string_view page, const PageValues& values);

}  // namespace zelk
