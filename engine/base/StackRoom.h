// The room left on the calling thread's C stack, below the frame that asks.
//
// The thread's stack bounds are read once per thread; each question after
// that is a subtraction. A thread whose bounds cannot be read answers as
// much room as a stack of the usual size would leave.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veng {

namespace detail {
// The lowest address of the calling thread's stack (0 until read).
// Plain thread storage (no initialiser to run), read in place.
extern __thread uintptr_t t_stackLow __attribute__((tls_model("initial-exec")));
uintptr_t readStackLow();
}  // namespace detail

// The bytes between the caller's frame and the end of the thread's stack.
[[gnu::always_inline]] inline size_t stackRoom() {
    uintptr_t low = detail::t_stackLow;
    if (__builtin_expect(low == 0, 0)) low = detail::readStackLow();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > low ? here - low : 0;
}

}  // namespace veng
