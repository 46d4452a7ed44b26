#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/FlatHashMap.h"
#include "engine/base/Hold.h"
#include "engine/base/Log.h"

namespace veng {

// ---- Action ----

std::string Action::description() const { return "<Action | Tag = " + std::to_string(_tag) + ">"; }

void Action::setTag(int tag) {
    if (tag == _tag) return;
    _tag = tag;
    for (detail::ActionRecord* record = _records.first; record; record = record->nextOfAction)
        record->manager->retag(record);
}

bool Action::refuseParts(const char* caller, CallRefusal why) {
    if (why == CallRefusal::ActionsTooDeep)
        log("%s: the parts would nest actions deeper than %d", caller, kMaxActionDepth);
    else
        log("%s: the parts would nest what holds the action deeper than %d, or make it hold itself", caller,
            kMaxActionDepth);
    refuseCall(why);
    return false;
}

// The actions that hold one as a part, directly or through others: what a
// change of its depth reaches. Walked once for the change, without
// recursion: it costs what the actions above it are and their holds.
class Action::Holders {
public:
    explicit Holders(Action& action) {
        // Depth first up the holds; an action is listed once every action
        // that holds it is listed, so the walked one comes last. Chains are
        // bounded and no action holds itself, so the path is too.
        struct Place {
            Action* action;
            const detail::PartHold* hold;  // the next of its holds to go up
        };
        std::vector<Place> path{{&action, action._partOf.first}};
        _listed[&action] = kUnlisted;
        while (!path.empty()) {
            Place& place = path.back();
            if (const detail::PartHold* hold = place.hold) {
                place.hold = hold->next;
                Action* const holder = hold->holder;
                if (_listed.find(holder)) continue;
                _listed[holder] = kUnlisted;
                path.push_back({holder, holder->_partOf.first});
                continue;
            }
            // Every action that holds this one is listed: the longest
            // chain from the top down to it is one of theirs and it.
            unsigned int above = 0;
            for (const detail::PartHold* hold = place.action->_partOf.first; hold; hold = hold->next) {
                const size_t holder = *_listed.find(hold->holder);
                if (holder != kUnlisted) above = std::max(above, _entries[holder].levelsDown);
            }
            _listed[place.action] = _entries.size();
            _entries.push_back({place.action, above + 1, 0, false});
            path.pop_back();
        }
    }

    // Whether `action` is the walked one or holds it, directly or through others.
    bool include(const Action* action) const { return _listed.find(action) != nullptr; }

    // The most actions in a chain from the top down to the walked one,
    // that one left out.
    unsigned int levelsAbove() const { return _entries.back().levelsDown - 1; }

    // Gives the walked action `levels`, and each action above it the levels
    // its parts make then, each after the actions it holds: deeper where
    // a part grew, counted again from all its parts only where one that
    // was deepest shrank.
    void relevel(unsigned int levels) {
        for (size_t i = _entries.size(); i-- > 0;) {
            Entry& entry = _entries[i];
            Action* const action = entry.action;
            const unsigned int was = action->_levels;
            const unsigned int now = i + 1 == _entries.size() ? levels
                                     : entry.lostDeepest      ? action->partLevels() + 1
                                                              : std::max(was, entry.atLeast);
            if (now == was) continue;
            action->_levels = static_cast<uint16_t>(now);
            for (const detail::PartHold* hold = action->_partOf.first; hold; hold = hold->next) {
                const size_t index = *_listed.find(hold->holder);
                if (index == kUnlisted) continue;
                Entry& holder = _entries[index];
                holder.atLeast = std::max(holder.atLeast, now + 1);
                holder.lostDeepest |= now < was && was + 1 == holder.action->_levels;
            }
        }
    }

private:
    static constexpr size_t kUnlisted = SIZE_MAX;

    struct Entry {
        Action* action;
        // The most actions in a chain from the top down to this one.
        unsigned int levelsDown;
        // While it is levelled: what its parts that grew make it at least,
        // and whether one of its deepest parts shrank.
        unsigned int atLeast;
        bool lostDeepest;
    };
    // Each after every action that holds it.
    std::vector<Entry> _entries;
    // The index in _entries of each action met; kUnlisted until listed.
    mutable FlatHashMap<const Action*, size_t, PointerHash> _listed;
};

bool Action::mayRelevelPart(const char* caller, unsigned int levels,
                            const std::vector<const Action*>& parts) {
    Holders holders(*this);
    // Only deeper parts may reach the bound, or hold this action: one that
    // holds it is deeper than it is.
    if (levels > _levels) {
        bool holdsThis = false;
        for (const Action* part : parts) holdsThis |= holders.include(part);
        if (holdsThis || holders.levelsAbove() + levels > kMaxActionDepth)
            return refuseParts(caller, CallRefusal::PartDeepened);
    }
    holders.relevel(levels);
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target.nameAs(_originalTarget);
    ++_runs;
}

void Action::startAgain(Node* target) {
    _originalTarget = target;
    _target.nameAs(_originalTarget);
    ++_runs;
}

void Action::stop() {
    _target = nullptr;
    ++_runs;
}

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration > 0 ? duration : 0;
    _elapsed = 0;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
    _done = false;
}

