/*
 * Reads steady_clock as whole milliseconds; only the difference between two readings carries
 * meaning.
 */
#include "platform/MonotonicClock.h"

#include <chrono>

namespace platform {

std::int64_t monotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
