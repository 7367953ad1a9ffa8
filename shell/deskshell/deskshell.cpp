// The library's one exported symbol: the table of operations the program calls.
#include "deskshell.h"

#include <gtk/gtk.h>

#include "desk_window.h"
#include "gui_thread.h"

namespace {

int init() {
    g_set_prgname("mcp-ai-zelk");  // the window's class, matched by the desktop launcher
    if (!gtk_init_check(nullptr, nullptr)) return 0;
    gtk_window_set_default_icon_name("mcp-ai-zelk");
    return 1;
}

int create_window(const zelk_desk_window_options* options, const zelk_desk_hooks* hooks) {
    if (!options) return 0;
    zelk_desk_hooks copied{};
    if (hooks) copied = *hooks;
    return deskshell::create_window(*options, copied) ? 1 : 0;
}

void run() { gtk_main(); }

void quit() {
    deskshell::invoke_on_gui([] { gtk_main_quit(); });
}

constexpr zelk_deskshell table{ZELK_DESKSHELL_ABI, init, create_window, run, deskshell::show_window, quit};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zelk_deskshell* zelk_deskshell_entry(void) { return &table; }
