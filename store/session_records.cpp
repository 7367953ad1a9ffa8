#include "store/session_records.h"

#include <cstddef>
#include <cstdint>

#include "base/json_object_room.h"
#include "base/utf8.h"

namespace zelk::session_records {

// Built member by member with room for an image count: an initializer list, or a member
// added to a full object, would copy a text of megabytes again.
ordered_json message(const char* role, const std::string& text, const std::string& now) {
    ordered_json entry = object_with_room(4);
    entry["role"] = role;
    entry["text"] = text;
    entry["timestamp"] = now;
    return entry;
}

void append_message(ordered_json& record, ordered_json entry) {
    auto& messages = record["messages"];
    if (!messages.is_array()) messages = ordered_json::array();
    messages.push_back(std::move(entry));
}

namespace {

// Estimated decoded size in KB, rounded half to even at one decimal as exactly as the
// binary value allows (L * 3 / 4 / 1024 is exact in binary).
double estimated_kb(std::size_t base64_length) {
    const std::uint64_t quarters = static_cast<std::uint64_t>(base64_length) * 3 * 10;  // tenths * 4096
    std::uint64_t tenths = quarters / 4096;
    const std::uint64_t rest = quarters % 4096;
    if (rest > 2048 || (rest == 2048 && tenths % 2 == 1)) ++tenths;
    return static_cast<double>(tenths) / 10.0;
}

}  // namespace

ordered_json image_meta(const ImageAttachment& image) {
    return {{"name", image.name.empty() ? std::string("image") : utf8::repair(image.name)},
            {"mimeType", utf8::repair(image.mimeType)},
            {"size_kb", estimated_kb(image.data.size())}};
}

}  // namespace zelk::session_records
