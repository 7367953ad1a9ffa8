#include "shell/stop_signals.h"

#include <pthread.h>

#include <csignal>
#include <thread>

#include "core/service_core.h"

namespace zelk {

namespace {

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

}  // namespace

void block_stop_signals() {
    const sigset_t stop_signals = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
}

void finish_writes_on_stop_signals(ServiceCore& core) {
    std::thread([&core] {
        const sigset_t stop_signals = stop_signal_set();
        int sig = 0;
        if (sigwait(&stop_signals, &sig) != 0) return;
        core._session_mgr.flush();
        std::signal(sig, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
        std::raise(sig);
    }).detach();
}

}  // namespace zelk
