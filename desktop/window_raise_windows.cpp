#include "desktop/window_raise.h"

#include <windows.h>

#include "base/wide_text.h"

namespace zelk {

bool bring_window_to_front(const char* title, const char* old_title) {
    const std::wstring wide_title = wide_from_utf8(title);
    HWND window = FindWindowW(nullptr, wide_title.c_str());
    if (!window) window = FindWindowW(nullptr, wide_from_utf8(old_title).c_str());
    if (!window) return true;
    const bool minimised = IsIconic(window);
    ShowWindow(window, minimised ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
    if (minimised) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SetWindowTextW(window, wide_title.c_str());
    return true;
}

void retitle_window(const char* old_title, const char* title) {
    if (HWND window = FindWindowW(nullptr, wide_from_utf8(old_title).c_str()))
        SetWindowTextW(window, wide_from_utf8(title).c_str());
}

}  // namespace zelk
