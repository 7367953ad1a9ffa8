#include "store/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "store/storage_dir.h"

namespace zelk {
namespace {

const std::string_view PREFIX = "[store] ";

FileIdentity identity_of(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

FileIdentity identity_at(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return identity_of(info);
}

// The file's bytes and the version they were read from; nullopt (errno set) on failure.
std::optional<std::pair<std::string, FileIdentity>> read_version(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::pair<std::string, FileIdentity>> result;
    if (::fstat(fd, &info) == 0) {
        std::string content;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got == 0) result.emplace(std::move(content), identity_of(info));
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

}  // namespace

StoreFile::StoreFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path StoreFile::lock_path() const { return path_.string() + ".lock"; }

std::optional<nlohmann::ordered_json> StoreFile::load() {
    auto version = read_version(path_);
    if (!version) {
        if (errno == ENOENT || errno == ENOTDIR) {  // no such file
            seen_ = {};
            return std::nullopt;
        }
        seen_ = identity_at(path_);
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
    struct stat info {};
    auto mapped = MappedFile::map(path_, padding, &info);
    if (!mapped) {
        if (errno == ENOENT || errno == ENOTDIR) {
            seen_ = {};
            return nullptr;
        }
        seen_ = identity_at(path_);
        reject(std::string("cannot be read: ") + std::strerror(errno));
        return nullptr;
    }
    seen_ = identity_of(info);
    remember(mapped);
    return mapped;
}

void StoreFile::remember(const std::shared_ptr<const MappedFile>& mapping) {
    std::erase_if(mappings_, [](const auto& known) { return known.expired(); });
    if (mapping) mappings_.push_back(mapping);
}

void StoreFile::reject(std::string_view reason) {
    unusable_ = true;
    diagnostic(PREFIX, path_.string() + " " + std::string(reason) +
                           "; starting without it, it will be moved aside before the next save");
}

bool StoreFile::changed_since_seen() const { return identity_at(path_) != seen_; }

void StoreFile::set_aside_unusable_file() {
    const std::string base = path_.string() + ".unreadable-" + local_time_text("%Y%m%d-%H%M%S");
    std::filesystem::path target = base;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(target, error); ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), target.c_str()) == 0) {
        set_aside_to_ = target;
    } else if (errno != ENOENT) {  // gone meanwhile: nothing left to keep
        throw std::system_error(errno, std::generic_category(), "cannot move the unusable file aside");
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
        seen_ = identity_at(path_);
        return;
    }
    struct stat info {};
    written_ = MappedFile::map(path_, map_written_with_, &info);
    remember(written_);
    seen_ = written_ ? identity_of(info) : identity_at(path_);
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
            diagnostic(PREFIX, "cannot save " + path_.string() + ": " + reason +
                                   "; the change is kept in memory and saved with the next change");
        }
        return false;
    }
    if (!reported_failure_.empty()) {
        reported_failure_.clear();
        diagnostic(PREFIX, path_.string() + " saved again");
    }
    return true;
}

bool StoreFile::save(std::string_view content) {
    return save([content](const nlohmann::ordered_json*) { return std::vector<std::string_view>{content}; });
}

}  // namespace zelk
