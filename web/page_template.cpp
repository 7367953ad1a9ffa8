#include "web/page_template.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/percent_encoding.h"

namespace zelk {
namespace {

// A JSON value as a JavaScript value that can stand inside an inline script: JSON, with "<",
// ">" and "&" escaped so that no "</script>" or comment opener can form, and the two line
// separators that older engines end a string literal at. All of them occur only inside strings,
// where the escapes mean the same characters.
std::string script_value(const nlohmann::ordered_json& value) {
    const std::string json = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' && (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string script_string_literal(std::string_view value) { return script_value(std::string(value)); }

}  // namespace

std::string fill_page_template(std::string_view page, const PageValues& values) {
    // One pass over the page: a value filled in is never searched for placeholders again.
    const std::pair<std::string_view, std::string> fills[] = {
        {"{{SUMMARY_ENCODED}}", percent_encode(values.summary)},
        {"{{SESSION_ID}}", script_string_literal(values.session_id)},
        {"{{STANDBY_MODE}}", values.standby ? "true" : "false"},
        {"{{WS_PORT}}", std::to_string(values.ws_port)},
        {"{{SERVER_DEFAULTS}}", script_value(values.server_defaults)},
    };
    std::string out;
    out.reserve(page.size() + values.summary.size() * 3);
    std::size_t from = 0;
    for (std::size_t at; (at = page.find("{{", from)) != std::string_view::npos;) {
        const auto fill = std::find_if(std::begin(fills), std::end(fills),
                                       [&](const auto& entry) { return page.substr(at).starts_with(entry.first); });
        if (fill == std::end(fills)) {
            out.append(page.substr(from, at + 2 - from));
            from = at + 2;
            continue;
        }
        out.append(page.substr(from, at - from));
        out.append(fill->second);
        from = at + fill->first.size();
    }
    out.append(page.substr(from));
    return out;
}

}  // namespace zelk