void ActionInterval::startAgain(Node* target) {
    FiniteTimeAction::startAgain(target);
    _done = false;
}

void ActionInterval::runOnceTo(Node* target, float t) {
    startWithTarget(target);
    update(t);
    stop();
}

void ActionInterval::passRuns(Node* target, double runs) {
    if (runs != 0) runOnceTo(target, 1.0f);
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    float t = _duration > 0 ? std::min(1.0f, std::max(0.0f, _elapsed / _duration)) : 1.0f;
    _done = _elapsed >= _duration;
    update(t);
}

// ---- ActionInstant ----

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float /*dt*/) {
    _done = true;
    update(1.0f);
}

// ---- CallFunc ----

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->_function = func;
    action->autorelease();
    return action;
}

void CallFunc::update(float /*t*/) { execute(); }

void CallFunc::execute() {
    if (_function) {
        std::function<void()> fn = _function;  // the function may free this action
        fn();
    }
}

CallFunc* CallFunc::clone() const { return create(_function); }

CallFunc* CallFunc::reverse() const { return clone(); }

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return create(_duration); }

DelayTime* DelayTime::reverse() const { return create(_duration); }

// ---- CompositePart ----

void CompositePart::start(Node* target) {
    switch (std::exchange(_phase, Phase::Running)) {
        case Phase::NotStarted:
            _action->startWithTarget(target);
            return;
        case Phase::Ended:
        case Phase::GoneBack:
            _action->startAgain(target);
            return;
        case Phase::Running:
            return;
    }
}

// The part's action is held while it runs: it may let go of its composite,
// or give the composite other parts, and this record with them. Once the
// run is over nothing of the record is touched.
bool CompositePart::setAt(Node* target, float t, const Action::Run& run) {
    FiniteTimeAction* const action = _action;
    const Hold held(action);
    start(target);
    action->update(t);
    return !run.over();
}

bool CompositePart::end(Node* target, const Action::Run& run) {
    if (_phase == Phase::Ended) return true;
    FiniteTimeAction* const action = _action;
    const Hold held(action);
    if (action->takesNoTime()) {
        _phase = Phase::Ended;
        if (InstantsRunAlready::open()) return true;
        action->startWithTarget(target);
        action->update(1.0f);
        action->stop();
        return !run.over();
    }
    start(target);
    action->update(1.0f);
    if (run.over()) return false;
    _phase = Phase::Ended;
    action->stop();
    return true;
}

bool CompositePart::goBack(Node* target, const Action::Run& run) {
    if (_phase == Phase::NotStarted || _phase == Phase::GoneBack || _action->takesNoTime()) return true;
    FiniteTimeAction* const action = _action;
    const Hold held(action);
    start(target);
    action->update(0.0f);
    if (run.over()) return false;
    _phase = Phase::GoneBack;
    action->stop();
    return true;
}

void CompositePart::stop() {
    if (_phase != Phase::Running) return;
    _phase = Phase::Ended;
    _action->stop();
}

void CompositePart::reset() {
    if (std::exchange(_phase, Phase::NotStarted) == Phase::Running) _action->stop();
}

void CompositePart::replace(FiniteTimeAction* action) {
    reset();
    _action = action;
}

// ---- Sequence ----

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return autoreleasedIfInitialised(new Sequence(), [&](Sequence* seq) { return seq->init(actions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    Vector<FiniteTimeAction*> actions;
    actions.pushBack(one);  // null ones are skipped by pushBack
    actions.pushBack(two);
    return create(actions);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) return false;
    Vector<FiniteTimeAction*> actions;
    actions.pushBack(one);
    actions.pushBack(two);
    return init(actions);
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) {
    if (!mayTakePartsIn("Sequence::init", actions)) return false;
    std::vector<CompositePart> parts;
    parts.reserve(static_cast<size_t>(actions.size()));
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        parts.emplace_back(this, a);
        total += a->getDuration();
    }
    // The parts running leave with the run under way.
    for (CompositePart& part : _parts) part.stop();
    endRuns();
    _parts.swap(parts);  // the old ones go as `parts` does, once these are in place
    _current = -1;
    _currentStart = 0;
    return initWithDuration(total);
}

unsigned int Sequence::partLevels() const {
    unsigned int deepest = 0;
    for (const CompositePart& part : _parts) deepest = std::max(deepest, levelsOf(part.action()));
    return deepest;
}

void Sequence::startWithTarget(Node* target) {
    for (CompositePart& part : _parts) part.reset();
    ActionInterval::startWithTarget(target);
    _current = -1;
    _currentStart = 0;
}

