#include "desktop/private_temp_folder.h"

#include <windows.h>
#include <sddl.h>

#include <random>
#include <vector>

#include "base/utf8_path.h"
#include "base/windows_error.h"

namespace zelk {
namespace {

// The access rule "this user alone, for the folder and all it will hold", not inherited from
// the parent: the TEMP folder may be shared (a TEMP set to C:\Temp, say).
std::wstring owner_only_rule(std::string& error) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        error = "cannot read this process's user: " + last_error_text();
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    wchar_t* sid = nullptr;
    if (!read || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
        error = "cannot read this process's user: " + last_error_text();
        return {};
    }
    std::wstring rule = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    return rule;
}

}  // namespace

PrivateTempFolder::PrivateTempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) {
        error_ = "cannot find the temporary folder: " + last_error_text();
        return;
    }
    const std::filesystem::path base(std::wstring(temp, length));
    const std::wstring rule = owner_only_rule(error_);
    if (rule.empty()) return;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rule.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error_ = "cannot describe a private folder: " + last_error_text();
        return;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // A random name, made only if nobody made it first.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"zelk-export-%012llx", static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        const std::filesystem::path candidate = base / name;
        if (CreateDirectoryW(candidate.c_str(), &attributes)) {
            path_ = candidate;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            error_ = "cannot create a temporary folder in " + utf8_from_path(base) + ": " + last_error_text();
            break;
        }
    }
    LocalFree(descriptor);
    if (path_.empty() && error_.empty()) error_ = "cannot create a temporary folder in " + utf8_from_path(base);
}

}  // namespace zelk
