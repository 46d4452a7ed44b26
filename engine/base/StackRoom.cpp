/*
 * Finds the low end of the calling thread's stack and caches it per thread, along with the floor
 * that roomForWalk() compares against.
 */
#include "engine/base/StackRoom.h"

#include <pthread.h>

namespace veng {

namespace detail {

__thread uintptr_t t_stackLow __attribute__((tls_model("initial-exec"))) = 0;
__thread uintptr_t t_walkFloor __attribute__((tls_model("initial-exec"))) = UINTPTR_MAX;

uintptr_t readStackLow() {
    // A stack of the usual size (8 MiB) below this frame, when the thread's
    // own bounds cannot be read.
    constexpr size_t kUsualStack = size_t{8} << 20;
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The last resort is 1, not 0, because 0 in t_stackLow means unread.
    uintptr_t low = here > kUsualStack ? here - kUsualStack : 1;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &base, &size) == 0 && base &&
            reinterpret_cast<uintptr_t>(base) < here)
            low = reinterpret_cast<uintptr_t>(base);
        pthread_attr_destroy(&attributes);
    }
    t_stackLow = low;
    return low;
}

bool roomForWalkBelowFloor(uintptr_t here) {
    // Once the floor is set, roomForWalk() calls this only from below it, and the answer is false.
    if (t_walkFloor == UINTPTR_MAX) {
        uintptr_t low = t_stackLow;
        if (low == 0) low = readStackLow();
        // With the 448 KiB reserve, a low end of 0x10000000 puts the floor at 0x10070000.
        t_walkFloor = low + kDeepestWalk;
    }
    return here >= t_walkFloor;
}

}  // namespace detail

}  // namespace veng
