#pragma once
// Conversations between the agent and the user, persisted whole to sessions.json.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/caseless_finder.h"
#include "store/feedback_result.h"
#include "store/record_index.h"
#include "store/store_file.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

// Every change is saved at once by the store's own writer thread, so that the thread
// that made the change (often a reply being handed to a waiting call) never waits for
// the disk. Changes never throw for the disk's sake: a change is made in memory, stays
// there when its save fails (reported once on stderr) and is written by the next save
// that succeeds. A caller that must know whether its change reached the disk calls
// flush() after it.
//
// Several processes may share one storage directory. Each save holds the store's lock
// file and, when another process replaced sessions.json since this store last read or
// wrote it, merges by record id first:
// - records this store changed (or created) since its last save win for their ids;
// - records it deleted stay deleted (clear_sessions deletes the records it knows);
// - everything else is taken from the file: records others added or changed, and the
//   deletions others made of records this store has not changed since its last save
//   (a record changed here survives a deletion elsewhere, so a reply is never lost);
// - this store's current conversation, while it waits here, is not taken as
//   "interrupted" from another store that started meanwhile.
// The merged list becomes this store's list, too.
//
// Loading: the file is mapped read-only and indexed (each record's place in the mapping,
// its id, status and light listing entry); a record is parsed whole only while it is used
// or changed, and saves write the unchanged records' texts straight from the mapping of
// the file as last read or written. A store constructed with DEFER_LOAD is empty until
// its owner calls load() (on a thread of its own); every operation on the conversations
// waits for that, except current_session_id(), should_create_new() and
// force_new_conversation(), whose answers a load cannot change (the current conversation
// is never taken from the file).
//
// The definitions live by job: session_manager.cpp loads, finds and reads records;
// session_transitions.cpp changes them; session_writer.cpp saves; session_merge.cpp takes
// in another process's file; session_records.h holds the file's layout and record members.
class SessionManager {
public:
    explicit SessionManager(std::filesystem::path storage_dir);
    struct DeferLoad {};
    static constexpr DeferLoad DEFER_LOAD{};
    SessionManager(std::filesystem::path storage_dir, DeferLoad);
    // Reads the file, once, for a store constructed with DEFER_LOAD.
    void load();
    bool loaded() const { return loaded_.load(std::memory_order_acquire); }
    void wait_until_loaded() const;
    ~SessionManager();  // writes what is not written yet
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Records are SessionRecord JSON objects with their members in file order.
    ordered_json create_session(const std::string& summary, const std::string& project_dir);
    // The same, returning only the new record's id: no copy of a report of megabytes.
    std::string create_session_id(const std::string& summary, const std::string& project_dir);
    void update_current_session(const std::string& summary);
    bool should_create_new() const;
    void force_new_conversation();
    void complete_session(const std::string& feedback, const std::vector<ImageAttachment>& images);
    void timeout_session();
    ordered_json get_all_sessions() const;  // array, newest first
    // The body of GET /api/sessions: dump_line(get_all_sessions()), built from the records' texts.
    std::string sessions_json() const;
    // The light listing body of GET /api/session-list (newest first), serialised.
    std::string session_list_json(std::size_t offset, std::size_t limit) const;
    // The same body for the conversations that mention `text` (see RecordSearch), newest
    // first; "total" counts those. The records are read from the texts the store holds, after
    // the lock is released, and none stays parsed.
    std::string search_json(const CaselessFinder& text, std::size_t offset, std::size_t limit) const;
    std::optional<ordered_json> get_session(const std::string& session_id) const;
    // Runs `visit` on the current record under the store's lock, without a copy.
    // False (and `visit` not run) when there is no current record.
    bool visit_current_session(const std::function<void(const ordered_json& record)>& visit) const;
    bool switch_to_session(const std::string& session_id);
    bool delete_session(const std::string& session_id);
    void clear_sessions();
    bool rename_session(const std::string& session_id, const std::string& new_title);
    std::optional<std::string> current_session_id() const;

