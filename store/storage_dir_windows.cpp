#include "store/storage_dir.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "base/environment.h"
#include "base/utf8_path.h"

namespace zelk {

std::filesystem::path executable_dir() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);  // cut short: a longer buffer
    }
}

std::filesystem::path home_dir() {
    if (const auto profile = nonempty_environment_value("USERPROFILE")) return path_from_utf8(*profile);
    // The older call of the two that give it: it needs no COM allocator to free its answer.
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return std::filesystem::path(folder);
}

}  // namespace zelk