FiniteTimeAction* Sequence::part(ssize_t index) const {
    return index >= 0 && index < parts() ? _parts[static_cast<size_t>(index)].action() : nullptr;
}

void Sequence::stop() {
    for (CompositePart& part : _parts) part.stop();
    ActionInterval::stop();
}

void Sequence::passRuns(Node* target, double runs) {
    passRunsOfParts(
        _parts, [](const CompositePart& part) { return part.action(); }, target, runs);
}

void Sequence::update(float t) {
    if (_parts.empty()) return;
    const float now = t * _duration;
    // A part may start this sequence anew or stop it (a CallFunc), or give
    // it other parts: the rest of this update is then not the sequence's
    // any more. It may also let go of the sequence, which is held.
    const Hold held(this);
    const Run run(*this);
    if (_current < 0) {
        _current = 0;
        _currentStart = 0;
    }
    // Forward, over the parts whose ends the progress has passed: each ends
    // exactly at its end, and stops, before the next one comes.
    while (_current + 1 < parts()) {
        CompositePart& part = _parts[static_cast<size_t>(_current)];
        const float d = part.action()->getDuration();
        if (!(t >= 1.0f || now >= _currentStart + d)) break;
        if (!part.end(_target, run)) return;
        _currentStart += d;
        ++_current;
    }
    // Back, over the parts the progress has gone back before: each is set
    // at its start, and stops, newest first.
    while (_current > 0 && t < 1.0f && now < _currentStart) {
        if (!_parts[static_cast<size_t>(_current)].goBack(_target, run)) return;
        --_current;
        _currentStart -= part(_current)->getDuration();
    }
    CompositePart& current = _parts[static_cast<size_t>(_current)];
    FiniteTimeAction* const action = current.action();
    if (action->takesNoTime()) {
        current.end(_target, run);
        return;
    }
    // Beyond the ends of the sequence's progress (an ease that overshoots)
    // its first and last parts go on with it.
    float local = (now - _currentStart) / action->getDuration();
    if (_current > 0 && local < 0) local = 0;
    if (_current + 1 < parts() && local > 1) local = 1;
    if (t >= 1.0f && !(t > 1.0f)) local = 1;
    current.setAt(_target, local, run);
}

Sequence* Sequence::clone() const {
    Vector<FiniteTimeAction*> copies;
    for (const CompositePart& part : _parts) copies.pushBack(part.action()->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    Vector<FiniteTimeAction*> reversed;
    for (ssize_t i = parts() - 1; i >= 0; --i) reversed.pushBack(part(i)->reverse());
    return create(reversed);
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    return autoreleasedIfInitialised(new RepeatForever(),
                                     [&](RepeatForever* repeat) { return repeat->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action || !mayTakeParts("RepeatForever::initWithAction", action)) return false;
    _innerAction = action;
    return true;
}

void RepeatForever::setInnerAction(ActionInterval* action) {
    if (mayTakeParts("RepeatForever::setInnerAction", action)) _innerAction = action;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!_innerAction) return;
    // The inner action may let go of this one (a CallFunc's script), or be
    // let go of by it.
    const Hold held(this);
    const Run run(*this);
    const LoopRuns runs;
    _innerAction->step(dt);
    // Each loop takes exactly the inner action's duration: a loop that ends
    // stops, and the next starts at once, with its first tick, and the time
    // past its end carries into it, however many loops that time covers.
    // Past what the step's loops may run (LoopRuns) the loops the time
    // covers are passed over, the target brought to where they would have
    // left it, and the phase of the loop the time is in stays. A loop of
    // no time ends at its first tick: one a step.
    while (!run.over() && _innerAction && _innerAction->isDone()) {
        ActionInterval* const inner = _innerAction;
        const Hold holdsInner(inner);
        const float duration = inner->getDuration();
        float past = inner->getElapsed() - duration;
        if (!(past > 0 && std::isfinite(past))) past = 0;
        const bool more = LoopRuns::countStart();
        double passed = 0;
        if (!more && duration > 0) {
            passed = std::floor(static_cast<double>(past) / duration);
            past = std::fmod(past, duration);
        }
        inner->stop();
        if (passed > 0) {
            inner->passRuns(_target, passed);
            if (run.over() || inner != _innerAction) return;
        }
        inner->startWithTarget(_target);
        if (!(duration > 0)) return;
        inner->step(0);
        if (run.over() || inner != _innerAction || past == 0) return;
        inner->step(past);
        if (!more) return;
    }
}

void RepeatForever::stop() {
    if (_innerAction) _innerAction->stop();
    ActionInterval::stop();
}

// A copy is always made, with a copy of the inner action when there is one.
RepeatForever* RepeatForever::clone() const {
    auto* repeat = new RepeatForever();
    if (_innerAction) repeat->setInnerAction(_innerAction->clone());
    repeat->autorelease();
    return repeat;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* inner = _innerAction ? _innerAction->reverse() : nullptr;
    return inner ? create(inner) : nullptr;
}

}  // namespace veng
