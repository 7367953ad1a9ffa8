#include "store/session_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "base/json_file.h"
#include "base/json_members.h"
#include "base/local_time.h"
#include "base/utf8.h"

namespace zelk {
namespace {


// The writer waits this long before it takes its snapshot, so that the thread it was
// woken by (a reply being handed over, whose call reads the store next) goes first,
// and a burst of changes is written once.
constexpr auto WRITE_DELAY = std::chrono::milliseconds(2);

// The first 8 hexadecimal digits of a version 4 UUID are all random.
std::string new_session_id() {
    std::random_device random;
    char id[9];
    std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(random()));
    return id;
}

ordered_json message(const char* role, const std::string& text, const std::string& now) {
    return {{"role", role}, {"text", text}, {"timestamp", now}};
}

void append_message(ordered_json& record, ordered_json entry) {
    auto& messages = record["messages"];
    if (!messages.is_array()) messages = ordered_json::array();
    messages.push_back(std::move(entry));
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

ordered_json image_meta(const ImageAttachment& image) {
    return {{"name", image.name.empty() ? std::string("image") : utf8::repair(image.name)},
            {"mimeType", utf8::repair(image.mimeType)},
            {"size_kb", estimated_kb(image.data.size())}};
}

bool has_status(const ordered_json& record, std::string_view status) {
    const auto found = record.find("status");
    return found != record.end() && found->is_string() && found->get_ref<const std::string&>() == status;
}

const std::string* id_of(const ordered_json& record) {
    const auto found = record.find("id");
    return found != record.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

bool has_id(const ordered_json& record, const std::string& id) {
    const std::string* own = id_of(record);
    return own && *own == id;
}

// A record as it stands one level deep in the file's array.
std::string record_in_list(const ordered_json& record) {
    const std::string alone = dump_pretty(record);
    std::string nested;
    nested.reserve(alone.size() + alone.size() / 16);
    nested += "  ";
    // Serialised strings hold no raw line feed, so every one starts a new line.
    for (char c : alone) {
        nested += c;
        if (c == '\n') nested += "  ";
    }
    return nested;
}

// Texts of the light listing are cut so that a long report never makes the list heavy.
constexpr std::size_t LISTING_TEXT_LIMIT = 200;

std::string listing_cut(const std::string& text) {
    if (utf8::is_valid(text)) return std::string(utf8::prefix(text, LISTING_TEXT_LIMIT));
    const std::string repaired = utf8::repair(text);
    return std::string(utf8::prefix(repaired, LISTING_TEXT_LIMIT));
}

std::string first_user_text(const ordered_json& record) {
    const auto messages = record.find("messages");
    if (messages == record.end() || !messages->is_array()) return {};
    for (const auto& message : *messages) {
        if (message.is_object() && string_member(message, "role") == "user") return string_member(message, "text");
    }
    return {};
}

// What the conversation lists show of one record; members missing or of another kind
// are given as empty texts, completed_at as null, and custom_title is left out.
ordered_json light_entry(const ordered_json& record) {
    ordered_json entry;
    entry["id"] = string_member(record, "id");
    entry["timestamp"] = string_member(record, "timestamp");
    const auto completed_at = record.find("completed_at");
    entry["completed_at"] =
        completed_at != record.end() && completed_at->is_string() ? *completed_at : ordered_json(nullptr);
    entry["status"] = string_member(record, "status");
    entry["auto_title"] = string_member(record, "auto_title");
    const auto custom_title = record.find("custom_title");
    if (custom_title != record.end() && custom_title->is_string()) entry["custom_title"] = *custom_title;
    const auto messages = record.find("messages");
    entry["message_count"] = messages != record.end() && messages->is_array() ? messages->size() : 0;
    entry["first_user_text"] = listing_cut(first_user_text(record));
    entry["summary"] = listing_cut(string_member(record, "summary"));
    return entry;
}

bool is_list_of_records(const ordered_json& value) {
    if (!value.is_array()) return false;
    for (const auto& record : value) {
        if (!record.is_object()) return false;
    }
    return true;
}

}  // namespace

SessionManager::SessionManager(std::filesystem::path storage_dir)
    : storage_dir_(std::move(storage_dir)), file_(storage_dir_ / "sessions.json"), store_file_(file_) {
    load();
    writer_ = std::thread([this] { write_changes(); });
}

SessionManager::~SessionManager() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

bool SessionManager::flush() {
    std::unique_lock lock(mutex_);
    if (stored_changes_ < changes_ && attempted_changes_ >= changes_) {
        ++changes_;  // the last save failed: try again
        changed_.notify_all();
    }
    const std::uint64_t wanted = changes_;
    if (attempted_changes_ < wanted) {
        flush_requested_ = true;
        changed_.notify_all();
        saved_.wait(lock, [&] { return attempted_changes_ >= wanted; });
    }
    return stored_changes_ >= wanted;
}

void SessionManager::write_changes() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || changes_ != attempted_changes_; });
        if (changes_ == attempted_changes_) return;  // stopping with nothing left to write
        changed_.wait_for(lock, WRITE_DELAY, [&] { return stopping_ || flush_requested_; });
        flush_requested_ = false;

        std::uint64_t target = changes_;
        lock.unlock();
        std::vector<std::shared_ptr<const std::string>> texts;
        const bool saved = store_file_.save([&](const ordered_json* theirs) {
            std::lock_guard relock(mutex_);
            target = changes_;
            return compose_locked(theirs, texts);
        });
        texts.clear();  // dropped outside the lock
        lock.lock();
        attempted_changes_ = std::max(attempted_changes_, target);
        if (saved) {
            stored_changes_ = std::max(stored_changes_, target);
            forget_saved_locked(target);
        }
        saved_.notify_all();
    }
}

