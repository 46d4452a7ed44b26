/*
 * Keeps a running debt in bytes: counted time raises it, bytes taken lower it, and the first look
 * after a restart only sets the baseline.
 */
#include "engine/network/WebSocketTaking.h"

#include <algorithm>

namespace veng::network {

void WebSocketTaking::restart() {
    _owed = 0;
    _counting = false;
}

void WebSocketTaking::look(Duration counted, uint64_t taken) {
    if (!_counting) {
        _taken = taken;
        _counting = true;
        return;
    }
    const double seconds = std::chrono::duration<double>(counted).count();
    _owed += static_cast<double>(FloorBytesPerSecond) * std::max(seconds, 0.0);
    // A lower count would wrap the unsigned subtraction.
    if (taken > _taken) {
        _owed -= static_cast<double>(taken - _taken);
        _taken = taken;
    }
    // Caps credit at 192 KiB, which lasts 12 s at 16 KiB a second.
    _owed = std::max(_owed, -static_cast<double>(MostCredit));
}

WebSocketTaking::Duration WebSocketTaking::timeFor(double bytes) {
    if (bytes <= 0) return Duration::zero();
    return std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(bytes / static_cast<double>(FloorBytesPerSecond)));
}

}  // namespace veng::network
