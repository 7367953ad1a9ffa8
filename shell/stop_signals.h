#pragma once

namespace zelk {

class ServiceCore;

// The stop signals are SIGINT, SIGTERM and SIGHUP; on Windows, the console's events (Ctrl+C,
// Ctrl+Break, its closing, log-off and shutdown), which the system delivers on a thread of
// its own, so the blocking below has nothing to do there.

// Blocks the stop signals. Call before any other thread starts, so that every thread
// inherits the mask and only the watcher below ever takes these signals.
void block_stop_signals();

// A vanished client or page must not end the process mid-write (SIGPIPE on POSIX; Windows
// only fails the write).
void ignore_broken_pipes();

// The stores write from threads of their own. On a stop signal, let them finish what
// they were given, then end the way the signal asks.
void finish_writes_on_stop_signals(ServiceCore& core);

// Unblocks the stop signals on the calling thread, after the watcher above exists. A signal
// taken here is passed on to the watcher. Programs this thread starts (the window's web view
// helpers) inherit its mask, and must not start with these signals blocked.
void take_stop_signals_on_this_thread();

}  // namespace zelk
