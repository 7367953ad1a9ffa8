#pragma once
// The JSON file of one store: read once at start, replaced whole on every save.
// A file that cannot be used is never overwritten: it is reported once and moved
// aside (name.unreadable-TIME) just before the first save replaces it.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelk {

class StoreFile {
public:
    explicit StoreFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The parsed content; nullopt when the file is missing (silently) or cannot be
    // read or parsed (reported on stderr).
    std::optional<nlohmann::ordered_json> load();
    // For content that parsed but has the wrong shape for the store.
    void reject(std::string_view reason);

    // Creates the storage directory when missing (throws when it cannot) and replaces
    // the file. False when the file could not be written; the old one then stays.
    bool save(std::string_view content) { return save(std::span(&content, 1)); }
    bool save(std::span<const std::string_view> pieces);

    // Where an unusable file was moved, once that happened.
    const std::optional<std::filesystem::path>& set_aside_to() const { return set_aside_to_; }

private:
    bool set_aside_unusable_file();

    std::filesystem::path path_;
    bool unusable_ = false;
    bool set_aside_failure_reported_ = false;
    std::optional<std::filesystem::path> set_aside_to_;
};

}  // namespace zelk
