#include "store/settings_manager.h"

#include <stdexcept>

#include "base/json_file.h"
#include "store/settings_rules.h"

namespace zelk {

SettingsManager::SettingsManager(std::filesystem::path storage_dir)
    : storage_dir_(std::move(storage_dir)),
      file_(storage_dir_ / "settings.json"),
      store_file_(file_),
      record_(DEFAULT_SETTINGS()) {
    // Members of the file win over the defaults, unvalidated; extra members are kept.
    const auto loaded = store_file_.load();
    if (!loaded) return;
    if (!loaded->is_object()) {
        store_file_.reject("holds no JSON object");
        return;
    }
    for (auto it = loaded->begin(); it != loaded->end(); ++it) record_[it.key()] = it.value();
}

ordered_json SettingsManager::get_all() const {
    std::lock_guard lock(mutex_);
    return record_;
}

ordered_json SettingsManager::get(const std::string& key, ordered_json default_value) const {
    std::lock_guard lock(mutex_);
    const auto found = record_.find(key);
    return found != record_.end() ? *found : default_value;
}

void SettingsManager::update(const ordered_json& new_settings) {
    if (!new_settings.is_object()) throw std::invalid_argument("settings must be a JSON object");
    std::lock_guard lock(mutex_);
    for (auto it = new_settings.begin(); it != new_settings.end(); ++it) {
        if (auto stored = validated_setting(it.key(), it.value())) record_[it.key()] = std::move(*stored);
    }
    save_locked();
}

void SettingsManager::reset() {
    std::lock_guard lock(mutex_);
    record_ = DEFAULT_SETTINGS();
    save_locked();
}

void SettingsManager::save_locked() {
    // A failed write leaves the record in force; the next save writes it whole.
    store_file_.save(dump_pretty(record_));
}

}  // namespace zelk
