#pragma once
// An advisory lock (flock) on a lock file, for processes that share files.
#include <filesystem>

namespace zelk {

// Opens (creating it 0600 when missing) the lock file and holds an exclusive lock on it
// until destroyed. Blocks while another process holds it. Throws std::system_error when
// the file cannot be opened or locked. The lock file itself is never removed: removing
// it would let two processes lock two different files of the same name.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lock_file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace zelk
