#include "base/wide_text.h"

#include <windows.h>

#include <climits>

namespace zelk {

std::wstring wide_from_utf8(std::string_view text) {
    std::wstring wide;
    if (text.empty() || text.size() > INT_MAX) return wide;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
    std::string narrow;
    if (text.empty() || text.size() > INT_MAX) return narrow;
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace zelk
