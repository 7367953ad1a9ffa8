#include "web/page_template.h"

#include "base/percent_encoding.h"

namespace zelk {
namespace {

std::string replace_all(std::string_view text, std::string_view placeholder, std::string_view value) {
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(placeholder, from)) != std::string_view::npos; from = at + placeholder.size()) {
        out.append(text.substr(from, at - from));
        out.append(value);
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::string fill_page_template(std::string_view page, const PageValues& values) {
    std::string filled = replace_all(page, "{{SUMMARY_ENCODED}}", percent_encode(values.summary));
    filled = replace_all(filled, "{{SESSION_ID}}", values.session_id);
    filled = replace_all(filled, "{{STANDBY_MODE}}", values.standby ? "true" : "false");
    return replace_all(filled, "{{WS_PORT}}", std::to_string(values.ws_port));
}

}  // namespace zelk
