#include "shell/owner_only_log.h"

#include <windows.h>

#include <algorithm>

namespace zelk {

// Opened by its wide name. Its folder, the storage folder under the user's profile, is
// already the user's own; the file takes that folder's access rules.
void write_owner_only_log(const std::filesystem::path& file, const std::string& lines, bool from_the_start) {
    const HANDLE handle = CreateFileW(file.c_str(), from_the_start ? GENERIC_WRITE : FILE_APPEND_DATA,
                                      FILE_SHARE_READ, nullptr, from_the_start ? CREATE_ALWAYS : OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    for (std::size_t at = 0; at < lines.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(lines.size() - at, 1 << 20));
        if (!WriteFile(handle, lines.data() + at, chunk, &written, nullptr) || written == 0) break;
        at += written;
    }
    CloseHandle(handle);
}

}  // namespace zelk
