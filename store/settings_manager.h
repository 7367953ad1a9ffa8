#pragma once
// The user's settings with defaults and validation, persisted to settings.json.
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "store/store_file.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

// The 33 members with their defaults, in file order.
const ordered_json& DEFAULT_SETTINGS();

// Settings read from the file pass the same tests as a change from the page: a member
// that fails its test keeps its default (a member equal to its default always passes,
// so a stored 0 of max_session_history stays 0). Members unknown to the defaults are
// kept as they are.
//
// Several processes may share the file: a save holds the store's lock file and, when
// another process replaced settings.json since this store last read or wrote it, takes
// in that file's members first, with the keys changed here since the last save winning
// (after a reset, this store's whole record wins). Readers take in such a file, too.
class SettingsManager {
public:
    explicit SettingsManager(std::filesystem::path storage_dir);
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    ordered_json get_all() const;
    ordered_json get(const std::string& key, ordered_json default_value) const;
    // Validates member by member and saves. True when the record reached the file;
    // false when the save failed: the change stays in force in memory and is written by
    // the next save that succeeds (the failure is reported once on stderr). Throws
    // std::invalid_argument when the new settings are not a JSON object (nothing
    // changes), or at a member holding a number that is not finite (the members before
    // it stay changed, nothing is saved).
    bool update(const ordered_json& new_settings);
    // Back to the defaults; true when saved, false as for update.
    bool reset();

    const std::filesystem::path& file_path() const { return file_; }

private:
    bool save_locked();
    // Takes in the file when another process replaced it since we last read or wrote it.
    void refresh_locked() const;
    void take_in_locked(const ordered_json& theirs) const;

    std::filesystem::path storage_dir_;
    std::filesystem::path file_;
    mutable StoreFile store_file_;  // guarded by mutex_ after construction
    mutable std::mutex mutex_;
    mutable ordered_json record_;
    // What this store changed since its last save, to win over another process's file.
    std::unordered_set<std::string> changed_keys_;
    bool reset_pending_ = false;
};

}  // namespace zelk
