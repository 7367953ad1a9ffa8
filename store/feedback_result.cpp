#include "store/feedback_result.h"

#include <stdexcept>

#include "base/json_object_room.h"
#include "base/utf8.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

namespace {

bool is_filled_text(const ordered_json& element, const char* key) {
    const auto member = element.find(key);
    return member != element.end() && member->is_string() && !member->get_ref<const std::string&>().empty();
}

// The member when present; throws when it is there with another kind.
std::string* text_member(ordered_json& data, const char* key) {
    const auto member = data.find(key);
    if (member == data.end()) return nullptr;
    if (!member->is_string()) throw std::invalid_argument(std::string("'") + key + "' is not text");
    return &member->get_ref<std::string&>();
}

ordered_json* list_member(ordered_json& data, const char* key) {
    const auto member = data.find(key);
    if (member == data.end()) return nullptr;
    if (!member->is_array()) throw std::invalid_argument(std::string("'") + key + "' is not a list");
    return &*member;
}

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

std::optional<ImageAttachment> take_image(ordered_json& sent) {
    if (!sent.is_object() || !is_filled_text(sent, "data") || !is_filled_text(sent, "mimeType")) return std::nullopt;
    const auto name = sent.find("name");
    return ImageAttachment{std::move(sent["data"].get_ref<std::string&>()), sent["mimeType"].get<std::string>(),
                           name != sent.end() && name->is_string() ? name->get<std::string>() : "image"};
}

ordered_json image_meta(const ImageAttachment& image) {
    return {{"name", image.name.empty() ? std::string("image") : utf8::repair(image.name)},
            {"mimeType", utf8::repair(image.mimeType)},
            {"size_kb", estimated_kb(image.data.size())}};
}

ordered_json image_content(ImageAttachment&& image) {
    // Member by member into room for all: an initializer list would copy the data.
    ordered_json item = object_with_room(3);
    item["type"] = "image";
    item["data"] = std::move(image.data);
    item["mimeType"] = image.mimeType;
    return item;
}

SentFile read_sent_file(ordered_json& entry) {
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) throw std::invalid_argument("file name is not text");
    const auto data = entry.find("data");
    if (data == entry.end() || !data->is_string()) throw std::invalid_argument("file data is not text");
    SentFile file;
    file.name = name->get<std::string>();
    file.data = &data->get_ref<std::string&>();
    const auto mime = entry.find("mimeType");
    if (mime != entry.end() && mime->is_string()) file.mimeType = mime->get<std::string>();
    return file;
}

ReplyMembers reply_members(ordered_json& data) {
    if (!data.is_object()) throw std::invalid_argument("the reply is not a JSON object");
    return {text_member(data, "feedback"), list_member(data, "images"), list_member(data, "files"),
            text_member(data, "history_context")};
}

FeedbackResult take_reply(const ReplyMembers& members) {
    FeedbackResult result;
    if (members.feedback) result.feedback = std::move(*members.feedback);
    if (members.history_context) result.history_context = std::move(*members.history_context);
    if (members.images)
        for (ordered_json& sent : *members.images)
            if (auto image = take_image(sent)) result.images.push_back(std::move(*image));
    return result;
}

}  // namespace zelk
