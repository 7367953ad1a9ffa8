#pragma once
// What the store keeps of each conversation without holding it parsed: the record's text
// where it lies in the file, its id and status, and its entry of the light listing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelk {

// Texts of the light listing are cut to this many code points.
inline constexpr std::size_t LIGHT_TEXT_LIMIT = 200;

struct RecordFields {
    std::optional<std::string> id;      // when the record's id is a string
    std::optional<std::string> status;  // when its status is a string
    std::string light;                  // its light listing entry, serialised on one line
};

RecordFields fields_of(const nlohmann::ordered_json& record);

struct IndexedRecord {
    std::string_view text;  // from its "{" to its "}"
    // The text is laid out as the store writes a record one level deep in its list, so it
    // can be written again as it stands.
    bool in_store_layout = false;
    RecordFields fields;
};

// The records of a store file's text, which must be followed by at least `padding`
// readable bytes (JSON_READ_AHEAD). Every value is checked as a full parse would; nullopt
// with `reason` (in the store's wording) when the text is not valid JSON or not an array
// of objects.
inline constexpr std::size_t JSON_READ_AHEAD = 64;
std::optional<std::vector<IndexedRecord>> index_records(std::string_view text, std::size_t readable,
                                                        std::string& reason);

// A record's text as the store writes it one level deep in its list (without the
// indentation of its first line).
std::string record_text(const nlohmann::ordered_json& record);
// The same text serialised through `out`, never held whole.
void write_record_text(const nlohmann::ordered_json& record, nlohmann::detail::output_adapter_protocol<char>& out);
bool in_store_layout(std::string_view text);
// The one-line form (as GET /api/sessions answers) of a record's text in the store's layout.
void append_as_line(std::string_view text, std::string& out);

}  // namespace zelk