std::vector<std::string_view> SessionManager::compose_locked(const ordered_json* theirs,
                                                             std::vector<std::shared_ptr<const std::string>>& texts) {
    if (theirs) take_in_locked(*theirs);
    // The text of dump_pretty(list), from the records' cached texts.
    texts.reserve(sessions_.size());
    for (auto& entry : sessions_) {
        if (!entry.text) entry.text = std::make_shared<const std::string>(record_in_list(entry.record));
        texts.push_back(entry.text);
    }
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * texts.size() + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        pieces.push_back(i == 0 ? "[\n" : ",\n");
        pieces.push_back(*texts[i]);
    }
    pieces.push_back(texts.empty() ? "[]" : "\n]");
    return pieces;
}

// Merges the list another process wrote into ours (the rules are in the header).
void SessionManager::take_in_locked(const ordered_json& theirs) {
    if (!is_list_of_records(theirs)) {
        store_file_.reject("holds no JSON array of conversation objects");
        return;
    }
    std::unordered_map<std::string, std::size_t> ours;  // first record of each id
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (const std::string* id = id_of(sessions_[i].record)) ours.emplace(*id, i);
    }
    std::unordered_set<std::string> in_theirs;
    for (const auto& record : theirs) {
        if (const std::string* id = id_of(record)) in_theirs.insert(*id);
    }
    // A record created here whose id another process happened to pick as well gets a new one.
    for (auto created = created_ids_.begin(); created != created_ids_.end();) {
        const auto mine = ours.find(created->first);
        if (!in_theirs.count(created->first) || mine == ours.end()) {
            ++created;
            continue;
        }
        const std::string old_id = created->first;
        const std::string new_id = unused_id_locked(&theirs);
        const std::size_t index = mine->second;
        sessions_[index].record["id"] = new_id;
        sessions_[index].text.reset();
        ours.erase(mine);
        ours.emplace(new_id, index);
        if (const auto change = changed_ids_.find(old_id); change != changed_ids_.end()) {
            changed_ids_.emplace(new_id, change->second);
            changed_ids_.erase(change);
        }
        const std::uint64_t number = created->second;
        created = created_ids_.erase(created);
        created_ids_.emplace(new_id, number);
        if (current_id_ == old_id) current_id_ = new_id;
    }

    const auto current = current_id_ ? ours.find(*current_id_) : ours.end();
    const bool waiting_here = current != ours.end() && has_status(sessions_[current->second].record, "waiting");
    std::vector<Entry> merged;
    merged.reserve(theirs.size() + changed_ids_.size());
    std::unordered_set<std::string> placed;
    for (const auto& record : theirs) {
        const std::string* id = id_of(record);
        if (!id || !placed.insert(*id).second) {  // no id, or a later duplicate: nothing here acts on it
            merged.push_back({record, nullptr});
            continue;
        }
        if (deleted_ids_.count(*id)) continue;
        const auto mine = ours.find(*id);
        if (mine != ours.end() && changed_ids_.count(*id)) {
            merged.push_back(std::move(sessions_[mine->second]));
            continue;
        }
        Entry entry{record, nullptr};
        if (mine != ours.end() && sessions_[mine->second].record == record) entry.text = sessions_[mine->second].text;
        if (waiting_here && mine == current && has_status(record, "interrupted")) {
            // Another store started while a call waits here: the conversation is not over.
            entry.record["status"] = "waiting";
            entry.record["completed_at"] = nullptr;
            entry.record["feedback"] = nullptr;
            changed_ids_[*id] = changes_;
        }
        merged.push_back(std::move(entry));
    }
    // Ours that the file lacks: created here, or changed here after a deletion elsewhere.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const std::string* id = id_of(sessions_[i].record);
        if (id && !in_theirs.count(*id) && changed_ids_.count(*id) && ours.at(*id) == i) {
            merged.push_back(std::move(sessions_[i]));
        }
    }
    sessions_ = std::move(merged);
    if (current_id_ && !index_of_locked(*current_id_)) {  // deleted elsewhere
        current_id_.reset();
        force_new_ = true;
    }
}

