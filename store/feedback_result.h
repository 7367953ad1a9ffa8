#pragma once
// What a reply of the user hands to the waiting zelk_back call.
#include <cstdint>
#include <string>
#include <vector>

namespace zelk {

// An image sent with a reply; kept in memory as base64 until returned to the agent.
struct ImageAttachment {
    std::string data;      // base64 exactly as sent
    std::string mimeType;  // never empty
    std::string name = "image";
};

// A non-image file of a reply, already written to the uploads folder.
struct UploadedFile {
    std::string name;  // as sent
    std::string path;  // absolute path of the saved copy
    std::string mimeType = "application/octet-stream";
    std::int64_t size = 0;  // decoded byte count
};

struct FeedbackResult {
    std::string feedback;
    std::vector<ImageAttachment> images;
    std::vector<UploadedFile> files;
    std::string history_context;
    // Attachments the user sent that could not be kept, as "name: reason"; the agent is told.
    std::vector<std::string> unsaved_files;
};

}  // namespace zelk
