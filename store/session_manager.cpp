#include "store/session_manager.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "base/json_file.h"
#include "base/json_input.h"
#include "base/json_members.h"
#include "base/json_object_room.h"
#include "base/local_time.h"
#include "base/utf8.h"
#include "store/record_search.h"
#include "store/title_heuristics.h"

namespace zelk {
namespace {

// Text from outside, repaired only when it needs it: a valid text (a reply may be hundreds
// of megabytes) is not copied for the check.
const std::string& repaired(const std::string& text, std::string& storage) {
    if (utf8::is_valid(text)) return text;
    storage = utf8::repair(text);
    return storage;
}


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

bool has_status(const RecordFields& fields, std::string_view status) { return fields.status == status; }

bool has_id(const RecordFields& fields, const std::string& id) { return fields.id == id; }

constexpr std::string_view RECORD_SEPARATOR = ",\n  ";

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
        std::vector<std::shared_ptr<const void>> owners;
        std::vector<FilePiece> pieces;
        std::vector<const void*> keys;
        const bool saved = store_file_.save_mapped(
            [&](const std::shared_ptr<const MappedFile>& theirs) {
                std::lock_guard relock(mutex_);
                target = changes_;
                compose_locked(theirs, pieces, keys, owners);
                return std::span(pieces);
            },
            JSON_READ_AHEAD);
        lock.lock();
        if (saved && store_file_.written()) adopt_written_locked(pieces, keys, *store_file_.written());
        lock.unlock();
        pieces.clear();
        owners.clear();  // dropped outside the lock
        lock.lock();
        attempted_changes_ = std::max(attempted_changes_, target);
        if (saved) {
            stored_changes_ = std::max(stored_changes_, target);
            forget_saved_locked(target);
        }
        saved_.notify_all();
    }
}

// The separator between two records, taken from the mapping itself when both lie there
// one after the other: the writer then copies the whole stretch from the file at once.
// (Read from the flag, not the bytes: touching the mapping would fault its pages in.)
std::string_view SessionManager::separator_before(const Entry& previous, const Entry& next) {
    const char* const gap = previous.text.data() + previous.text.size();
    if (next.follows_separator && previous.text_owner == next.text_owner &&
        gap + RECORD_SEPARATOR.size() == next.text.data())
        return {gap, RECORD_SEPARATOR.size()};
    return RECORD_SEPARATOR;
}

void SessionManager::compose_locked(const std::shared_ptr<const MappedFile>& theirs, std::vector<FilePiece>& pieces,
                                    std::vector<const void*>& keys, std::vector<std::shared_ptr<const void>>& owners) {
    if (theirs) {
        bool as_written = false;
        if (auto entries = entries_of(theirs, as_written)) take_in_locked(std::move(*entries));
    }
    // The text of dump_pretty(list): the records' texts, and the changed records serialised
    // straight into the file (a reply may be hundreds of megabytes, held twice in its record).
    const auto current = current_index_locked();
    owners.reserve(sessions_.size());
    pieces.reserve(2 * sessions_.size() + 1);
    keys.reserve(2 * sessions_.size() + 1);
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        Entry& entry = sessions_[i];
        pieces.push_back({i == 0 ? "[\n  " : separator_before(sessions_[i - 1], entry), {}});
        keys.push_back(nullptr);
        if (entry.text.empty()) {
            std::shared_ptr<const ordered_json> record = entry.record;
            keys.push_back(record.get());
            pieces.push_back({{}, [record](nlohmann::detail::output_adapter_protocol<char>& out) {
                                  write_record_text(*record, out);
                              }});
            owners.push_back(std::move(record));
            continue;
        }
        // Nobody needs the parsed form of a written record but the current one's users.
        if (i != current) entry.record.reset();
        keys.push_back(entry.text.data());
        pieces.push_back({entry.text, {}});
        owners.push_back(entry.text_owner);
    }
    pieces.push_back({sessions_.empty() ? "[]" : "\n]", {}});
    keys.push_back(nullptr);
}

void SessionManager::adopt_written_locked(const std::vector<FilePiece>& pieces, const std::vector<const void*>& keys,
                                          const MappedFile& written) {
    const auto size_of = [](const FilePiece& piece) { return piece.write ? piece.written : piece.text.size(); };
    std::size_t total = 0;
    for (const FilePiece& piece : pieces) total += size_of(piece);
    if (total != written.text().size()) return;
    // A written record (by its text's or its parsed form's address) -> its place in the file.
    std::unordered_map<const void*, std::pair<std::size_t, std::size_t>> places;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (keys[i]) places.emplace(keys[i], std::pair(offset, size_of(pieces[i])));
        offset += size_of(pieces[i]);
    }
    const auto file = store_file_.written();
    const auto current = current_index_locked();
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        Entry& entry = sessions_[i];
        const void* key = entry.text.empty() ? static_cast<const void*>(entry.record.get()) : entry.text.data();
        const auto found = key ? places.find(key) : places.end();
        if (found == places.end()) continue;  // changed again since, or new
        entry.text = file->text().substr(found->second.first, found->second.second);
        entry.text_owner = file;
        // Every record but the first was written after the record separator.
        entry.follows_separator = found->second.first != pieces.front().text.size();
        if (i != current) entry.record.reset();
    }
}

