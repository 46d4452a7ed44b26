// The room left on the calling thread's C stack, below the frame that asks.
//
// The thread's stack bounds are read once per thread; each question after
// that is a subtraction. A thread whose bounds cannot be read answers as
// much room as a stack of the usual size would leave.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veng {

// The C stack the deepest walk over the tree takes: a chain of nodes as deep
// as the depth bound allows (kMaxTreeDepth), of the kind whose walk takes the
// most (drawing a chain of layouts), entered, drawn or left from the call
// that starts it. It takes about 380 KiB here and 1.7 MiB in the sanitizer
// build, whose frames are larger; the reserves round those up with a margin.
// kCallRoom is what the calls into and out of Lua around one walk take.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENG_LARGER_FRAMES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VENG_LARGER_FRAMES)
constexpr size_t kDeepestWalk = size_t{2048} << 10;
constexpr size_t kCallRoom = size_t{256} << 10;
#else
constexpr size_t kDeepestWalk = size_t{448} << 10;
constexpr size_t kCallRoom = size_t{64} << 10;
#endif

namespace detail {
// The lowest address of the calling thread's stack (0 until read).
// Plain thread storage (no initialiser to run), read in place.
extern __thread uintptr_t t_stackLow __attribute__((tls_model("initial-exec")));
uintptr_t readStackLow();
// The lowest stack address from which the deepest walk still fits (the
// highest address until the thread's bounds are read, so that the first
// question reads them).
extern __thread uintptr_t t_walkFloor __attribute__((tls_model("initial-exec")));
bool roomForWalkBelowFloor(uintptr_t here);
}  // namespace detail

// The calling frame's place on the stack: the stack pointer where it can be
// read in one instruction, so that asking needs no frame pointer.
[[gnu::always_inline]] inline uintptr_t stackAddress() {
    uintptr_t here;
#if defined(__x86_64__)
    asm("mov %%rsp, %0" : "=r"(here));
#elif defined(__aarch64__)
    asm("mov %0, sp" : "=r"(here));
#else
    here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
    return here;
}

// The bytes between the caller's frame and the end of the thread's stack.
[[gnu::always_inline]] inline size_t stackRoom() {
    uintptr_t low = detail::t_stackLow;
    if (__builtin_expect(low == 0, 0)) low = detail::readStackLow();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > low ? here - low : 0;
}

// Whether the deepest walk still fits below the caller: one load of thread
// storage and one comparison once the thread's bounds are known.
[[gnu::always_inline]] inline bool roomForWalk() {
    const uintptr_t here = stackAddress();
    if (__builtin_expect(here >= detail::t_walkFloor, 1)) return true;
    return detail::roomForWalkBelowFloor(here);
}

}  // namespace veng
