#include "base/mapped_file.h"

#include <cerrno>
#include <new>
#include <string>

#include "base/system_file.h"

namespace zelk {

// The file read whole into our memory: a buffer of our own is a private copy that no other
// program can shrink or change, and the padding is simply more of it.
struct MappedFile::Storage {
    std::string bytes;
};

MappedFile::MappedFile(std::unique_ptr<Storage> storage, const char* data, std::size_t size, std::size_t readable)
    : storage_(std::move(storage)), data_(data), size_(size), readable_(readable) {}

MappedFile::~MappedFile() = default;

std::shared_ptr<const MappedFile> MappedFile::map(const std::filesystem::path& path, std::size_t padding,
                                                  FileIdentity* version) {
    const int descriptor = open_for_reading(path);
    if (descriptor < 0) return nullptr;
    FileIdentity status = file_identity_of(descriptor);
    std::optional<std::string> bytes;
    try {
        if (status.exists) bytes = read_to_end(descriptor);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    const int error = errno;
    close_file(descriptor);
    if (!bytes) {
        errno = error;
        return nullptr;
    }
    const std::size_t size = bytes->size();
    status.size = static_cast<std::int64_t>(size);
    auto storage = std::make_unique<Storage>();
    storage->bytes = std::move(*bytes);
    storage->bytes.append(padding + 1, '\0');
    const char* data = storage->bytes.data();
    const std::size_t readable = storage->bytes.size();
    if (version) *version = status;
    return std::shared_ptr<const MappedFile>(new MappedFile(std::move(storage), data, size, readable));
}

bool MappedFile::append_to(int descriptor, std::string_view run) const { return write_all(descriptor, std::span(&run, 1)); }

}  // namespace zelk
