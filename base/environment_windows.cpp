#include "base/environment.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "base/wide_text.h"

namespace zelk {

std::optional<std::string> environment_value(const char* name) {
    const std::wstring wide_name = wide_from_utf8(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return utf8_from_wide(value);
        }
        value.resize(length);  // the size it needs, its terminator included
    }
}

bool set_environment_value(const char* name, const std::string& value, bool overwrite) {
    if (!overwrite && environment_value(name)) return true;
    // The run-time takes an empty value for a removal (its own copy then has none); the
    // system keeps the empty variable.
    if (value.empty()) {
        _wputenv_s(wide_from_utf8(name).c_str(), L"");
        return SetEnvironmentVariableW(wide_from_utf8(name).c_str(), L"") != 0;
    }
    // Through the C run-time, which keeps its own copy for getenv and updates the process's.
    return _wputenv_s(wide_from_utf8(name).c_str(), wide_from_utf8(value).c_str()) == 0;
}

void unset_environment_value(const char* name) { _wputenv_s(wide_from_utf8(name).c_str(), L""); }

std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return entries;
    // NUL-ended entries one after another, an empty one last.
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) entries.push_back(utf8_from_wide(entry));
    FreeEnvironmentStringsW(block);
    return entries;
}

}  // namespace zelk
