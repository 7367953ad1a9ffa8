#pragma once
// Turns a user's reply (the /submit body or a submit_feedback message) into a
// FeedbackResult and hands it to the waiting call or queues it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/feedback_result.h"
#include "core/run_state.h"
#include "web/feedback_handler.h"

namespace zelk {

class ServiceCore;

// A reply carries its pasted images and attached files base64-encoded in one body or
// message; beyond this the request is refused.
inline constexpr std::uint64_t MAX_REPLY_BYTES = std::uint64_t{512} << 20;

inline constexpr const char* FEEDBACK_PENDING_MESSAGE = "AI 当前未连接，消息已暂存";

// Builds the reply, moving the texts and images out of the message (take_reply) and saving
// its files, each decoded in place. Files that cannot be kept are left out and named in
// `unsaved_files`.
FeedbackResult build_feedback_result(ServiceCore& core, const ReplyMembers& members);
// The same from a whole message; throws as reply_members does.
FeedbackResult build_feedback_result(ServiceCore& core, nlohmann::ordered_json data);

// Saves the well-formed entries under uploads_dir, each under a name of its own; an entry
// that cannot be decoded or written (the folder included) is logged ("[upload] "), left out
// and, with `unsaved`, named there as "name: reason".
std::vector<UploadedFile> _save_uploaded_files(const std::filesystem::path& uploads_dir,
                                               nlohmann::ordered_json files,
                                               std::vector<std::string>* unsaved = nullptr);

// The name cut to at most `max_bytes` bytes, never inside a character, keeping its
// extension; the stored file's name, which the time prefix must still fit beside.
std::string shortened_file_name(const std::string& name, std::size_t max_bytes);

// The hand-over: to the waiting call (one step in RunState) or into the pending slot.
Delivery deliver_feedback(ServiceCore& core, FeedbackResult result);

// POST /submit: the reply as a JSON message, as form data, or as plain text when the JSON is
// not a reply object. Throws when the body is not UTF-8.
HttpResponse _handle_submit(ServiceCore& core, HttpRequest& request);

// A submit_feedback message from the push channel; a queued reply is announced to all clients.
// Throws when the reply cannot be built (the channel then ends the sender's connection).
void _handle_ws_feedback(ServiceCore& core, nlohmann::ordered_json data);

}  // namespace zelk
