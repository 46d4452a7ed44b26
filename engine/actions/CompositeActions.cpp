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
    // The parts running leave with the run under way.
    for (Part& part : _parts) part.stop();
    endRuns();
    _parts.swap(parts);  // the old ones go as `parts` does, once these are in place
    return initWithDuration(longest);
}

unsigned int Spawn::partLevels() const {
    unsigned int deepest = 0;
    for (const Part& part : _parts) deepest = std::max(deepest, levelsOf(part.action()));
    return deepest;
}

float Spawn::delayOf(const Part& part) const {
    return part.fromEnd ? std::max(0.0f, _duration - part.action()->getDuration()) : 0.0f;
}

void Spawn::startWithTarget(Node* target) {
    for (Part& part : _parts) part.reset();
    ActionInterval::startWithTarget(target);
    for (Part& part : _parts)
        if (delayOf(part) == 0 && !part.action()->takesNoTime()) part.start(target);
}

void Spawn::stop() {
    for (Part& part : _parts) part.stop();
    ActionInterval::stop();
}

void Spawn::passRuns(Node* target, double runs) {
    passRunsOfParts(
        _parts, [](const Part& part) { return part.action(); }, target, runs);
}

void Spawn::update(float t) {
    const float now = t * _duration;
    // A part may stop the spawn (a CallFunc), or give it other parts:
    // nothing else of it runs. It may also let go of the spawn, which is
    // held.
    const Hold held(this);
    const Run run(*this);
    for (size_t i = 0; i < _parts.size(); ++i) {
        Part& part = _parts[i];
        FiniteTimeAction* const action = part.action();
        const float delay = delayOf(part);
        if (action->takesNoTime()) {
            // Once a run, when the progress first reaches it.
            if (now >= delay && !part.end(_target, run)) return;
            continue;
        }
        const float d = action->getDuration();
        // Beyond the ends of the spawn's progress (an ease that overshoots)
        // the actions that start or end with the spawn go on with it; the
        // others wait at their ends, stopped.
        const bool startsWithSpawn = !part.fromEnd || d >= _duration;
        const bool endsWithSpawn = part.fromEnd || d >= _duration;
        float local = (now - delay) / d;
        if (t >= 1.0f && endsWithSpawn && !(t > 1.0f)) local = 1;
        bool goesOn;
        if (!endsWithSpawn && local >= 1)
            goesOn = part.end(_target, run);
        else if (!startsWithSpawn && local < 0)
            goesOn = part.goBack(_target, run);
        else
            goesOn = part.setAt(_target, startsWithSpawn || local > 0 ? local : 0.0f, run);
        if (!goesOn) return;
    }
}

Spawn* Spawn::clone() const {
    Vector<FiniteTimeAction*> copies;
    for (const Part& part : _parts) copies.pushBack(part.action()->clone());  // a null copy is left out
    auto* spawn = new Spawn();
    if (!copies.empty() && copies.size() == static_cast<ssize_t>(_parts.size()) && spawn->init(copies))
        for (size_t i = 0; i < _parts.size(); ++i) spawn->_parts[i].fromEnd = _parts[i].fromEnd;
    return autoreleased(spawn);
}

Spawn* Spawn::reverse() const {
    Vector<FiniteTimeAction*> reversed;
    for (const Part& part : _parts) {
        FiniteTimeAction* back = part.action()->reverse();
        if (!back) return nullptr;
        reversed.pushBack(back);
    }
    Spawn* spawn = create(reversed);
    if (!spawn) return nullptr;
    // What started with this spawn ends with its reverse, and the other way
    // round; an action as long as the spawn does both.
    for (size_t i = 0; i < _parts.size(); ++i)
        spawn->_parts[i].fromEnd = !_parts[i].fromEnd && _parts[i].action()->getDuration() < _duration;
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
    setInner(action);
    _times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
    if (mayTakeParts("Repeat::setInnerAction", action)) setInner(action);
}

