#pragma once
// What a reply of the user hands to the waiting zelk_back call, and the JSON each part is
// read from and written to. Texts and image data of megabytes are moved, never copied, so
// these are functions that take from a message or give into an item rather than nlohmann's
// to_json/from_json, whose reading side copies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelk {

// An image sent with a reply; kept in memory as base64 until returned to the agent.
struct ImageAttachment {
    std::string data;      // base64 exactly as sent
    std::string mimeType;  // never empty
    std::string name = "image";
};

// The image of a reply message, {"data", "mimeType", "name"}, its data moved out of the
// message. None when it is not an object or its data or mimeType is not text with something in it.
std::optional<ImageAttachment> take_image(nlohmann::ordered_json& sent);
// What the store keeps of an image: {"name", "mimeType", "size_kb"}, the size estimated from the data.
nlohmann::ordered_json image_meta(const ImageAttachment& image);
// The image as a content item of a tool result, {"type": "image", "data", "mimeType"}; the
// data is moved into it.
nlohmann::ordered_json image_content(ImageAttachment&& image);

// A non-image file of a reply, already written to the uploads folder.
struct UploadedFile {
    std::string name;  // as sent
    std::string path;  // absolute path of the saved copy
    std::string mimeType = "application/octet-stream";
    std::int64_t size = 0;  // decoded byte count
};

// A file of a reply message, {"name", "data", "mimeType"}, read where it lies: its base64
// data stays in the message, to be decoded in place.
struct SentFile {
    std::string name;
    std::string mimeType = "application/octet-stream";
    std::string* data = nullptr;
};
// Throws std::invalid_argument when the name or the data is not text.
SentFile read_sent_file(nlohmann::ordered_json& entry);

struct FeedbackResult {
    std::string feedback;
    std::vector<ImageAttachment> images;
    std::vector<UploadedFile> files;
    std::string history_context;
    // Attachments the user sent that could not be kept, as "name: reason"; the agent is told.
    std::vector<std::string> unsaved_files;
};

// The members of a reply message, {"feedback", "images", "files", "history_context"}, still
// inside it; absent ones are null. Throws std::invalid_argument when the message is not an
// object or a member has the wrong kind.
struct ReplyMembers {
    std::string* feedback;
    nlohmann::ordered_json* images;
    nlohmann::ordered_json* files;
    std::string* history_context;
};
ReplyMembers reply_members(nlohmann::ordered_json& data);

// The reply's texts and usable images, moved out of the message. The files are left where
// they are: they are saved by whoever has the uploads folder.
FeedbackResult take_reply(const ReplyMembers& members);

}  // namespace zelk