void SessionManager::forget_saved_locked(std::uint64_t saved_up_to) {
    for (auto* numbers : {&changed_ids_, &created_ids_, &deleted_ids_}) {
        std::erase_if(*numbers, [&](const auto& item) { return item.second <= saved_up_to; });
    }
}

void SessionManager::load() {
    auto loaded = store_file_.load();
    if (!loaded) return;
    if (!is_list_of_records(*loaded)) {
        store_file_.reject("holds no JSON array of conversation objects");
        return;
    }
    // A conversation that was waiting when the last process ended can no longer be answered.
    const std::string now = iso_local_timestamp();
    sessions_.reserve(loaded->size());
    for (auto& record : *loaded) {
        sessions_.push_back({std::move(record), nullptr});
        if (has_status(sessions_.back().record, "waiting")) {
            sessions_.back().record["status"] = "interrupted";
            sessions_.back().record["completed_at"] = now;
            touched_locked(sessions_.size() - 1);
        }
    }
    save_locked();
}

void SessionManager::save_locked() {
    ++changes_;
    changed_.notify_one();
}

void SessionManager::touched_locked(std::size_t index) {
    sessions_[index].text.reset();
    if (const std::string* id = id_of(sessions_[index].record)) changed_ids_[*id] = changes_ + 1;  // the save to come
}

std::string SessionManager::unused_id_locked(const ordered_json* also_avoid) const {
    for (;;) {
        std::string id = new_session_id();
        bool taken = index_of_locked(id).has_value();
        if (also_avoid) {
            for (const auto& record : *also_avoid) taken = taken || has_id(record, id);
        }
        if (!taken) return id;
    }
}

