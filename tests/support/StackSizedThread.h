// Runs a piece of a test on a thread of its own whose C stack has a chosen
// size, and waits for it: the host's stack-room checks read the bounds of
// the thread they run on, so a small stack reaches the bottom of what they
// allow with few levels of nesting.
#pragma once

#include <cstddef>
#include <functional>

namespace test_support {

// Runs `work` on a new thread with a stack of exactly `stackBytes` (rounded
// up to whole pages; a guard page below it) and returns once it has ended;
// false when no such thread could be started.
bool runWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace test_support
