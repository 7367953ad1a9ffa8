#pragma once
// Fills the run-time values into the page template.
#include <string>
#include <string_view>

namespace zelk {

struct PageValues {
    std::string_view summary;
    std::string_view session_id;  // "standby", a conversation id or "unknown"
    bool standby = false;
    int ws_port = 0;  // 0: the page polls instead of opening a WebSocket
};

// Every value is encoded for where it lands: the summary percent-encoded inside a quoted
// script string, the conversation id as a script string literal of its own (with its quotes).
// Values are filled in one pass, so none can form a later placeholder.
std::string fill_page_template(std::string_view page, const PageValues& values);

}  // namespace zelk