void Repeat::setInner(FiniteTimeAction* action) {
    _inner.replace(action);
    endRuns();
}

void Repeat::startWithTarget(Node* target) {
    _inner.reset();
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _reached = 0;
    FiniteTimeAction* const inner = _inner.action();
    if (inner && _times > 0 && !inner->takesNoTime()) _inner.start(target);
}

void Repeat::stop() {
    _inner.stop();
    ActionInterval::stop();
}

void Repeat::passRuns(Node* target, double runs) {
    if (FiniteTimeAction* const inner = _inner.action()) inner->passRuns(target, runs * _times);
}

void Repeat::update(float t) {
    FiniteTimeAction* const inner = _inner.action();
    if (!inner || _times == 0) return;
    // The inner action may let go of this one (a CallFunc's script), or
    // give it another inner action: the rest of the update is then not
    // the repeat's any more.
    const Hold held(this);
    const Hold holdsInner(inner);
    const Run run(*this);
    const LoopRuns counted;
    // The run the progress is in, and the progress through it: beyond the
    // ends of the repeat's progress (an ease that overshoots) the first and
    // last runs go on with it.
    const double runs = static_cast<double>(t) * _times;
    const unsigned int last = _times - 1;
    const unsigned int at = runs >= last ? last : runs > 0 ? static_cast<unsigned int>(runs) : 0;
    const float local = static_cast<float>(runs - at);
    if (inner->takesNoTime()) {
        // Each run the progress reaches runs once; past what the step's
        // loops may run (LoopRuns) the runs before the one the progress
        // reaches are passed over, not called.
        for (;;) {
            if (!_inner.end(_target, run) || _completed >= at) return;
            _inner.reset();
            ++_completed;
            if (!LoopRuns::countStart()) _completed = at;
        }
    }
    // Back: the run under way goes back to its start, and stops; the runs
    // back to the one the progress is in are taken back, and that one is
    // set up again as it was left.
    if (at < _completed) {
        if (!_inner.goBack(_target, run)) return;
        inner->passRuns(_target, -static_cast<double>(_completed - at));
        if (run.over()) return;
        _completed = at;
        _inner.reset();
        if (!enterAsReached(run)) return;
    }
    // Forward: each run ends exactly at its end, and stops, before the next
    // one starts from there. Past what the step's loops may run (LoopRuns)
    // the runs before the one the progress is in are passed over.
    while (_completed < at) {
        if (!_inner.end(_target, run)) return;
        _inner.reset();
        ++_completed;
        if (!LoopRuns::countStart() && _completed < at) {
            inner->passRuns(_target, at - _completed);
            if (run.over()) return;
            _completed = at;
        }
        _reached = std::max(_reached, static_cast<double>(_completed));
        if (!enterAsReached(run)) return;
    }
    if (!_inner.setAt(_target, local, run)) return;
    _reached = std::max(_reached, _completed + std::min(1.0, std::max(0.0, static_cast<double>(local))));
}

bool Repeat::enterAsReached(const Run& run) {
    const double reached = _reached - _completed;
    if (!(reached > 0)) return true;
    const InstantsRunAlready ranAlready;
    return _inner.setAt(_target, static_cast<float>(std::min(1.0, reached)), run);
}

Repeat* Repeat::clone() const {
    auto* repeat = new Repeat();
    if (FiniteTimeAction* const inner = _inner.action()) repeat->initWithAction(inner->clone(), _times);
    repeat->_times = _times;
    return autoreleased(repeat);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* const inner = _inner.action();
    return inner ? create(inner->reverse(), _times) : nullptr;
}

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

void TargetedAction::startAgain(Node* target) {
    ActionInterval::startAgain(target);
    _started = _action && _forcedTarget;
    if (_started) _action->startAgain(_forcedTarget);
}

void TargetedAction::passRuns(Node* /*target*/, double runs) {
    if (_action && _forcedTarget) _action->passRuns(_forcedTarget, runs);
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
