#pragma once
// Which version of a file a name stands for. Every atomic save creates a new file (a new
// identity on its volume), and any other writer changes its size or modification time.
#include <cstdint>
#include <filesystem>

namespace zelk {

struct FileIdentity {
    bool exists = false;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;  // the file's number on its volume
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file's identity now; not `exists` when it is missing or cannot be examined.
FileIdentity file_identity_at(const std::filesystem::path& path);
// The identity of the file open as `descriptor` (see system_file.h).
FileIdentity file_identity_of(int descriptor);

}  // namespace zelk
