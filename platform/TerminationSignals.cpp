#include "platform/TerminationSignals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace platform {

namespace {
sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

void blockTerminationSignals() {
    sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchTerminationSignals(std::function<void(int)> onSignal) {
    static bool started = false;
    if (started || !onSignal) return;
    started = true;
    // The watcher lives until the process ends; it never touches shared state
    // except through `onSignal`.
    std::thread([onSignal = std::move(onSignal)] {
        sigset_t set = terminationSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) onSignal(signal);
        }
    }).detach();
}

}  // namespace platform
