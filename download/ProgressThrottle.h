#pragma once

#include <cstdint>

namespace download {

// Lets a progress report through at most once per interval of a monotonic
// clock, however often it is asked. The time since the previous question
// counts, also across transfers, until `reset`.
class ProgressThrottle {
public:
    explicit ProgressThrottle(int64_t intervalMs = 500) : _interval(intervalMs) {}

    // True when a report is due at `nowMs`; the interval then starts again.
    bool due(int64_t nowMs) {
        const int64_t last = _lastClock > 0 ? _lastClock : nowMs;
        _lastClock = nowMs;
        _elapsed += nowMs - last;
        if (_elapsed < _interval) return false;
        _elapsed = 0;
        return true;
    }
    void reset() {
        _elapsed = 0;
        _lastClock = 0;
    }

private:
    int64_t _interval;
    int64_t _elapsed = 0;
    int64_t _lastClock = 0;  // 0: no question yet
};

}  // namespace download