std::optional<std::vector<SessionManager::Entry>> SessionManager::entries_of(const std::shared_ptr<const MappedFile>& file,
                                                              bool& as_written) {
    std::string reason;
    auto records = index_records(file->text(), file->readable(), reason);
    as_written = false;
    if (!records) {
        store_file_.reject(reason);
        return std::nullopt;
    }
    std::vector<Entry> entries;
    entries.reserve(records->size());
    // The file is as this store would write it when every record and every piece between
    // them is laid out so.
    as_written = true;
    const char* expected = file->text().data();
    for (std::size_t i = 0; i < records->size(); ++i) {
        IndexedRecord& indexed = (*records)[i];
        const std::string_view gap(expected, static_cast<std::size_t>(indexed.text.data() - expected));
        as_written = as_written && indexed.in_store_layout && gap == (i == 0 ? "[\n  " : ",\n  ");
        expected = indexed.text.data() + indexed.text.size();
        Entry entry{{}, {}, {}, std::move(indexed.fields)};
        if (indexed.in_store_layout) {
            entry.text = indexed.text;
            entry.text_owner = file;
            entry.follows_separator = i > 0 && gap == RECORD_SEPARATOR;
        } else {  // written again in the store's layout at the next save
            try {
                entry.record = std::make_shared<ordered_json>(parse_json_input(indexed.text));
            } catch (const JsonInputError& error) {
                store_file_.reject(std::string("is not valid JSON: ") + error.what());
                return std::nullopt;
            }
        }
        entries.push_back(std::move(entry));
    }
    const std::string_view rest(expected, static_cast<std::size_t>(file->text().end() - expected));
    as_written = as_written && rest == (records->empty() ? "[]" : "\n]");
    return entries;
}

// Merges the list another process wrote into ours (the rules are in the header).
void SessionManager::take_in_locked(std::vector<Entry> theirs) {
    std::unordered_map<std::string, std::size_t> ours;  // first record of each id
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        if (const auto& id = sessions_[i].fields.id) ours.emplace(*id, i);
    }
    std::unordered_set<std::string> in_theirs;
    for (const auto& entry : theirs) {
        if (const auto& id = entry.fields.id) in_theirs.insert(*id);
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
        edit_locked(index)["id"] = new_id;
        edited_locked(index);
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
    const bool waiting_here = current != ours.end() && has_status(sessions_[current->second].fields, "waiting");
    std::vector<Entry> merged;
    merged.reserve(theirs.size() + changed_ids_.size());
    std::unordered_set<std::string> placed;
    for (auto& entry : theirs) {
        const auto& id = entry.fields.id;
        if (!id || !placed.insert(*id).second) {  // no id, or a later duplicate: nothing here acts on it
            merged.push_back(std::move(entry));
            continue;
        }
        if (deleted_ids_.count(*id)) continue;
        const auto mine = ours.find(*id);
        if (mine != ours.end() && changed_ids_.count(*id)) {
            merged.push_back(std::move(sessions_[mine->second]));
            continue;
        }
        const bool reopen = waiting_here && mine == current && has_status(entry.fields, "interrupted");
        merged.push_back(std::move(entry));
        if (reopen) {
            // Another store started while a call waits here: the conversation is not over.
            std::swap(merged, sessions_);
            ordered_json& record = edit_locked(sessions_.size() - 1);
            record["status"] = "waiting";
            record["completed_at"] = nullptr;
            record["feedback"] = nullptr;
            edited_locked(sessions_.size() - 1);
            changed_ids_[*sessions_.back().fields.id] = changes_;
            std::swap(merged, sessions_);
        }
    }
    // Ours that the file lacks: created here, or changed here after a deletion elsewhere.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const auto& id = sessions_[i].fields.id;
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

void SessionManager::save_locked() {
    ++changes_;
    changed_.notify_one();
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
    malloc_trim(0);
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

// Not waiting for the load: the current conversation is never taken from the file, and
// nothing can make one current before the load ends.
std::optional<std::string> SessionManager::current_session_id() const {
    std::lock_guard lock(mutex_);
    return current_id_;
}

}  // namespace zelk
