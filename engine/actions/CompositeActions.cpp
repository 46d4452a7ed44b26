#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Node.h"
#include "engine/base/Hold.h"

namespace veng {

// ---- Spawn ----

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    return autoreleasedIfInitialised(new Spawn(), [&](Spawn* spawn) { return spawn->init(actions); });
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) return nullptr;
    return autoreleasedIfInitialised(new Spawn(),
                                     [&](Spawn* spawn) { return spawn->initWithTwoActions(one, two); });
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return one && two && init(Vector<FiniteTimeAction*>{one, two});
}

bool Spawn::init(const Vector<FiniteTimeAction*>& actions) {
    if (!mayTakePartsIn("Spawn::init", actions)) return false;
    std::vector<Part> parts;
    parts.reserve(static_cast<size_t>(actions.size()));
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        parts.emplace_back(this, a);
        longest = std::max(longest, a->getDuration());
    }
    _parts.swap(parts);  // the old ones go as `parts` does, once these are in place
    return initWithDuration(longest);
}

unsigned int Spawn::partLevels() const {
    unsigned int deepest = 0;
    for (const Part& part : _parts) deepest = std::max(deepest, levelsOf(part.action));
    return deepest;
}

float Spawn::delayOf(const Part& part) const {
    return part.fromEnd ? std::max(0.0f, _duration - part.action->getDuration()) : 0.0f;
}

void Spawn::stopParts() {
    for (size_t i = 0; i < _parts.size(); ++i) {
        if (!std::exchange(_parts[i].started, false)) continue;
        _parts[i].action->stop();
    }
}

void Spawn::startWithTarget(Node* target) {
    stopParts();  // those a run before this one left running
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _parts.size(); ++i) {
        Part& part = _parts[i];
        part.atStart = part.atEnd = false;
        part.started = delayOf(part) == 0;
        if (part.started) part.action->startWithTarget(target);
    }
}

void Spawn::stop() {
    stopParts();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float now = t * _duration;
    // A part may stop the spawn (a CallFunc): nothing else of it runs. It
    // may also let go of the spawn, or give it other parts: both are held
    // while the part runs, and the rest of the update runs on the parts
    // the spawn has then; each part's record is written before it runs.
    const Hold held(this);
    const Run run(*this);
    for (size_t i = 0; i < _parts.size() && !run.over(); ++i) {
        Part& part = _parts[i];
        FiniteTimeAction* const action = part.action;
        const Hold holdsPart(action);
        const float delay = delayOf(part);
        if (!part.started) {
            if (!(now >= delay)) continue;  // its time has not come
            part.started = true;
            action->startWithTarget(_target);
        }
        if (action->takesNoTime()) {
            // Once a run, when the progress first reaches it.
            if (part.atEnd || !(now >= delay)) continue;
            part.atEnd = true;
            action->update(1.0f);
            continue;
        }
        const float d = action->getDuration();
        // Beyond the ends of the spawn's progress (an ease that overshoots)
        // the actions that start or end with the spawn go on with it; the
        // others wait at their ends.
        const bool startsWithSpawn = !part.fromEnd || d >= _duration;
        const bool endsWithSpawn = part.fromEnd || d >= _duration;
        float local = (now - delay) / d;
        if (t >= 1.0f && endsWithSpawn && !(t > 1.0f)) local = 1;
        if (!(endsWithSpawn && t > 1.0f) && local >= 1) {
            if (part.atEnd) continue;
            part.atEnd = true;
            part.atStart = false;
            action->update(1.0f);
            continue;
        }
        if (!startsWithSpawn && local <= 0) {
            if (part.atStart) continue;
            part.atStart = true;
            part.atEnd = false;
            action->update(0.0f);
            continue;
        }
        part.atStart = part.atEnd = false;
        action->update(local);
    }
}

Spawn* Spawn::clone() const {
    Vector<FiniteTimeAction*> copies;
    for (const Part& part : _parts) copies.pushBack(part.action->clone());  // a null copy is left out
    auto* spawn = new Spawn();
    if (!copies.empty() && copies.size() == static_cast<ssize_t>(_parts.size()) && spawn->init(copies))
        for (size_t i = 0; i < _parts.size(); ++i) spawn->_parts[i].fromEnd = _parts[i].fromEnd;
    return autoreleased(spawn);
}

