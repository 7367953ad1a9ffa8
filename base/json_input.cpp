#include "base/json_input.h"

#include "base/json_object_room.h"

#include <string>
#include <vector>

namespace zelk {
namespace {

using ordered_json = nlohmann::ordered_json;

// Builds the value as the library's own parser does, but moves each string and key out of
// the lexer's buffer instead of copying it: a text of N bytes then costs N once, not twice.
class MovingDomBuilder {
public:
    explicit MovingDomBuilder(ordered_json& root) : root_(root) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(ordered_json::number_integer_t value) { return place(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return place(value); }
    bool number_float(ordered_json::number_float_t value, const std::string&) { return place(value); }
    bool string(std::string& value) { return place(std::move(value)); }
    bool binary(ordered_json::binary_t& value) { return place(std::move(value)); }
    bool start_object(std::size_t) {
        stack_.push_back(place_container(ordered_json::object()));
        return true;
    }
    bool key(std::string& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        stack_.push_back(place_container(ordered_json::array()));
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        throw JsonInputError(error.what());
    }

private:
    template <class Value>
    bool place(Value&& value) {
        place_container(ordered_json(std::forward<Value>(value)));
        return true;
    }
    // Puts the value where the parse stands and returns where it now lives.
    ordered_json* place_container(ordered_json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        ordered_json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        if (!parent.contains(key_)) make_room_for_member(parent);
        ordered_json& slot = parent[key_];  // a repeated name keeps its last value, as the library does
        slot = std::move(value);
        return &slot;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    ordered_json& root_;
    std::vector<ordered_json*> stack_;
    std::string key_;
};

}  // namespace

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
    nlohmann::ordered_json value;
    MovingDomBuilder builder(value);
    try {
        nlohmann::ordered_json::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& error) {  // parse errors and number overflow alike
        throw JsonInputError(error.what());
    }
    return value;
}

std::optional<nlohmann::ordered_json> try_parse_json_input(std::string_view text) {
    try {
        return parse_json_input(text);
    } catch (const JsonInputError&) {
        return std::nullopt;
    }
}

}  // namespace zelk
