#pragma once
// SIGINT and SIGTERM as an orderly request to end: the signals are blocked in
// every thread and one watcher thread waits for them, so the request reaches
// the main loop through ordinary code instead of an async signal handler.
// A process that does not answer the request still ends: a second signal,
// or a first one the main loop has not answered within a few seconds, ends
// it at once, as the signal ends a process by default.
#include <functional>

namespace platform {

// Blocks SIGINT and SIGTERM in the calling thread; threads created afterwards
// inherit the mask. Call first thing in main, before any thread starts.
void blockTerminationSignals();

// Starts the watcher; `onSignal` runs on the watcher thread with the first
// signal received, to ask the main loop to end. Later calls do nothing.
void watchTerminationSignals(std::function<void(int)> onSignal);

// Tells the watcher that the main loop has ended: the rest of the way out
// (the shutdown) is no longer timed. A second signal still ends the process.
void terminationAnswered();

}  // namespace platform
