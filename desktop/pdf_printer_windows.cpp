#include "desktop/pdf_printer.h"

#include <windows.h>

#include <system_error>

#include "base/child_process.h"
#include "base/utf8_path.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

bool names_a_file(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The default value of Edge's App Paths key in one registry view; empty on any error.
fs::path app_paths_entry(REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe", 0,
                      KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return {};
    std::wstring value;
    DWORD bytes = 0;
    if (RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) == ERROR_SUCCESS && bytes > 0) {
        value.resize(bytes / sizeof(wchar_t));
        if (RegGetValueW(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) == ERROR_SUCCESS) {
            value.resize(wcsnlen(value.c_str(), value.size()));
        } else {
            value.clear();
        }
    }
    RegCloseKey(key);
    return fs::path(value);
}

// Where Edge is: the App Paths entry when it names an existing file (in the 64-bit view,
// then the 32-bit one, where its installer may have written it), else its install folders.
std::optional<fs::path> _find_edge_path() {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        if (fs::path entry = app_paths_entry(view); names_a_file(entry)) return entry;
    }
    for (const wchar_t* installed : {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                                     L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"}) {
        if (names_a_file(installed)) return fs::path(installed);
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_browser() { return _find_edge_path(); }

ChildRun browser_print_run(const fs::path& browser, const fs::path& page, const fs::path& pdf, const fs::path&,
                           std::chrono::milliseconds limit) {
    // Edge's output is read only to be dropped.
    return {.program = browser,
            .args = {"--headless", "--disable-gpu", "--print-to-pdf=" + utf8_from_path(pdf), "--no-pdf-header-footer",
                     utf8_from_path(page)},
            .time_limit = limit,
            .capture_stdout = true,
            .capture_stderr = true};
}

}  // namespace zelk
