#include "web/feedback_intake.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/service_core.h"
#include "base/json_file.h"
#include "base/system_file.h"
#include "base/utf8_path.h"
#include "base/json_input.h"
#include "base/json_members.h"
#include "base/local_time.h"
#include "store/storage_dir.h"
#include "base/base64.h"
#include "base/diagnostics.h"
#include "web/feedback_handler.h"
#include "base/percent_encoding.h"
#include "base/utf8.h"
#include "web/push_channel.h"
#include "web/push_messages.h"

namespace zelk {
namespace {

// The sent name with every slash and backslash, and every character the system allows in
// no file name, made an underscore; names that could still address something other than a
// plain file are refused.
std::string safe_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        throw std::invalid_argument("invalid file name");
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || !file_name_may_hold(c)) c = '_';
    return safe;
}

// The longest stored name the file system takes (NAME_MAX on the systems we run on).
constexpr std::size_t STORED_NAME_MAX = 255;
// What a stored name gets beside it: a prefix of 13 digits of milliseconds, "-" and up to 4
// digits of the attempt, and "_"; and while it is written, the temporary file's "." before
// and ".tmp-XXXXXX" after.
constexpr std::size_t PREFIX_MAX = 13 + 1 + 4 + 1;
constexpr std::size_t TEMPORARY_EXTRA = 1 + 11;

// Claims a fresh name in the uploads folder: "millis_name", or "millis-N_name" when that is
// taken, so two files never share a path, even across threads and processes. The empty
// file made here is replaced by the content afterwards.
std::filesystem::path claim_upload_path(const std::filesystem::path& uploads_dir, const std::string& safe_name) {
    const std::string stamp = std::to_string(unix_millis());
    const std::string stored_name = shortened_file_name(safe_name, STORED_NAME_MAX - PREFIX_MAX - TEMPORARY_EXTRA);
    for (int attempt = 1;; ++attempt) {
        const std::string prefix = attempt == 1 ? stamp : stamp + "-" + std::to_string(attempt);
        const auto path = uploads_dir / path_from_utf8(prefix + "_" + stored_name);
        const int fd = create_new_file(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (fd >= 0) {
            close_file(fd);
            return path;
        }
        if (errno != EEXIST || attempt >= 10000)
            throw std::runtime_error(std::string("cannot create ") + utf8_from_path(path) + ": " + std::strerror(errno));
    }
}

// The data is decoded where it lies in the message, so a file costs no second copy.
UploadedFile save_one_file(const std::filesystem::path& uploads_dir, ordered_json& entry) {
    const SentFile sent = read_sent_file(entry);
    std::string& bytes = *sent.data;
    decode_base64_in_place(bytes);
    const auto path = claim_upload_path(uploads_dir, safe_file_name(sent.name));
    errno = 0;
    const bool written = write_file_atomically(path, bytes);
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::string().swap(bytes);
    if (!written) {
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw std::runtime_error(std::string("cannot write ") + utf8_from_path(path) +
                                 (error ? std::string(": ") + std::strerror(error) : std::string()));
    }
    return {sent.name, utf8_from_path(path), sent.mimeType, size};
}

std::string sent_name_text(const ordered_json& entry) {
    const auto& name = entry["name"];
    return name.is_string() ? name.get<std::string>() : dump_line(name);
}

}  // namespace

std::string shortened_file_name(const std::string& name, std::size_t max_bytes) {
    if (name.size() <= max_bytes) return name;
    // The extension is kept whole when it leaves at least half for the rest of the name;
    // a longer "extension" is just more of the name.
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0 && name.size() - dot <= max_bytes / 2;
    const std::string_view extension = has_extension ? std::string_view(name).substr(dot) : std::string_view();
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(utf8::prefix_within_bytes(stem, max_bytes - extension.size())) + std::string(extension);
}

std::vector<UploadedFile> _save_uploaded_files(const std::filesystem::path& uploads_dir, ordered_json files,
                                               std::vector<std::string>* unsaved) {
    std::vector<UploadedFile> saved;
    std::vector<ordered_json*> wanted;
    for (ordered_json& entry : files)
        if (entry.is_object() && member_is_truthy(entry, "data") && member_is_truthy(entry, "name"))
            wanted.push_back(&entry);
    if (wanted.empty()) return saved;

    auto report = [&](const ordered_json& entry, const std::string& reason) {
        diagnostic("[upload] ", "Failed to save file " + sent_name_text(entry) + ": " + reason);
        if (unsaved) unsaved->push_back(sent_name_text(entry) + ": " + reason);
    };
    std::filesystem::path absolute_dir;
    try {
        ensure_private_dir(uploads_dir);
        absolute_dir = std::filesystem::absolute(uploads_dir);
    } catch (const std::exception& e) {
        for (const ordered_json* entry : wanted) report(*entry, e.what());
        return saved;
    }
    for (ordered_json* entry : wanted) {
        try {
            saved.push_back(save_one_file(absolute_dir, *entry));
        } catch (const std::exception& e) {
            report(*entry, e.what());
        }
    }
    return saved;
}

FeedbackResult build_feedback_result(ServiceCore& core, const ReplyMembers& members) {
    FeedbackResult result = take_reply(members);
    if (members.files)
        result.files = _save_uploaded_files(core._storage_dir / "uploads", std::move(*members.files), &result.unsaved_files);
    return result;
}

FeedbackResult build_feedback_result(ServiceCore& core, ordered_json data) {
    return build_feedback_result(core, reply_members(data));
}

Delivery deliver_feedback(ServiceCore& core, FeedbackResult result) {
    core._session_mgr.wait_until_loaded();  // before the run state's lock, which the status poll needs
    return core.state.deliver_reply(std::move(result), core._session_mgr);
}

void _handle_ws_feedback(ServiceCore& core, ordered_json data) {
    if (deliver_feedback(core, build_feedback_result(core, std::move(data))) == Delivery::Queued)
        broadcast_ws_message(core, FeedbackPendingMessage{FEEDBACK_PENDING_MESSAGE});
}

HttpResponse _handle_submit(ServiceCore& core, HttpRequest& request) {
    const std::string& body = request.body_text();
    FeedbackResult result;
    if (request.content_type.find("application/json") != std::string::npos) {
        // A body that is not a reply object is taken as the reply's text. Files that cannot
        // be kept do not count: the reply goes on without them and the agent is told.
        std::optional<ordered_json> data = try_parse_json_input(body);
        std::optional<ReplyMembers> members;
        try {
            if (data) members = reply_members(*data);
        } catch (const std::invalid_argument&) {
        }
        if (members) {
            std::string().swap(request.body);  // the parsed message holds it all now
            result = build_feedback_result(core, *members);
        } else {
            result.feedback = std::move(request.body);
        }
    } else {
        result.feedback = first_form_value(body, "feedback").value_or("");
    }
    const bool pending = deliver_feedback(core, std::move(result)) == Delivery::Queued;
    return json_reply({{"status", "ok"}, {"pending", pending}});
}

}  // namespace zelk
