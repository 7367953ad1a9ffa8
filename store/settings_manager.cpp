#include "store/settings_manager.h"

#include <stdexcept>

#include "base/json_file.h"
#include "store/settings_rules.h"

namespace zelk {
namespace {

// The record a file's members give: the defaults, each known member that passes its
// test as it would be stored from the page, and the unknown members as they are.
ordered_json record_from_file(const ordered_json& file) {
    const ordered_json& defaults = DEFAULT_SETTINGS();
    ordered_json record = defaults;
    for (auto it = file.begin(); it != file.end(); ++it) {
        const auto known = defaults.find(it.key());
        if (known == defaults.end()) {
            record[it.key()] = it.value();
        } else if (it.value() != *known) {
            try {
                if (auto stored = validated_setting(it.key(), it.value())) record[it.key()] = std::move(*stored);
            } catch (const std::invalid_argument&) {
                // a number that is not finite keeps the default
            }
        }
    }
    return record;
}

}  // namespace

SettingsManager::SettingsManager(std::filesystem::path storage_dir)
    : storage_dir_(std::move(storage_dir)),
      file_(storage_dir_ / "settings.json"),
      store_file_(file_),
      record_(DEFAULT_SETTINGS()) {
    const auto loaded = store_file_.load();
    if (loaded) take_in_locked(*loaded);
}

void SettingsManager::take_in_locked(const ordered_json& theirs) const {
    if (!theirs.is_object()) {
        store_file_.reject("holds no JSON object");
        return;
    }
    if (reset_pending_) return;  // our reset wins whole
    ordered_json merged = record_from_file(theirs);
    for (const auto& key : changed_keys_) merged[key] = record_[key];
    record_ = std::move(merged);
}

void SettingsManager::refresh_locked() const {
    if (!store_file_.changed_since_seen()) return;
    if (const auto theirs = store_file_.load()) take_in_locked(*theirs);
}

ordered_json SettingsManager::get_all() const {
    std::lock_guard lock(mutex_);
    refresh_locked();
    return record_;
}

ordered_json SettingsManager::get(const std::string& key, ordered_json default_value) const {
    std::lock_guard lock(mutex_);
    refresh_locked();
    const auto found = record_.find(key);
    return found != record_.end() ? *found : default_value;
}

bool SettingsManager::update(const ordered_json& new_settings) {
    if (!new_settings.is_object()) throw std::invalid_argument("settings must be a JSON object");
    std::lock_guard lock(mutex_);
    for (auto it = new_settings.begin(); it != new_settings.end(); ++it) {
        if (auto stored = validated_setting(it.key(), it.value())) {
            record_[it.key()] = std::move(*stored);
            changed_keys_.insert(it.key());
        }
    }
    return save_locked();
}

bool SettingsManager::reset() {
    std::lock_guard lock(mutex_);
    record_ = DEFAULT_SETTINGS();
    changed_keys_.clear();
    reset_pending_ = true;
    return save_locked();
}

bool SettingsManager::save_locked() {
    std::string text;
    const bool saved = store_file_.save([&](const ordered_json* theirs) {
        if (theirs) take_in_locked(*theirs);
        text = dump_pretty(record_);
        return std::vector<std::string_view>{text};
    });
    if (saved) {
        changed_keys_.clear();
        reset_pending_ = false;
    }
    return saved;
}

}  // namespace zelk
