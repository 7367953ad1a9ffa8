#pragma once
// A lock on a lock file, for processes that share files: flock where the system has it,
// else a byte-range lock of the whole file.
#include <cstdint>
#include <filesystem>

namespace zelk {

// Opens (creating it 0600 when missing) the lock file and holds an exclusive lock on it
// until destroyed. Blocks while another holder (another process, or another FileLock of
// this one) holds it. Throws std::system_error when
// the file cannot be opened or locked. The lock file itself is never removed: removing
// it would let two processes lock two different files of the same name.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lock_file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::intptr_t handle_ = -1;  // the system's handle of the open lock file
};

}  // namespace zelk