Spawn* Spawn::reverse() const {
    Vector<FiniteTimeAction*> reversed;
    for (const Part& part : _parts) {
        FiniteTimeAction* back = part.action->reverse();
        if (!back) return nullptr;
        reversed.pushBack(back);
    }
    Spawn* spawn = create(reversed);
    if (!spawn) return nullptr;
    // What started with this spawn ends with its reverse, and the other way
    // round; an action as long as the spawn does both.
    for (size_t i = 0; i < _parts.size(); ++i)
        spawn->_parts[i].fromEnd = !_parts[i].fromEnd && _parts[i].action->getDuration() < _duration;
    return spawn;
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    return autoreleasedIfInitialised(new Repeat(),
                                     [&](Repeat* repeat) { return repeat->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action || !mayTakeParts("Repeat::initWithAction", action)) return false;
    _innerAction = action;
    _times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
    if (mayTakeParts("Repeat::setInnerAction", action)) _innerAction = action;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_innerAction && _times > 0) _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerAction && _completed < _times) _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!_innerAction) return;
    // How many runs the time covers; each finished run ends exactly at its
    // end value before the next one starts from there.
    const double runs = t >= 1.0f ? static_cast<double>(_times) : static_cast<double>(t) * _times;
    // The inner action may let go of this one (a CallFunc's script).
    const Hold held(this);
    const Run run(*this);
    const LoopRuns counted;
    bool passing = LoopRuns::spent();
    while (!passing && _completed < _times && _completed + 1.0 <= runs) {
        _innerAction->update(1.0f);
        if (run.over()) return;
        _innerAction->stop();
        if (++_completed >= _times) return;
        _innerAction->startWithTarget(_target);
        passing = !LoopRuns::countStart();
    }
    if (_completed >= _times) return;
    // Past what the step's loops may run (LoopRuns), the runs the time
    // covers are passed over: to the end, where the run under way ends, or
    // to the run the time is in.
    if (passing && _completed + 1.0 <= runs) {
        if (runs >= _times) {
            _innerAction->update(1.0f);
            if (run.over()) return;
            _innerAction->stop();
            _completed = _times;
            return;
        }
        _innerAction->stop();
        _completed = static_cast<unsigned int>(std::floor(runs));
        _innerAction->startWithTarget(_target);
    }
    _innerAction->update(static_cast<float>(runs - _completed));
}

Repeat* Repeat::clone() const {
    auto* repeat = new Repeat();
    if (_innerAction) repeat->initWithAction(_innerAction->clone(), _times);
    repeat->_times = _times;
    return autoreleased(repeat);
}

Repeat* Repeat::reverse() const { return _innerAction ? create(_innerAction->reverse(), _times) : nullptr; }

// ---- Speed ----

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    return autoreleasedIfInitialised(new Speed(), [&](Speed* s) { return s->initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action || !mayTakeParts("Speed::initWithAction", action)) return false;
    _innerAction = action;
    _speed = speed;
    return true;
}

void Speed::setInnerAction(ActionInterval* action) {
    if (mayTakeParts("Speed::setInnerAction", action)) _innerAction = action;
}

bool Speed::isDone() const { return !_innerAction || _innerAction->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void Speed::stop() {
    if (_innerAction) _innerAction->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (_innerAction) _innerAction->step(dt * _speed);
}

Speed* Speed::clone() const {
    auto* s = new Speed();
    s->_speed = _speed;
    if (_innerAction) s->setInnerAction(_innerAction->clone());
    return autoreleased(s);
}

Speed* Speed::reverse() const { return _innerAction ? create(_innerAction->reverse(), _speed) : nullptr; }

// ---- TargetedAction ----

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    return autoreleasedIfInitialised(new TargetedAction(), [&](TargetedAction* targeted) {
        return targeted->initWithTarget(target, action);
    });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (!target || !action || !mayTakeParts("TargetedAction::initWithTarget", action)) return false;
    setForcedTarget(target);
    _action = action;
    return initWithDuration(action->getDuration());
}

void TargetedAction::setForcedTarget(Node* target) { _forcedTarget = target; }

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _started = _action && _forcedTarget;
    if (_started) _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    if (_started) _action->stop();
    _started = false;
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    if (_started) _action->update(t);
}

TargetedAction* TargetedAction::clone() const {
    auto* targeted = new TargetedAction();
    targeted->setForcedTarget(_forcedTarget);
    if (_action) {
        // A copy is no deeper than the action: it is taken.
        FiniteTimeAction* copy = _action->clone();
        if (targeted->mayTakeParts("TargetedAction::clone", copy)) targeted->_action = copy;
        targeted->initWithDuration(_duration);
    }
    return autoreleased(targeted);
}

TargetedAction* TargetedAction::reverse() const {
    return _action ? create(_forcedTarget, _action->reverse()) : nullptr;
}

}  // namespace veng
