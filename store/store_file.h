#pragma once
// The JSON file of one store, shared by every process that uses the storage directory.
//
// Saves hold a lock on name.lock beside the file (0600), so that one process at a time
// reads, merges and replaces the file. A save that finds the file replaced by another
// process since we last read or wrote it (its identity, size or modification time differ)
// hands its content to the store to merge with its own changes first.
//
// A file that cannot be used is never overwritten: it is reported once and moved aside
// (name.unreadable-TIME) just before the save that replaces it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/file_identity.h"
#include "base/json_file.h"
#include "base/mapped_file.h"

namespace zelk {

class StoreFile {
public:
    explicit StoreFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The parsed content (nesting and numbers bounded like any input from outside);
    // nullopt when the file is missing (silently) or cannot be read or parsed (reported
    // on stderr). Remembers which version of the file it read.
    std::optional<nlohmann::ordered_json> load();
    // The file mapped read-only with `padding` zero bytes after it; null when it is missing
    // (silently) or cannot be read (reported). Remembers which version it mapped.
    std::shared_ptr<const MappedFile> load_mapped(std::size_t padding);
    // For content that parsed but has the wrong shape for the store.
    void reject(std::string_view reason);

    // True when the file is no longer the version we last read or wrote.
    bool changed_since_seen() const;

    // Gets what to write. `theirs` is the file's content when another process replaced
    // the file since we last read or wrote it, for the store to merge its own changes
    // into; null otherwise (also when that file is gone or unusable). The returned
    // pieces are written in order and must stay valid until save returns.
    using Compose = std::function<std::vector<std::string_view>(const nlohmann::ordered_json* theirs)>;

    // One save under the lock: creates the storage directory when missing, reads the
    // file when another process changed it, calls `compose`, sets an unusable file
    // aside and replaces the file. False when it failed (the old file then stays): a run
    // of failures is reported once on stderr, when it begins or its reason changes.
    bool save(const Compose& compose);
    bool save(std::string_view content);
    // The same for a store that reads files mapped: `theirs` is the other process's file,
    // mapped with `padding`. The pieces may be streamed; they belong to the caller, and a
    // streamed piece's `written` tells its size afterwards. After a save that succeeded,
    // written() maps what it wrote.
    using MappedCompose = std::function<std::span<FilePiece>(const std::shared_ptr<const MappedFile>& theirs)>;
    bool save_mapped(const MappedCompose& compose, std::size_t padding);
    const std::shared_ptr<const MappedFile>& written() const { return written_; }

    // Where an unusable file was moved, once that happened.
    const std::optional<std::filesystem::path>& set_aside_to() const { return set_aside_to_; }

private:
    std::filesystem::path lock_path() const;
    void set_aside_unusable_file();
    void write(std::span<FilePiece> pieces);
    bool save_with(const std::function<std::span<FilePiece>()>& produce);

    std::filesystem::path path_;
    FileIdentity seen_;  // the version we last read or wrote
    bool unusable_ = false;
    std::string reported_failure_;  // the reason of the current run of failed saves
    std::optional<std::filesystem::path> set_aside_to_;
    std::shared_ptr<const MappedFile> written_;
    std::size_t map_written_with_ = 0;  // padding of written(); 0: not mapped
    // Every mapping handed out: pieces that lie in one still alive are copied from its file.
    std::vector<std::weak_ptr<const MappedFile>> mappings_;
    void remember(const std::shared_ptr<const MappedFile>& mapping);
};

}  // namespace zelk
