#include "base/json_input.h"

#include <string>

namespace zelk {

bool json_nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

nlohmann::ordered_json parse_json_input(std::string_view text) {
    if (!json_nesting_within(text)) {
        throw JsonInputError("nested deeper than " + std::to_string(JSON_NESTING_LIMIT) + " levels");
    }
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& error) {  // parse errors and number overflow alike
        throw JsonInputError(error.what());
    }
}

std::optional<nlohmann::ordered_json> try_parse_json_input(std::string_view text) {
    try {
        return parse_json_input(text);
    } catch (const JsonInputError&) {
        return std::nullopt;
    }
}

}  // namespace zelk
