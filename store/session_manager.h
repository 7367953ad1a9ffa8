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
#include <vector>

#include <nlohmann/json.hpp>

#include "store/feedback_result.h"
#include "store/store_file.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

// Every change is saved at once by the store's own writer thread, so that the thread
// that made the change (often a reply being handed to a waiting call) never waits for
// the disk. A change that cannot create the storage directory throws
// std::filesystem::filesystem_error after it was made in memory.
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

    // Returns once every change made before the call is in the file (or its write failed).
    void flush();

private:
    void load();
    // Schedules a save of the whole list; the writer thread does the work.
    void save_locked();
    void write_changes();
    ordered_json* current_locked();
    std::optional<std::size_t> current_index_locked() const;
    std::optional<std::size_t> index_of_locked(const std::string& session_id) const;
    // Marks a record as changed, so that the next save serialises it again.
    void touched_locked(std::size_t index) { record_text_[index].reset(); }

    std::filesystem::path storage_dir_;
    std::filesystem::path file_;
    StoreFile store_file_;  // used by the writer thread alone after construction
    mutable std::mutex mutex_;
    ordered_json sessions_ = ordered_json::array();
    // Each record's text as it stands inside the file; null when it must be
    // serialised again. Saves then cost one serialisation per changed record, and a
    // save can go on writing these texts after the lock is released.
    std::vector<std::shared_ptr<const std::string>> record_text_;
    std::optional<std::string> current_id_;  // guarded by mutex_
    std::atomic<bool> force_new_{true};

    // The writer: changes_ counts scheduled saves, saved_changes_ those written.
    std::condition_variable changed_;
    std::condition_variable saved_;
    std::uint64_t changes_ = 0;
    std::uint64_t saved_changes_ = 0;
    bool flush_requested_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace zelk
