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

#include "store/feedback_result.h"
#include "store/store_file.h"

namespace zelk {

// The page puts this into a reply that opens a new conversation; it never counts as its text.
inline constexpr std::string_view NEW_CONVERSATION_MARKER = "[用户发起新对话]";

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
class SessionManager {
public:
    explicit SessionManager(std::filesystem::path storage_dir);
    ~SessionManager();  // writes what is not written yet
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Records are SessionRecord JSON objects with their members in file order.
    ordered_json create_session(const std::string& summary, const std::string& project_dir);
    void update_current_session(const std::string& summary);
    bool should_create_new() const;
    void force_new_conversation();
    void complete_session(const std::string& feedback, const std::vector<ImageAttachment>& images);
    void timeout_session();
    ordered_json get_all_sessions() const;  // array, newest first
    // The light listing body of GET /api/session-list (newest first), serialised.
    std::string session_list_json(std::size_t offset, std::size_t limit) const;
    std::optional<ordered_json> get_session(const std::string& session_id) const;
    // Runs `visit` on the current record under the store's lock, without a copy.
    // False (and `visit` not run) when there is no current record.
    bool visit_current_session(const std::function<void(const ordered_json& record)>& visit) const;
    bool switch_to_session(const std::string& session_id);
    bool delete_session(const std::string& session_id);
    void clear_sessions();
    bool rename_session(const std::string& session_id, const std::string& new_title);
    std::optional<std::string> current_session_id() const;

    // Title and greeting heuristics (pure; lengths in code points).
    static bool _is_greeting(std::string_view summary);
    static std::string _generate_topic(std::string_view summary);
    static std::string _generate_topic_from_user(std::string_view feedback);

    const std::filesystem::path& file_path() const { return file_; }

    // Writes every change not yet in the file (a change whose save failed is tried again)
    // and returns once that is done: true when every change made before the call is in
    // the file, false when the save failed (the changes stay in memory).
    bool flush();

private:
    struct Entry {
        ordered_json record;
        // The record's text as it stands inside the file; null when it must be serialised
        // again. Saves then cost one serialisation per changed record, and a save can go
        // on writing these texts after the lock is released.
        std::shared_ptr<const std::string> text;
    };
    using ChangeNumbers = std::unordered_map<std::string, std::uint64_t>;

    void load();
    // Schedules a save of the whole list; the writer thread does the work.
    void save_locked();
    void write_changes();
    // What the writer writes, after merging what another process wrote (`theirs`).
    std::vector<std::string_view> compose_locked(const ordered_json* theirs,
                                                 std::vector<std::shared_ptr<const std::string>>& texts);
    void take_in_locked(const ordered_json& theirs);
    void forget_saved_locked(std::uint64_t saved_up_to);
    ordered_json* current_locked();
    std::optional<std::size_t> current_index_locked() const;
    std::optional<std::size_t> index_of_locked(const std::string& session_id) const;
    std::string unused_id_locked(const ordered_json* also_avoid = nullptr) const;
    // Marks a record as changed by this store, to be serialised and saved again.
    void touched_locked(std::size_t index);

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
