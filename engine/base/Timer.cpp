/*
 * Counts up the dt passed to update(), first against the optional delay, then against one interval
 * after another, calling the subclass's trigger() at each firing and cancel() once the repeats are
 * spent.
 */
#include "engine/base/Timer.h"

#include "engine/base/RefPtr.h"

namespace veng {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    _elapsed = -1;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == REPEAT_FOREVER;
    _timesExecuted = 0;
    _ended = false;
}

void Timer::update(float dt) {
    if (_ended) return;
    if (_elapsed < 0) {
        _elapsed = 0;
        _timesExecuted = 0;
        return;
    }
    // A subclass may drop the last reference from trigger or cancel.
    const RefPtr<Timer> hold(this);
    _elapsed += dt;
    bool fired = false;
    if (_useDelay) {
        if (_elapsed >= _delay) {
            // Time past the delay counts towards the first interval: with a delay of 1, an
            // _elapsed of 1.25 leaves 0.25.
            _elapsed -= _delay;
            _useDelay = false;
            fired = true;
        }
    } else if (_elapsed >= _interval) {
        _elapsed = 0;
        fired = true;
    }
    if (fired) {
        ++_timesExecuted;
        trigger();
        if (!_runForever && _timesExecuted > _repeat) {
            _ended = true;  // later updates fire nothing
            cancel();
        }
    }
}

}  // namespace veng
