#include "base/file_identity.h"

#include <windows.h>
#include <io.h>

#include "base/windows_error.h"

namespace zelk {
namespace {

FileIdentity identity_of(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        set_errno_from_last_error();
        return {};
    }
    const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    // The last write time counts 100 ns steps.
    return {true, info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
            static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) *
                100};
}

}  // namespace

FileIdentity file_identity_at(const std::filesystem::path& path) {
    // Opened only to read its attributes: no access that another program's sharing could refuse.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return {};
    }
    const FileIdentity identity = identity_of(handle);
    CloseHandle(handle);
    return identity;
}

FileIdentity file_identity_of(int descriptor) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE) return {};
    return identity_of(handle);
}

}  // namespace zelk
