#include "shell/stop_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "core/service_core.h"

namespace zelk {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : STOP_SIGNALS) sigaddset(&set, sig);
    return set;
}

std::atomic<bool> watcher_started{false};
pthread_t watcher_thread;

// A stop signal that lands on a thread not blocking it goes on to the watcher.
void forward_to_watcher(int sig) {
    if (watcher_started.load()) pthread_kill(watcher_thread, sig);
}

}  // namespace

void block_stop_signals() {
    const sigset_t stop_signals = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

void finish_writes_on_stop_signals(ServiceCore& core) {
    std::thread watcher([&core] {
        const sigset_t stop_signals = stop_signal_set();
        int sig = 0;
        if (sigwait(&stop_signals, &sig) != 0) return;
        core._session_mgr.flush();
        std::signal(sig, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
        std::raise(sig);
    });
    watcher_thread = watcher.native_handle();
    watcher_started = true;
    watcher.detach();
}

void take_stop_signals_on_this_thread() {
    struct sigaction forward {};
    forward.sa_handler = forward_to_watcher;
    sigemptyset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    for (int sig : STOP_SIGNALS) sigaction(sig, &forward, nullptr);
    const sigset_t stop_signals = stop_signal_set();
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
}

}  // namespace zelk
