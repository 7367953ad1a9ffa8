#include "store/record_index.h"

#include <cstring>

#include <simdjson.h>

#include "base/json_file.h"
#include "base/json_input.h"
#include "base/utf8.h"
#include "store/light_entry.h"

namespace zelk {
namespace {

using nlohmann::ordered_json;

static_assert(JSON_READ_AHEAD >= simdjson::SIMDJSON_PADDING);

std::string cut(std::string_view text) { return std::string(utf8::prefix(text, LIGHT_TEXT_LIMIT)); }

RecordFields finish(const LightEntry& light, std::optional<std::string> id, std::optional<std::string> status) {
    return {std::move(id), std::move(status), entry_line(light)};
}

const std::string* string_member(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::string string_or_empty(const ordered_json& object, const char* key) {
    const std::string* value = string_member(object, key);
    return value ? *value : std::string();
}

std::optional<std::string> optional_string(const std::string* value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// --- Reading the file's text ---

constexpr const char* WRONG_SHAPE = "holds no JSON array of conversation objects";

namespace od = simdjson::ondemand;

template <typename T>
T take(simdjson::simdjson_result<T>&& result) {
    if (result.error()) throw simdjson::simdjson_error(result.error());
    return std::move(result).value_unsafe();
}

// Where a value lies: the number of arrays and objects around it. The records' members
// lie at MEMBER_LEVEL, a message's members at MESSAGE_MEMBER_LEVEL.
constexpr std::size_t RECORD_LEVEL = 1;
constexpr std::size_t MEMBER_LEVEL = 2;
constexpr std::size_t MESSAGE_LEVEL = 3;
constexpr std::size_t MESSAGE_MEMBER_LEVEL = 4;

// Every value is read whole, so that what passes here also passes the full parse a
// record gets when it is used; nesting is bounded as there, before it can exhaust the stack.
void check_value(od::value value, std::size_t level);

void check_object(od::object object, std::size_t level) {
    for (auto member : object) {
        od::field field = take(std::move(member));
        (void)field.unescaped_key().value();
        check_value(field.value(), level + 1);
    }
}

void check_value(od::value value, std::size_t level) {
    const od::json_type type = value.type().value();
    if ((type == od::json_type::object || type == od::json_type::array) && level >= JSON_NESTING_LIMIT)
        throw simdjson::simdjson_error(simdjson::DEPTH_ERROR);
    switch (type) {
        case od::json_type::object: check_object(value.get_object().value(), level); break;
        case od::json_type::array:
            for (auto item : value.get_array()) check_value(item.value(), level + 1);
            break;
        case od::json_type::string: (void)value.get_string().value(); break;
        case od::json_type::number: {
            std::string_view token = value.raw_json_token();
            // Integers beyond 64 bits are read as doubles by the full parse.
            if (value.get_number().error() && !try_parse_json_input(token.substr(0, token.find_first_of(" \t\r\n,]}"))))
                throw simdjson::simdjson_error(simdjson::NUMBER_ERROR);
            break;
        }
        case od::json_type::boolean: (void)value.get_bool().value(); break;
        case od::json_type::null:
            if (!value.is_null().value()) throw simdjson::simdjson_error(simdjson::INCORRECT_TYPE);
            break;
    }
}

// Reads a string member (true) or checks a value of another type (false).
bool read_string(od::value value, std::string_view& out, std::size_t level) {
    if (value.type().value() != od::json_type::string) {
        check_value(value, level);
        return false;
    }
    out = value.get_string().value();
    return true;
}

// Its length, and the text of its first message by the user.
void read_messages(od::value value, LightEntry& light) {
    if (value.type().value() != od::json_type::array) {
        check_value(value, MEMBER_LEVEL);
        return;
    }
    bool found = false;
    for (auto item : value.get_array()) {
        od::value message = item.value();
        ++light.message_count;
        if (found || message.type().value() != od::json_type::object) {
            check_value(message, MESSAGE_LEVEL);
            continue;
        }
        bool by_user = false;
        std::string text;
        for (auto member : message.get_object()) {
            od::field field = take(std::move(member));
            const std::string_view key = field.unescaped_key().value();
            std::string_view string;
            if (key == "role") {
                by_user = read_string(field.value(), string, MESSAGE_MEMBER_LEVEL) && string == "user";
            } else if (key == "text") {
                text = read_string(field.value(), string, MESSAGE_MEMBER_LEVEL) ? cut(string) : std::string();
            } else {
                check_value(field.value(), MESSAGE_MEMBER_LEVEL);
            }
        }
        if (by_user) {
            found = true;
            light.first_user_text = std::move(text);
        }
    }
}

RecordFields read_record(od::object object) {
    LightEntry light;
    std::optional<std::string> id, status;
    for (auto member : object) {
        od::field field = take(std::move(member));
        const std::string key(field.unescaped_key().value());
        od::value value = field.value();
        std::string_view string;
        // A later duplicate of a member wins, as in the full parse.
        auto take = [&](std::string& out) {
            out = read_string(value, string, MEMBER_LEVEL) ? std::string(string) : std::string();
        };
        auto take_optional = [&](std::optional<std::string>& out) {
            out = read_string(value, string, MEMBER_LEVEL) ? std::optional<std::string>(string) : std::nullopt;
        };
        if (key == "id") {
            take_optional(id);
        } else if (key == "status") {
            take_optional(status);
        } else if (key == "timestamp") {
            take(light.timestamp);
        } else if (key == "completed_at") {
            take_optional(light.completed_at);
        } else if (key == "auto_title") {
            take(light.auto_title);
        } else if (key == "custom_title") {
            take_optional(light.custom_title);
        } else if (key == "summary") {
            light.summary = read_string(value, string, MEMBER_LEVEL) ? cut(string) : std::string();
        } else if (key == "messages") {
            light.message_count = 0;
            light.first_user_text.clear();
            read_messages(value, light);
        } else {
            check_value(value, MEMBER_LEVEL);
        }
    }
    light.id = id.value_or("");
    light.status = status.value_or("");
    return finish(light, std::move(id), std::move(status));
}

// The end of a value that ends with `close`, given where the token after it starts.
std::string_view up_to(const char* start, const char* next, char close) {
    while (next > start && next[-1] != close) --next;
    return {start, static_cast<std::size_t>(next - start)};
}


std::optional<std::vector<IndexedRecord>> read_records(std::string_view text, std::size_t readable, std::string& reason) {
    std::vector<IndexedRecord> records;
    try {
        od::parser parser;
        // Nesting bounded as for any input from outside; the records are parsed again one by one.
        if (const auto error = parser.allocate(text.size(), JSON_NESTING_LIMIT)) throw simdjson::simdjson_error(error);
        auto document = parser.iterate(text.data(), text.size(), readable).value();
        if (document.type().value() != od::json_type::array) {
            check_value(document.get_value().value(), 0);
            reason = WRONG_SHAPE;
            return std::nullopt;
        }
        od::array list = document.get_array().value();
        bool shaped = true;
        for (auto item : list) {
            od::value value = item.value();
            if (value.type().value() != od::json_type::object) {
                check_value(value, RECORD_LEVEL);
                shaped = false;
                continue;
            }
            const char* start = value.raw_json_token().data();
            RecordFields fields = read_record(value.get_object().value());
            const std::string_view record = up_to(start, document.current_location().value(), '}');
            records.push_back({record, in_store_layout(record), std::move(fields)});
        }
        if (!document.current_location().error()) throw simdjson::simdjson_error(simdjson::TRAILING_CONTENT);
        if (!shaped) {
            reason = WRONG_SHAPE;
            return std::nullopt;
        }
    } catch (const simdjson::simdjson_error& error) {
        reason = std::string("is not valid JSON: ") + error.what();
        return std::nullopt;
    }
    return records;
}

}  // namespace

RecordFields fields_of(const ordered_json& record) {
    LightEntry light;
    light.id = string_or_empty(record, "id");
    light.timestamp = string_or_empty(record, "timestamp");
    light.status = string_or_empty(record, "status");
    light.auto_title = string_or_empty(record, "auto_title");
    // Cut from the stored text itself: a report or reply may be hundreds of megabytes.
    const std::string* summary = string_member(record, "summary");
    light.summary = summary ? cut(*summary) : std::string();
    light.completed_at = optional_string(string_member(record, "completed_at"));
    light.custom_title = optional_string(string_member(record, "custom_title"));
    if (const auto messages = record.find("messages"); messages != record.end() && messages->is_array()) {
        light.message_count = messages->size();
        for (const auto& message : *messages) {
            if (!message.is_object()) continue;
            const std::string* role = string_member(message, "role");
            if (!role || *role != "user") continue;
            const std::string* text = string_member(message, "text");
            light.first_user_text = text ? cut(*text) : std::string();
            break;
        }
    }
    return finish(light, optional_string(string_member(record, "id")),
                  optional_string(string_member(record, "status")));
}

std::optional<std::vector<IndexedRecord>> index_records(std::string_view text, std::size_t readable,
                                                        std::string& reason) {
    return read_records(text, readable, reason);
}

namespace {

// The pretty form of a record indented one level more: every line feed is followed by two
// spaces (serialised strings hold no raw line feed, so each one starts a new line).
class NestedOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit NestedOutput(nlohmann::detail::output_adapter_protocol<char>& out) : out_(out) {}

    void write_character(char c) override {
        out_.write_character(c);
        if (c == '\n') out_.write_characters("  ", 2);
    }
    void write_characters(const char* data, std::size_t length) override {
        while (length > 0) {
            const auto* feed = static_cast<const char*>(std::memchr(data, '\n', length));
            if (!feed) return out_.write_characters(data, length);
            const std::size_t line = static_cast<std::size_t>(feed - data) + 1;
            out_.write_characters(data, line);
            out_.write_characters("  ", 2);
            data += line;
            length -= line;
        }
    }

private:
    nlohmann::detail::output_adapter_protocol<char>& out_;
};

}  // namespace

void write_record_text(const ordered_json& record, nlohmann::detail::output_adapter_protocol<char>& out) {
    nlohmann::detail::serializer<ordered_json> serializer(std::make_shared<NestedOutput>(out), ' ',
                                                          ordered_json::error_handler_t::replace);
    serializer.dump(record, true, false, 2);
}

std::string record_text(const ordered_json& record) {
    std::string text;
    nlohmann::detail::output_string_adapter<char, std::string> out(text);
    write_record_text(record, out);
    return text;
}

bool in_store_layout(std::string_view text) {
    return text == "{}" || (text.starts_with("{\n    \"") && text.ends_with("\n  }"));
}

void append_as_line(std::string_view text, std::string& out) {
    // Every line feed ends a line of structure (strings hold none): a member or item ends
    // with "," and goes on after ", ", anything else joins directly.
    for (;;) {
        const std::size_t feed = text.find('\n');
        if (feed == std::string_view::npos) {
            out += text;
            return;
        }
        out += text.substr(0, feed);
        if (feed > 0 && text[feed - 1] == ',') out += ' ';
        std::size_t next = feed + 1;
        while (next < text.size() && text[next] == ' ') ++next;
        text.remove_prefix(next);
    }
}

}  // namespace zelk
