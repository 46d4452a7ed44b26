// One scheduled callback with its interval, repeat count and delay. What a
// timer does when it fires (trigger) or ends (cancel) is its subclass's.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class Timer : public Ref {
public:
    // The repeat count that never ends.
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    // Fires every `seconds` (0: every update) after `delay`, `repeat` + 1
    // times, then cancels itself.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    unsigned int getRepeat() const { return _repeat; }
    float getDelay() const { return _delay; }

    // Advances the timer by dt seconds; fires at most once per update. The
    // first update after setup only starts the count.
    void update(float dt);

    virtual void trigger() = 0;
    virtual void cancel() = 0;

protected:
    Timer() = default;

private:
    float _elapsed = -1;  // -1: the first update starts the count
    bool _useDelay = false;
    bool _runForever = true;
    bool _ended = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = REPEAT_FOREVER;
    float _delay = 0;
    float _interval = 0;
};

}  // namespace veng
