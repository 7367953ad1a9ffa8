#pragma once
// The user's settings with defaults and validation, persisted to settings.json.
#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "store/store_file.h"

namespace zelk {

using ordered_json = nlohmann::ordered_json;

// The 33 members with their defaults, in file order.
const ordered_json& DEFAULT_SETTINGS();

// update and reset throw std::filesystem::filesystem_error when the storage
// directory cannot be created (the change stays in memory).
class SettingsManager {
public:
    explicit SettingsManager(std::filesystem::path storage_dir);
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    ordered_json get_all() const;
    ordered_json get(const std::string& key, ordered_json default_value) const;
    // Validates member by member and saves. Throws std::invalid_argument when the
    // new settings are not a JSON object (nothing changes), or at a member holding a
    // number that is not finite (the members before it stay changed, nothing is saved).
    void update(const ordered_json& new_settings);
    void reset();

    const std::filesystem::path& file_path() const { return file_; }

private:
    void save_locked();

    std::filesystem::path storage_dir_;
    std::filesystem::path file_;
    StoreFile store_file_;  // guarded by mutex_ after construction
    mutable std::mutex mutex_;
    ordered_json record_;
};

}  // namespace zelk
