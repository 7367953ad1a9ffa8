#pragma once
// Window calls from other threads: queued onto the GUI thread's main context, in order.
#include <glib.h>

#include <functional>
#include <utility>

namespace deskshell {

// Queues work for the GUI loop behind the work queued before it, from any thread, and returns
// at once. Always queued, never run in place: a caller's thread must not end up driving GTK
// while the loop is not running.
inline void invoke_on_gui(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace deskshell