std::optional<std::size_t> SessionManager::index_of_locked(const std::string& session_id) const {
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (has_id(sessions_[i].record, session_id)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> SessionManager::current_index_locked() const {
    return current_id_ ? index_of_locked(*current_id_) : std::nullopt;
}

ordered_json* SessionManager::current_locked() {
    const auto index = current_index_locked();
    if (!index) return nullptr;
    touched_locked(*index);  // every caller changes it
    return &sessions_[*index].record;
}

ordered_json SessionManager::create_session(const std::string& summary_in, const std::string& project_dir) {
    const std::string now = iso_local_timestamp();
    const std::string summary = utf8::repair(summary_in);
    const bool greeting = _is_greeting(summary);
    ordered_json record = {
        {"id", ""},  // picked under the lock, unique in this store
        {"timestamp", now},
        {"project_directory", utf8::repair(project_dir)},
        {"summary", summary},
        {"auto_title", ""},
        {"title_source", nullptr},
        {"messages", greeting ? ordered_json::array() : ordered_json::array({message("ai", summary, now)})},
        {"feedback", nullptr},
        {"image_count", 0},
        {"images_meta", ordered_json::array()},
        {"status", "waiting"},
        {"completed_at", nullptr},
    };
    std::lock_guard lock(mutex_);
    const std::string id = unused_id_locked();
    record["id"] = id;
    deleted_ids_.erase(id);
    created_ids_[id] = changes_ + 1;
    sessions_.push_back({record, nullptr});
    touched_locked(sessions_.size() - 1);
    current_id_ = id;
    force_new_ = false;
    save_locked();
    return record;
}

void SessionManager::update_current_session(const std::string& summary_in) {
    const std::string now = iso_local_timestamp();
    const std::string summary = utf8::repair(summary_in);
    const std::string title = _generate_topic(summary);
    std::lock_guard lock(mutex_);
    if (auto* record = current_locked()) {
        (*record)["summary"] = summary;
        // A report names the conversation only while nothing else has.
        if (!title.empty() && !member_is_truthy(*record, "title_source") && !member_is_truthy(*record, "auto_title")) {
            (*record)["auto_title"] = title;
        }
        (*record)["status"] = "waiting";
        (*record)["completed_at"] = nullptr;
        (*record)["feedback"] = nullptr;
        append_message(*record, message("ai", summary, now));
    }
    save_locked();
}

bool SessionManager::should_create_new() const { return force_new_ || !current_session_id(); }

void SessionManager::force_new_conversation() { force_new_ = true; }

void SessionManager::complete_session(const std::string& feedback_in, const std::vector<ImageAttachment>& images) {
    const std::string now = iso_local_timestamp();
    const std::string feedback = utf8::repair(feedback_in);
    const std::string title = _generate_topic_from_user(feedback);
    ordered_json meta = ordered_json::array();
    for (const auto& image : images) meta.push_back(image_meta(image));

    std::lock_guard lock(mutex_);
    if (auto* record = current_locked()) {
        (*record)["feedback"] = feedback;
        (*record)["image_count"] = images.size();
        (*record)["images_meta"] = std::move(meta);
        (*record)["status"] = "completed";
        (*record)["completed_at"] = now;
        ordered_json reply = message("user", feedback, now);
        reply["image_count"] = images.size();
        append_message(*record, std::move(reply));
        // The first reply that yields a title names the conversation for good.
        if (!member_is_truthy(*record, "title_source") && !title.empty()) {
            (*record)["auto_title"] = title;
            (*record)["title_source"] = "user";
        }
    }
    if (feedback.find(NEW_CONVERSATION_MARKER) != std::string::npos) force_new_ = true;
    save_locked();
}

void SessionManager::timeout_session() {
    const std::string now = iso_local_timestamp();
    std::lock_guard lock(mutex_);
    if (auto* record = current_locked()) {
        (*record)["status"] = "timeout";
        (*record)["completed_at"] = now;
    }
    save_locked();
}

ordered_json SessionManager::get_all_sessions() const {
    std::lock_guard lock(mutex_);
    ordered_json newest_first = ordered_json::array();
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) newest_first.push_back(it->record);
    return newest_first;
}

std::string SessionManager::session_list_json(std::size_t offset, std::size_t limit) const {
    ordered_json entries = ordered_json::array();
    std::size_t total = 0;
    {
        std::lock_guard lock(mutex_);
        total = sessions_.size();
        // Newest first: position p of the listing is record total - 1 - p.
        for (std::size_t position = offset; position < total && entries.size() < limit; ++position)
            entries.push_back(light_entry(sessions_[total - 1 - position].record));
    }
    ordered_json body;
    body["total"] = total;
    body["offset"] = offset;
    body["sessions"] = std::move(entries);
    return dump_line(body);
}

std::optional<ordered_json> SessionManager::get_session(const std::string& session_id) const {
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return std::nullopt;
    return sessions_[*index].record;
}

bool SessionManager::visit_current_session(const std::function<void(const ordered_json& record)>& visit) const {
    std::lock_guard lock(mutex_);
    const auto index = current_index_locked();
    if (!index) return false;
    visit(sessions_[*index].record);
    return true;
}

bool SessionManager::switch_to_session(const std::string& session_id) {
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return false;
    current_id_ = session_id;
    auto& record = sessions_[*index].record;
    if (has_status(record, "interrupted") || has_status(record, "completed") || has_status(record, "timeout")) {
        record["status"] = "waiting";
        record["completed_at"] = nullptr;
        record["feedback"] = nullptr;
        touched_locked(*index);
    }
    force_new_ = false;
    save_locked();
    return true;
}

bool SessionManager::delete_session(const std::string& session_id) {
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
    std::lock_guard lock(mutex_);
    // Deletes what this store knows; records other processes added meanwhile stay.
    for (const auto& entry : sessions_) {
        if (const std::string* id = id_of(entry.record)) deleted_ids_[*id] = changes_ + 1;
    }
    sessions_.clear();
    changed_ids_.clear();
    created_ids_.clear();
    current_id_.reset();
    force_new_ = true;
    save_locked();
}

bool SessionManager::rename_session(const std::string& session_id, const std::string& new_title) {
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return false;
    sessions_[*index].record["custom_title"] = utf8::repair(new_title);
    touched_locked(*index);
    save_locked();
    return true;
}

std::optional<std::string> SessionManager::current_session_id() const {
    std::lock_guard lock(mutex_);
    return current_id_;
}

}  // namespace zelk
