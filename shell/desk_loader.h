#pragma once
// Finds and opens the desktop window library at run time, only when a display can be used.
// The program itself never links the window toolkit: a headless start maps none of it.
// The Windows build has no window library: there the page is shown in the default browser.
#include "shell/deskshell/deskshell.h"

namespace zelk {

// The web engine's environment for the window: it draws without the GPU, so the DMA-BUF
// renderer (and the graphics libraries it loads, some 4 MB) is left out, the toolkit does not
// look for GL, and scripts are not compiled to machine code. A user's own value wins; the
// programs we start do not inherit these. Call before any thread starts: the environment is
// not safe to change beside readers.
void prepare_window_environment();

// The library's operations with the display already connected, or null: no DISPLAY and no
// WAYLAND_DISPLAY, no library file, a library of another interface version, or no display
// that the toolkit can open. Never throws.
const zelk_deskshell* load_deskshell();

}  // namespace zelk
