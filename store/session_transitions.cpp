// SessionManager's transitions: what each event of a conversation does to its record
// (created, reported again, answered, timed out, reopened, deleted, cleared, renamed).
#include "store/session_manager.h"

#include "base/json_members.h"
#include "base/json_object_room.h"
#include "base/local_time.h"
#include "base/utf8.h"
#include "store/feedback_result.h"
#include "store/session_records.h"
#include "store/title_heuristics.h"

namespace zelk {

using namespace session_records;

namespace {

// Text from outside, repaired only when it needs it: a valid text (a reply may be hundreds
// of megabytes) is not copied for the check.
const std::string& repaired(const std::string& text, std::string& storage) {
    if (utf8::is_valid(text)) return text;
    storage = utf8::repair(text);
    return storage;
}

}  // namespace

ordered_json SessionManager::create_session(const std::string& summary, const std::string& project_dir) {
    ordered_json record;
    create_current(summary, project_dir, &record);
    return record;
}

std::string SessionManager::create_session_id(const std::string& summary, const std::string& project_dir) {
    return create_current(summary, project_dir, nullptr);
}

// Creates the record and, when asked, copies it under the same lock.
std::string SessionManager::create_current(const std::string& summary_in, const std::string& project_dir,
                                               ordered_json* copy) {
    const std::string now = iso_local_timestamp();
    std::string repair_storage;
    const std::string& summary = repaired(summary_in, repair_storage);
    const bool greeting = _is_greeting(summary);
    // Member by member into room for all of them: the report may be hundreds of megabytes.
    auto record = std::make_shared<ordered_json>(object_with_room(12));
    ordered_json& fresh = *record;
    fresh["id"] = "";  // picked under the lock, unique in this store
    fresh["timestamp"] = now;
    fresh["project_directory"] = utf8::repair(project_dir);
    fresh["summary"] = summary;
    fresh["auto_title"] = "";
    fresh["title_source"] = nullptr;
    fresh["messages"] = ordered_json::array();
    if (!greeting) fresh["messages"].push_back(message("ai", summary, now));
    fresh["feedback"] = nullptr;
    fresh["image_count"] = 0;
    fresh["images_meta"] = ordered_json::array();
    fresh["status"] = "waiting";
    fresh["completed_at"] = nullptr;
    std::string().swap(repair_storage);
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const std::string id = unused_id_locked();
    (*record)["id"] = id;
    deleted_ids_.erase(id);
    created_ids_[id] = changes_ + 1;
    RecordFields fields = fields_of(*record);
    if (copy) *copy = *record;
    sessions_.push_back({{}, {}, std::move(record), std::move(fields)});
    edit_locked(sessions_.size() - 1);
    current_id_ = id;
    force_new_ = false;
    save_locked();
    return id;
}

void SessionManager::update_current_session(const std::string& summary_in) {
    const std::string now = iso_local_timestamp();
    std::string repair_storage;
    const std::string& summary = repaired(summary_in, repair_storage);
    const std::string title = _generate_topic(summary);
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    if (const auto index = current_index_locked()) {
        ordered_json& record = edit_locked(*index);
        record["summary"] = summary;
        // A report names the conversation only while nothing else has.
        if (!title.empty() && !member_is_truthy(record, "title_source") && !member_is_truthy(record, "auto_title")) {
            record["auto_title"] = title;
        }
        record["status"] = "waiting";
        record["completed_at"] = nullptr;
        record["feedback"] = nullptr;
        append_message(record, message("ai", summary, now));
        edited_locked(*index);
    }
    save_locked();
}

bool SessionManager::should_create_new() const { return force_new_ || !current_session_id(); }

void SessionManager::force_new_conversation() { force_new_ = true; }

void SessionManager::complete_session(const std::string& feedback_in, const std::vector<ImageAttachment>& images) {
    const std::string now = iso_local_timestamp();
    std::string repair_storage;
    const std::string& feedback = repaired(feedback_in, repair_storage);
    const std::string title = _generate_topic_from_user(feedback);
    ordered_json meta = ordered_json::array();
    for (const auto& image : images) meta.push_back(image_meta(image));

    wait_until_loaded();
    std::lock_guard lock(mutex_);
    if (const auto index = current_index_locked()) {
        ordered_json& record = edit_locked(*index);
        record["feedback"] = feedback;
        record["image_count"] = images.size();
        record["images_meta"] = std::move(meta);
        record["status"] = "completed";
        record["completed_at"] = now;
        ordered_json reply = message("user", feedback, now);
        reply["image_count"] = images.size();
        append_message(record, std::move(reply));
        // The first reply that yields a title names the conversation for good.
        if (!member_is_truthy(record, "title_source") && !title.empty()) {
            record["auto_title"] = title;
            record["title_source"] = "user";
        }
        edited_locked(*index);
    }
    if (feedback.find(NEW_CONVERSATION_MARKER) != std::string::npos) force_new_ = true;
    save_locked();
}

void SessionManager::timeout_session() {
    const std::string now = iso_local_timestamp();
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    if (const auto index = current_index_locked()) {
        ordered_json& record = edit_locked(*index);
        record["status"] = "timeout";
        record["completed_at"] = now;
        edited_locked(*index);
    }
    save_locked();
}

bool SessionManager::switch_to_session(const std::string& session_id) {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return false;
    current_id_ = session_id;
    const RecordFields& fields = sessions_[*index].fields;
    if (has_status(fields, "interrupted") || has_status(fields, "completed") || has_status(fields, "timeout")) {
        ordered_json& record = edit_locked(*index);
        record["status"] = "waiting";
        record["completed_at"] = nullptr;
        record["feedback"] = nullptr;
        edited_locked(*index);
    }
    force_new_ = false;
    save_locked();
    return true;
}

bool SessionManager::delete_session(const std::string& session_id) {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return false;
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(*index));
    changed_ids_.erase(session_id);
    created_ids_.erase(session_id);
    deleted_ids_[session_id] = changes_ + 1;
    if (current_id_ == session_id) {
        current_id_.reset();
        force_new_ = true;
    }
    save_locked();
    return true;
}

void SessionManager::clear_sessions() {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    // Deletes what this store knows; records other processes added meanwhile stay.
    for (const auto& entry : sessions_) {
        if (const auto& id = entry.fields.id) deleted_ids_[*id] = changes_ + 1;
    }
    sessions_.clear();
    changed_ids_.clear();
    created_ids_.clear();
    current_id_.reset();
    force_new_ = true;
    save_locked();
}

bool SessionManager::rename_session(const std::string& session_id, const std::string& new_title) {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return false;
    edit_locked(*index)["custom_title"] = utf8::repair(new_title);
    edited_locked(*index);
    save_locked();
    return true;
}

}  // namespace zelk
