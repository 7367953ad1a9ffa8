#include "store/store_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "base/diagnostics.h"
#include "base/file_lock.h"
#include "base/json_file.h"
#include "base/json_input.h"
#include "base/local_time.h"
#include "base/system_file.h"
#include "base/utf8_path.h"
#include "store/storage_dir.h"

namespace zelk {
namespace {

const std::string_view PREFIX = "[store] ";

// The file's bytes and the version they were read from; nullopt (errno set) on failure.
std::optional<std::pair<std::string, FileIdentity>> read_version(const std::filesystem::path& path) {
    const int fd = open_for_reading(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::pair<std::string, FileIdentity>> result;
    if (const FileIdentity identity = file_identity_of(fd); identity.exists) {
        if (auto content = read_to_end(fd)) result.emplace(std::move(*content), identity);
    }
    const int error = errno;
    close_file(fd);
    errno = error;
    return result;
}

}  // namespace

StoreFile::StoreFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path StoreFile::lock_path() const {
    std::filesystem::path lock = path_;
    lock += ".lock";
    return lock;
}

std::optional<nlohmann::ordered_json> StoreFile::load() {
    auto version = read_version(path_);
    if (!version) {
        if (errno == ENOENT || errno == ENOTDIR) {  // no such file
            seen_ = {};
            return std::nullopt;
        }
        seen_ = file_identity_at(path_);
        reject(std::string("cannot be read: ") + std::strerror(errno));
        return std::nullopt;
    }
    seen_ = version->second;
    try {
        return parse_json_input(version->first);
    } catch (const JsonInputError& error) {
        reject(std::string("is not valid JSON: ") + error.what());
        return std::nullopt;
    }
}

std::shared_ptr<const MappedFile> StoreFile::load_mapped(std::size_t padding) {
    FileIdentity version;
    auto mapped = MappedFile::map(path_, padding, &version);
    if (!mapped) {
        if (errno == ENOENT || errno == ENOTDIR) {
            seen_ = {};
            return nullptr;
        }
        seen_ = file_identity_at(path_);
        reject(std::string("cannot be read: ") + std::strerror(errno));
        return nullptr;
    }
    seen_ = version;
    remember(mapped);
    return mapped;
}

void StoreFile::remember(const std::shared_ptr<const MappedFile>& mapping) {
    std::erase_if(mappings_, [](const auto& known) { return known.expired(); });
    if (mapping) mappings_.push_back(mapping);
}

void StoreFile::reject(std::string_view reason) {
    unusable_ = true;
    diagnostic(PREFIX, utf8_from_path(path_) + " " + std::string(reason) +
                           "; starting without it, it will be moved aside before the next save");
}

bool StoreFile::changed_since_seen() const { return file_identity_at(path_) != seen_; }

void StoreFile::set_aside_unusable_file() {
    std::filesystem::path base = path_;
    base += ".unreadable-" + local_time_text("%Y%m%d-%H%M%S");
    std::filesystem::path target = base;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(target, error); ++n) {
        target = base;
        target += "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, target, error);
    if (!error) {
        set_aside_to_ = target;
    } else if (std::error_code gone; std::filesystem::exists(path_, gone)) {  // gone meanwhile: nothing to keep
        throw std::system_error(error, "cannot move the unusable file aside");
    }
    unusable_ = false;
}

void StoreFile::write(std::span<FilePiece> pieces) {
    // The pieces' owners keep the mappings they lie in alive until the write is done.
    std::vector<std::shared_ptr<const MappedFile>> alive;
    for (const auto& known : mappings_) {
        if (auto mapping = known.lock()) alive.push_back(std::move(mapping));
    }
    std::vector<const MappedFile*> sources;
    for (const auto& mapping : alive) sources.push_back(mapping.get());
    errno = 0;
    if (!write_file_atomically(path_, pieces, sources)) {
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot write the file");
    }
    // Still under the lock: nobody else replaced it since.
    if (map_written_with_ == 0) {
        seen_ = file_identity_at(path_);
        return;
    }
    FileIdentity version;
    written_ = MappedFile::map(path_, map_written_with_, &version);
    remember(written_);
    seen_ = written_ ? version : file_identity_at(path_);
}

bool StoreFile::save(const Compose& compose) {
    map_written_with_ = 0;
    std::optional<nlohmann::ordered_json> theirs;
    std::vector<std::string_view> texts;
    std::vector<FilePiece> pieces;
    return save_with([&] {
        if (changed_since_seen()) theirs = load();
        texts = compose(theirs ? &*theirs : nullptr);
        for (const std::string_view text : texts) pieces.push_back({text, {}});
        return std::span(pieces);
    });
}

bool StoreFile::save_mapped(const MappedCompose& compose, std::size_t padding) {
    map_written_with_ = padding;
    written_.reset();
    std::shared_ptr<const MappedFile> theirs;
    return save_with([&] {
        if (changed_since_seen()) theirs = load_mapped(padding);
        return compose(theirs);
    });
}

bool StoreFile::save_with(const std::function<std::span<FilePiece>()>& produce) {
    try {
        ensure_private_dir(path_.parent_path());
        const FileLock lock(lock_path());
        const std::span<FilePiece> pieces = produce();
        if (unusable_) set_aside_unusable_file();
        write(pieces);
    } catch (const std::exception& error) {
        const std::string reason = error.what();
        if (reason != reported_failure_) {
            reported_failure_ = reason;
            diagnostic(PREFIX, "cannot save " + utf8_from_path(path_) + ": " + reason +
                                   "; the change is kept in memory and saved with the next change");
        }
        return false;
    }
    if (!reported_failure_.empty()) {
        reported_failure_.clear();
        diagnostic(PREFIX, utf8_from_path(path_) + " saved again");
    }
    return true;
}

bool StoreFile::save(std::string_view content) {
    return save([content](const nlohmann::ordered_json*) { return std::vector<std::string_view>{content}; });
}

}  // namespace zelk
