// The desktop window is raised and renamed by the system's window calls, found by its title.
// Windows alone has these calls; elsewhere the window's own show operation raises it and
// these tests have nothing to look at.
#include "desktop/window_raise.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace zelk {
namespace {

constexpr const char* OLD_TITLE = "zelk test window, old title";
constexpr const char* TITLE = "zelk test window 报告";

// A top-level window of this thread, made visible, with the given title.
class TestWindow {
public:
    explicit TestWindow(const wchar_t* title) {
        WNDCLASSW type{};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"ZelkTestWindow";
        RegisterClassW(&type);
        window_ = CreateWindowExW(0, type.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                  type.hInstance, nullptr);
        if (window_) ShowWindow(window_, SW_SHOW);
    }
    ~TestWindow() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }
    std::wstring title() const {
        wchar_t text[256] = {};
        GetWindowTextW(window_, text, 256);
        return text;
    }

private:
    HWND window_ = nullptr;
};

TEST(WindowRaise, AMinimisedWindowUnderTheOldTitleIsRestoredShownAndRenamed) {
    TestWindow window(L"zelk test window, old title");
    if (!window.get()) GTEST_SKIP() << "no window can be made here (no display)";
    ShowWindow(window.get(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window.get()));
    EXPECT_TRUE(bring_window_to_front(TITLE, OLD_TITLE));
    EXPECT_FALSE(IsIconic(window.get()));
    EXPECT_TRUE(IsWindowVisible(window.get()));
    EXPECT_EQ(window.title(), L"zelk test window 报告");
}

TEST(WindowRaise, AHiddenWindowIsShown) {
    TestWindow window(L"zelk test window 报告");
    if (!window.get()) GTEST_SKIP() << "no window can be made here (no display)";
    ShowWindow(window.get(), SW_HIDE);
    EXPECT_TRUE(bring_window_to_front(TITLE, OLD_TITLE));
    EXPECT_TRUE(IsWindowVisible(window.get()));
}

TEST(WindowRaise, OnlyTheOldTitleIsRenamed) {
    TestWindow old(L"zelk test window, old title");
    TestWindow other(L"zelk test window, another");
    if (!old.get()) GTEST_SKIP() << "no window can be made here (no display)";
    retitle_window(OLD_TITLE, TITLE);
    EXPECT_EQ(old.title(), L"zelk test window 报告");
    EXPECT_EQ(other.title(), L"zelk test window, another");
    // No window of either title: nothing happens, and nothing fails.
    EXPECT_TRUE(bring_window_to_front("zelk test window, none", "zelk test window, none either"));
}

}  // namespace
}  // namespace zelk
#endif
