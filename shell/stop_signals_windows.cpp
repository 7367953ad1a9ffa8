#include "shell/stop_signals.h"

#include <windows.h>

#include <atomic>

#include "core/service_core.h"

namespace zelk {

namespace {

std::atomic<ServiceCore*> watched_core{nullptr};

// The system calls this on a thread of its own for Ctrl+C, Ctrl+Break, the console's closing,
// log-off and shutdown: the stores finish what they were given, then the process ends as an
// interrupted console program does.
BOOL WINAPI on_console_event(DWORD) {
    if (ServiceCore* core = watched_core.load()) core->_session_mgr.flush();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

// Console events never interrupt a thread of ours: nothing to block.
void block_stop_signals() {}

// Writing to a pipe or socket whose reader is gone fails the write and sends no signal.
void ignore_broken_pipes() {}

void finish_writes_on_stop_signals(ServiceCore& core) {
    watched_core = &core;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void take_stop_signals_on_this_thread() {}

}  // namespace zelk
