#include "desktop/window_raise.h"

namespace zelk {

// The window toolkit here offers no call that finds and raises a window of ours by its
// title from any thread; its own show operation (show, restore, a short on-top pulse)
// raises it safely from the waiting call's thread. The window is made with its current
// title, so there is nothing to rename.
bool bring_window_to_front(const char*, const char*) { return false; }

void retitle_window(const char*, const char*) {}

}  // namespace zelk
