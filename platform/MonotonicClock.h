#pragma once
// Milliseconds from a clock that never jumps with the wall clock; stands in
// for clock() in time-outs and intervals.
#include <cstdint>

namespace platform {

std::int64_t monotonicMilliseconds();

}  // namespace platform
