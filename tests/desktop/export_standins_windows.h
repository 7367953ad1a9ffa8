#pragma once
// Stand-ins for the Windows programs an export starts: the test program export_standin.exe
// copied first on PATH as powershell.exe, msedge.exe or explorer.exe (see its source for
// what each can be told to do), with TEMP and an output folder of their own; and Edge's App
// Paths key in the registry, written and removed again.
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/utf8_path.h"
#include "desktop/export_checks.h"

namespace zelk::testing {

inline constexpr const wchar_t* EDGE_APP_PATHS = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

inline std::filesystem::path own_folder() {
    wchar_t own[MAX_PATH];
    return std::filesystem::path(std::wstring(own, GetModuleFileNameW(nullptr, own, MAX_PATH))).parent_path();
}

inline bool edge_is_installed() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    std::error_code error;
    return std::filesystem::exists(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", error) ||
           std::filesystem::exists(L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe", error);
}

// Edge's App Paths entry naming `exe` for the object's lifetime (this prefix has none).
class EdgeAppPath {
public:
    explicit EdgeAppPath(const std::filesystem::path& exe) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot write the App Paths key");
        const std::wstring value = exe.wstring();
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~EdgeAppPath() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, EDGE_APP_PATHS, KEY_WOW64_64KEY, 0); }
    EdgeAppPath(const EdgeAppPath&) = delete;
    EdgeAppPath& operator=(const EdgeAppPath&) = delete;
};

// Sets the generous limits and an Explorer that starts; both for its lifetime.
class WindowsExportStandins {
public:
    WindowsExportStandins() {
        for (const std::filesystem::path& dir : {bin, tmp, out}) std::filesystem::create_directories(dir);
        set_export_limits(GENEROUS);
        standin("explorer", "");
    }
    ~WindowsExportStandins() {
        set_export_limits({});
        // A detached Explorer stand-in may still be ending, its program file still in use.
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::error_code error;
            std::filesystem::remove_all(root.path(), error);
            if (!error) break;
            Sleep(20);
        }
    }

    // The stand-in program as bin/<name>.exe, doing `behaviour` (see export_standin.cpp).
    void standin(const std::string& name, const std::string& behaviour) const {
        // The program file of a stand-in that was just stopped may be in use a moment longer.
        std::error_code error;
        for (int attempt = 0; attempt < 50; ++attempt, Sleep(20)) {
            std::filesystem::copy_file(own_folder() / "export_standin.exe", bin / path_from_utf8(name + ".exe"),
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (!error) break;
        }
        write_text(bin / path_from_utf8(name + ".behaviour"), behaviour);
    }
    // A dialog whose user chooses `chosen`.
    void answer_path(const std::filesystem::path& chosen) const {
        standin("powershell", "print " + utf8_from_path(chosen));
    }
    std::vector<std::string> args_of(const std::string& name) const { return recorded_args(root / (name + ".args")); }
    bool ran(const std::string& name) const { return std::filesystem::exists(root / (name + ".args")); }

    TempDir root;
    const std::filesystem::path bin = root / "bin", tmp = root / "tmp", out = root / "out";

private:
    ScopedEnv path_{"PATH", utf8_from_path(bin)};
    ScopedEnv tmp_{"TMP", utf8_from_path(tmp)};
    ScopedEnv temp_{"TEMP", utf8_from_path(tmp)};
};

}  // namespace zelk::testing
