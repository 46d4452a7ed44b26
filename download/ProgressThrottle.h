#pragma once

#include <cstdint>

namespace download {

// Lets a progress report through at most once per interval of a monotonic
// clock, however often it is asked. The time since the previous question
// counts, also across transfers, until `reset`.
class ProgressThrottle {
public:
    explicit ProgressThrottle(int64_t intervalMs = 500) : m_interval(intervalMs) {}

    // True when a report is due at `nowMs`; the interval then starts again.
    bool due(int64_t nowMs) {
        const int64_t last = m_lastClock > 0 ? m_lastClock : nowMs;
        m_lastClock = nowMs;
        m_elapsed += nowMs - last;
        if (m_elapsed < m_interval) return false;
        m_elapsed = 0;
        return true;
    }
    void reset() {
        m_elapsed = 0;
        m_lastClock = 0;
    }

private:
    int64_t m_interval;
    int64_t m_elapsed = 0;
    int64_t m_lastClock = 0;  // 0: no question yet
};

}  // namespace download
