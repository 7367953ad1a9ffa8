#include "desktop/browser_launcher.h"

#include "base/child_process.h"

namespace zelk {

void open_in_default_browser(const std::string& url) {
    // The opener and the browser it starts write nowhere near our stdout (the MCP channel),
    // take signals as any program does, and are reaped whenever they end.
    if (const auto opener = find_program("xdg-open")) start_detached(*opener, {url});
}

}  // namespace zelk
