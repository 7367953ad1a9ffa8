#pragma once
// The one desktop window: a GTK window holding the page's web view.
#include "deskshell.h"

namespace deskshell {

// Main thread, before the GUI loop. False when the window could not be made.
bool create_window(const zelk_desk_window_options& options, const zelk_desk_hooks& hooks);

// Any thread; see zelk_deskshell::show_window.
void show_window(const char* url);

}  // namespace deskshell
