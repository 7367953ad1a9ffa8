#include "base/file_lock.h"

#include <windows.h>

#include <system_error>

#include "base/utf8_path.h"
#include "base/windows_error.h"

namespace zelk {

FileLock::FileLock(const std::filesystem::path& lock_file) {
    // Shared for reading and writing so that every process can open it; the lock, not the
    // sharing, is what excludes. Windows locks per handle: two FileLocks exclude each other
    // even within one process, as flock's separate opens do.
    const HANDLE handle = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        throw std::system_error(errno, std::generic_category(), "cannot open " + utf8_from_path(lock_file));
    }
    OVERLAPPED whole_file{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file)) {
        set_errno_from_last_error();
        const int error = errno;
        CloseHandle(handle);
        throw std::system_error(error, std::generic_category(), "cannot lock " + utf8_from_path(lock_file));
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FileLock::~FileLock() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));  // releases the lock
}

}  // namespace zelk
