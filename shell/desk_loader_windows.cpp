#include "shell/desk_loader.h"

namespace zelk {

// A window on Windows would need an embedded web view (WebView2) that this build does not
// have: no variables for one, and no window library, so both run modes show the page in the
// default browser.
void prepare_window_environment() {}

const zelk_deskshell* load_deskshell() { return nullptr; }

}  // namespace zelk
