#include "desktop/browser_launcher.h"

#include <windows.h>
// after windows.h, which they need
#include <objbase.h>
#include <shellapi.h>

#include <system_error>
#include <thread>

#include "base/wide_text.h"

namespace zelk {

void open_in_default_browser(const std::string& url) {
    // The shell may wait on the browser's start or a handler's answer: never on our caller's
    // thread. Handlers the shell loads may need COM on the calling thread.
    try {
        std::thread([address = wide_from_utf8(url)] {
            const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            if (SUCCEEDED(com)) CoUninitialize();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the page is not opened, as when the shell fails.
    }
}

}  // namespace zelk
