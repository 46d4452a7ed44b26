#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// How long the main loop has to answer the first signal.
constexpr long kAnswerSeconds = 5;

std::atomic<bool> answered{false};

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ends the process as `signal` does by default. Only async-signal-safe calls,
// no lock and no allocation: whatever the other threads hold or do, this
// cannot wait for them.
[[noreturn]] void endBySignal(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);  // delivered to this thread, which no longer blocks it
    _exit(128 + signal);
}

// Seconds and nanoseconds from now until `deadline`, none when it has passed.
timespec until(const timespec& deadline) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_nsec += 1000000000L;
        --left.tv_sec;
    }
    if (left.tv_sec < 0) left = timespec{0, 0};
    return left;
}

void watch(const std::function<void(int)>& onSignal) {
    const sigset_t set = terminationSet();
    int first = 0;
    while (sigwait(&set, &first) != 0) {
    }
    onSignal(first);

    // The main loop answers by ending within the time it is given; a second
    // signal meanwhile ends the process.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kAnswerSeconds;
    for (;;) {
        const timespec left = until(deadline);
        const int second = sigtimedwait(&set, nullptr, &left);
        if (second > 0) endBySignal(second);
        if (second < 0 && errno == EINTR) continue;
        if (!answered.load()) endBySignal(first);
        break;
    }
    // Answered: the shutdown runs untimed, and a second signal still ends it.
    for (;;) {
        int second = 0;
        if (sigwait(&set, &second) == 0) endBySignal(second);
    }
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
    // The watcher lives until the process ends; it touches no shared state
    // except through `onSignal` and the answered flag.
    std::thread([onSignal = std::move(onSignal)] { watch(onSignal); }).detach();
}

void terminationAnswered() { answered.store(true); }

}  // namespace platform
