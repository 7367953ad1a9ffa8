#include "base/system_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "base/windows_error.h"

namespace zelk {
namespace {

// Readers and writers let others rename or remove the file while it is open: a save of
// another process must be able to replace a file we are reading.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int descriptor_for(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (descriptor < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return descriptor;
}

bool succeeded(BOOL result) {
    if (!result) set_errno_from_last_error();
    return result;
}

// The C run-time's reads and writes take an unsigned int count.
constexpr std::size_t LARGEST_CALL = 1u << 30;

}  // namespace

int open_for_reading(const std::filesystem::path& path) {
    return descriptor_for(CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr),
                          _O_RDONLY);
}

int create_new_file(const std::filesystem::path& path, std::filesystem::perms) {
    // Windows has no modes: the new file takes the access rules of its folder.
    return descriptor_for(CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr),
                          0);
}

std::ptrdiff_t read_some(int descriptor, char* buffer, std::size_t size) {
    return _read(descriptor, buffer, static_cast<unsigned>(std::min(size, LARGEST_CALL)));
}

std::ptrdiff_t write_some(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(std::min(size, LARGEST_CALL)));
}

bool write_all(int descriptor, std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) {
        while (!piece.empty()) {
            const std::ptrdiff_t written = write_some(descriptor, piece.data(), piece.size());
            if (written <= 0) {
                if (written == 0) errno = EIO;
                return false;
            }
            piece.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return true;
}

bool flush_to_disk(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    return succeeded(FlushFileBuffers(handle));
}

bool close_file(int descriptor) { return _close(descriptor) == 0; }

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return succeeded(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

bool remove_file(const std::filesystem::path& path) { return succeeded(DeleteFileW(path.c_str())); }

bool create_private_directory(const std::filesystem::path& path) {
    // No modes: the folder takes the access rules of the one above it, in the user's profile
    // the user's own.
    return succeeded(CreateDirectoryW(path.c_str(), nullptr));
}

// Windows refuses these in a name; a colon would even name a stream inside another file.
bool file_name_may_hold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && std::string_view("<>:\"|?*").find(c) == std::string_view::npos;
}

}  // namespace zelk