    const std::filesystem::path& file_path() const { return file_; }

    // Writes every change not yet in the file (a change whose save failed is tried again)
    // and returns once that is done: true when every change made before the call is in
    // the file, false when the save failed (the changes stay in memory).
    bool flush();

private:
    struct Entry {
        // The record's text as the file holds it (record_text); empty while it must be
        // serialised again. A save can go on writing these texts after the lock is released.
        std::string_view text;
        std::shared_ptr<const void> text_owner;  // the file's mapping
        // The parsed record: only while it is changed and not yet saved, or current. A save
        // serialises a changed record straight into the file, unlocked: it shares the record
        // meanwhile, and a change made then goes to a copy (see edit_locked).
        mutable std::shared_ptr<ordered_json> record;
        RecordFields fields;
        // The text lies in a mapping right after the record separator, so the writer can
        // copy it together with the record before it in one stretch.
        bool follows_separator = false;
    };
    using ChangeNumbers = std::unordered_map<std::string, std::uint64_t>;

    void load_now();
    std::string create_current(const std::string& summary, const std::string& project_dir, ordered_json* copy);
    static std::string_view separator_before(const Entry& previous, const Entry& next);
    // The file's records; nullopt when it is unusable (reported). `as_written`: the file is
    // exactly what this store would write for them.
    std::optional<std::vector<Entry>> entries_of(const std::shared_ptr<const MappedFile>& file, bool& as_written);
    // Schedules a save of the whole list; the writer thread does the work.
    void save_locked();
    void write_changes();
    // What the writer writes, after merging what another process wrote (`theirs`).
    // Each piece's key (the text's address, or the streamed record's) finds its entry again.
    void compose_locked(const std::shared_ptr<const MappedFile>& theirs, std::vector<FilePiece>& pieces,
                        std::vector<const void*>& keys, std::vector<std::shared_ptr<const void>>& owners);
    // Points the records that were written at the new file's mapping; the parsed forms of
    // those written are let go, but the current one's.
    void adopt_written_locked(const std::vector<FilePiece>& pieces, const std::vector<const void*>& keys,
                              const MappedFile& written);
    void take_in_locked(std::vector<Entry> theirs);
    void forget_saved_locked(std::uint64_t saved_up_to);
    const ordered_json& parsed_locked(const Entry& entry) const;
    ordered_json copy_locked(const Entry& entry) const;
    std::optional<std::size_t> current_index_locked() const;
    std::optional<std::size_t> index_of_locked(const std::string& session_id) const;
    std::string unused_id_locked(const std::vector<Entry>* also_avoid = nullptr) const;
    // The record to change; marks it changed by this store, to be serialised and saved again.
    ordered_json& edit_locked(std::size_t index);
    // After a change: the record's id, status and listing entry again.
    void edited_locked(std::size_t index);

    std::filesystem::path storage_dir_;
    std::filesystem::path file_;
    StoreFile store_file_;  // used by the writer thread alone after construction
    mutable std::mutex mutex_;
    std::vector<Entry> sessions_;
    // Ids changed, created or deleted here and not yet saved, each with the number of
    // its latest change (a save covering that number has written it).
    ChangeNumbers changed_ids_;
    ChangeNumbers created_ids_;
    ChangeNumbers deleted_ids_;
    std::optional<std::string> current_id_;  // guarded by mutex_
    std::atomic<bool> force_new_{true};
    std::atomic<bool> loaded_{false};
    mutable std::mutex load_mutex_;
    mutable std::condition_variable load_done_;

    // The writer: changes_ counts scheduled saves, attempted_changes_ those the writer
    // tried to write, stored_changes_ those that reached the file.
    std::condition_variable changed_;
    std::condition_variable saved_;
    std::uint64_t changes_ = 0;
    std::uint64_t attempted_changes_ = 0;
    std::uint64_t stored_changes_ = 0;
    bool flush_requested_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace zelk
