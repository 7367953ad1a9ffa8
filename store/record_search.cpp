#include "store/record_search.h"

#include <cstring>
#include <vector>

#include <simdjson.h>


namespace zelk {
namespace {

namespace od = simdjson::ondemand;

od::field take(simdjson::simdjson_result<od::field>&& result) {
    if (result.error()) throw simdjson::simdjson_error(result.error());
    return std::move(result).value_unsafe();
}

// The members whose strings are searched; the messages' texts besides.
bool is_searched_member(std::string_view key) {
    return key == "custom_title" || key == "auto_title" || key == "summary" || key == "feedback";
}

bool string_mentions(od::value value, const CaselessFinder& text) {
    if (value.type().value() != od::json_type::string) return false;
    return text.found_in(value.get_string().value());  // unescaped, valid UTF-8
}

bool messages_mention(od::value value, const CaselessFinder& text) {
    if (value.type().value() != od::json_type::array) return false;
    for (auto item : value.get_array()) {
        od::value message = item.value();
        if (message.type().value() != od::json_type::object) continue;
        for (auto member : message.get_object()) {
            od::field field = take(std::move(member));
            if (field.unescaped_key().value() == "text" && string_mentions(field.value(), text)) return true;
        }
    }
    return false;
}

}  // namespace

struct RecordSearch::Reader {
    od::parser parser;
    // The record copied with the zero padding the parser reads ahead into.
    std::vector<char> padded;
};

RecordSearch::RecordSearch(const CaselessFinder& text) : text_(text), reader_(std::make_unique<Reader>()) {}

RecordSearch::~RecordSearch() = default;

bool RecordSearch::mentions(std::string_view record) {
    // Most records do not hold the text anywhere: their raw JSON tells, without a parse, when
    // whatever matches in a string would stand in it literally (no escape in the text sought,
    // none in the record that could hide a character).
    if (text_.literal_in_json() && !text_.found_in(record) && record.find("\\u") == std::string_view::npos)
        return false;
    std::vector<char>& padded = reader_->padded;
    padded.assign(record.size() + simdjson::SIMDJSON_PADDING, '\0');
    std::memcpy(padded.data(), record.data(), record.size());
    try {
        od::document document = reader_->parser.iterate(padded.data(), record.size(), padded.size()).value();
        for (auto member : document.get_object()) {
            od::field field = take(std::move(member));
            const std::string_view key = field.unescaped_key().value();
            if (key == "messages" ? messages_mention(field.value(), text_)
                                  : is_searched_member(key) && string_mentions(field.value(), text_))
                return true;
        }
    } catch (const simdjson::simdjson_error&) {
        return false;
    }
    return false;
}

}  // namespace zelk
