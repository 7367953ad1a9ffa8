#include "store/session_manager.h"

#include <cstdio>
#include <random>
#include <unordered_set>

#include "base/json_file.h"
#include "base/json_input.h"
#include "base/local_time.h"
#include "base/memory_release.h"
#include "store/record_search.h"
#include "store/session_records.h"

namespace zelk {

using namespace session_records;

namespace {

// The first 8 hexadecimal digits of a version 4 UUID are all random.
std::string new_session_id() {
    std::random_device random;
    char id[9];
    std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(random()));
    return id;
}

// The body of a listing: light entries, newest first.
std::string listing_body(std::size_t total, std::size_t offset, const std::vector<const std::string*>& entries) {
    std::size_t size = 64;
    for (const std::string* entry : entries) size += entry->size() + 2;
    std::string out;
    out.reserve(size);
    out += "{\"total\": " + std::to_string(total) + ", \"offset\": " + std::to_string(offset) + ", \"sessions\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) out += ", ";
        out += *entries[i];
    }
    out += "]}";
    return out;
}

}  // namespace

SessionManager::SessionManager(std::filesystem::path storage_dir) : SessionManager(std::move(storage_dir), DEFER_LOAD) {
    load();
}

SessionManager::SessionManager(std::filesystem::path storage_dir, DeferLoad)
    : storage_dir_(std::move(storage_dir)), file_(storage_dir_ / "sessions.json"), store_file_(file_) {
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

void SessionManager::load() {
    if (loaded()) return;
    load_now();
    {
        std::lock_guard lock(load_mutex_);
        loaded_.store(true, std::memory_order_release);
    }
    load_done_.notify_all();
}

void SessionManager::wait_until_loaded() const {
    if (loaded()) return;
    std::unique_lock lock(load_mutex_);
    load_done_.wait(lock, [&] { return loaded(); });
}

void SessionManager::load_now() {
    const auto file = store_file_.load_mapped(JSON_READ_AHEAD);
    if (!file) return;
    bool as_written = false;
    auto entries = entries_of(file, as_written);
    if (!entries) return;  // unusable: left as it is until the next change
    std::lock_guard lock(mutex_);
    sessions_ = std::move(*entries);
    // A conversation that was waiting when the last process ended can no longer be answered.
    const std::string now = iso_local_timestamp();
    bool changed = !as_written;
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (!has_status(sessions_[i].fields, "waiting")) continue;
        ordered_json& record = edit_locked(i);
        record["status"] = "interrupted";
        record["completed_at"] = now;
        edited_locked(i);
        changed = true;
    }
    // A file this store would write alike is not written again.
    if (changed) save_locked();
}

const ordered_json& SessionManager::parsed_locked(const Entry& entry) const {
    if (!entry.record) entry.record = std::make_shared<ordered_json>(parse_json_input(entry.text));
    return *entry.record;
}

ordered_json SessionManager::copy_locked(const Entry& entry) const {
    return entry.record ? *entry.record : parse_json_input(entry.text);
}

ordered_json& SessionManager::edit_locked(std::size_t index) {
    Entry& entry = sessions_[index];
    parsed_locked(entry);
    // A save that is writing this record keeps the version it started with.
    if (entry.record.use_count() > 1) entry.record = std::make_shared<ordered_json>(*entry.record);
    entry.text = {};
    entry.text_owner.reset();
    entry.follows_separator = false;
    if (const auto& id = entry.fields.id) changed_ids_[*id] = changes_ + 1;  // the save to come
    return *entry.record;
}

void SessionManager::edited_locked(std::size_t index) { sessions_[index].fields = fields_of(*sessions_[index].record); }

std::string SessionManager::unused_id_locked(const std::vector<Entry>* also_avoid) const {
    for (;;) {
        std::string id = new_session_id();
        bool taken = index_of_locked(id).has_value();
        if (also_avoid) {
            for (const auto& entry : *also_avoid) taken = taken || has_id(entry.fields, id);
        }
        if (!taken) return id;
    }
}

std::optional<std::size_t> SessionManager::index_of_locked(const std::string& session_id) const {
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (has_id(sessions_[i].fields, session_id)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> SessionManager::current_index_locked() const {
    return current_id_ ? index_of_locked(*current_id_) : std::nullopt;
}

ordered_json SessionManager::get_all_sessions() const {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    ordered_json newest_first = ordered_json::array();
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) newest_first.push_back(copy_locked(*it));
    return newest_first;
}

std::string SessionManager::sessions_json() const {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    std::size_t size = 2;
    for (const auto& entry : sessions_) size += entry.text.size() + 2;
    std::string out;
    out.reserve(size);
    out += '[';
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
        if (it != sessions_.rbegin()) out += ", ";
        if (it->text.empty()) {
            out += dump_line(*it->record);
        } else {
            append_as_line(it->text, out);
        }
    }
    out += ']';
    return out;
}

std::string SessionManager::session_list_json(std::size_t offset, std::size_t limit) const {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const std::size_t total = sessions_.size();
    std::vector<const std::string*> entries;
    for (std::size_t i = offset; i < total && i - offset < limit; ++i) entries.push_back(&sessions_[total - 1 - i].fields.light);
    return listing_body(total, offset, entries);
}

std::string SessionManager::search_json(const CaselessFinder& text, std::size_t offset, std::size_t limit) const {
    // The texts, newest first, each kept alive by its owner while it is read unlocked.
    struct Stored {
        std::string_view text;
        std::shared_ptr<const void> owner;
        std::optional<std::string> id;
    };
    std::vector<Stored> stored;
    wait_until_loaded();
    {
        std::lock_guard lock(mutex_);
        stored.reserve(sessions_.size());
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
            if (it->text.empty()) {  // changed and not yet saved: its text as the next save writes it
                auto text_now = std::make_shared<const std::string>(record_text(*it->record));
                stored.push_back({*text_now, text_now, it->fields.id});
            } else {
                stored.push_back({it->text, it->text_owner, it->fields.id});
            }
        }
    }
    // A record is found again by its id (one without an id cannot be opened either).
    std::unordered_set<std::string> found;
    RecordSearch search(text);
    for (Stored& record : stored) {
        if (record.id && search.mentions(record.text)) found.insert(std::move(*record.id));
        record.owner.reset();
    }
    std::string body;
    {
        std::lock_guard lock(mutex_);
        std::size_t total = 0;
        std::vector<const std::string*> entries;
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
            if (!it->fields.id || !found.count(*it->fields.id)) continue;  // no match, or new since
            if (total >= offset && total - offset < limit) entries.push_back(&it->fields.light);
            ++total;
        }
        body = listing_body(total, offset, entries);
    }
    stored = {};
    found = {};
    // The search's buffers, freed, would otherwise stay with the allocator of the thread that
    // made it: one such reserve per connection thread that ever searched.
    release_free_memory();
    return body;
}

std::optional<ordered_json> SessionManager::get_session(const std::string& session_id) const {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const auto index = index_of_locked(session_id);
    if (!index) return std::nullopt;
    return copy_locked(sessions_[*index]);
}

bool SessionManager::visit_current_session(const std::function<void(const ordered_json& record)>& visit) const {
    wait_until_loaded();
    std::lock_guard lock(mutex_);
    const auto index = current_index_locked();
    if (!index) return false;
    visit(parsed_locked(sessions_[*index]));
    return true;
}

// Not waiting for the load: the current conversation is never taken from the file, and
// nothing can make one current before the load ends.
std::optional<std::string> SessionManager::current_session_id() const {
    std::lock_guard lock(mutex_);
    return current_id_;
}

}  // namespace zelk
