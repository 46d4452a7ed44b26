#pragma once
// SIGINT and SIGTERM as an orderly request to end: the signals are blocked in
// every thread and one watcher thread waits for them, so the request reaches
// the main loop through ordinary code instead of an async signal handler.
#include <functional>

namespace platform {

// Blocks SIGINT and SIGTERM in the calling thread; threads created afterwards
// inherit the mask. Call first thing in main, before any thread starts.
void blockTerminationSignals();

// Starts the watcher; `onSignal` runs on the watcher thread with the signal
// number, once per signal received. Later calls do nothing.
void watchTerminationSignals(std::function<void(int)> onSignal);

}  // namespace platform
