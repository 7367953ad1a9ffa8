#pragma once
// Showing an address in the user's browser.
#include <string>

namespace zelk {

// Opens the address in the user's default browser (xdg-open, which honours BROWSER; on
// Windows the shell's handler for the address). Never blocks and never fails its caller;
// the helper's output never reaches our stdout.
void open_in_default_browser(const std::string& url);

}  // namespace zelk
