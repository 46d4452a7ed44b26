// Actions: timed changes of a node, stepped each frame by the ActionManager.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/ActionTarget.h"
#include "engine/base/CallRefusal.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace veng {

class Action;
class ActionManager;
class Node;

namespace detail {
// A manager's record of an action it runs. The action lists the records of
// the managers running it (one each, and rarely more than one), so a change
// of its tag reaches their indexes at once.
struct ActionRecord {
    ActionManager* manager = nullptr;
    ActionRecord* nextOfAction = nullptr;
};

// An action's list of those records. They belong to that object alone: a
// copy of an action (a clone) runs nowhere yet.
struct ActionRecords {
    ActionRecords() = default;
    ActionRecords(const ActionRecords&) {}
    ActionRecords& operator=(const ActionRecords&) { return *this; }

    ActionRecord* first = nullptr;
};

// One hold on an action as a part (ActionPart): the action whose part it
// is, among the other holds on the same action.
struct PartHold {
    Action* holder = nullptr;
    PartHold* previous = nullptr;
    PartHold* next = nullptr;
};

// The holds on an action as a part of others. They belong to that object
// alone: a copy of an action is nobody's part.
struct PartHolds {
    PartHolds() = default;
    PartHolds(const PartHolds&) {}
    PartHolds& operator=(const PartHolds&) { return *this; }

    PartHold* first = nullptr;
};
}  // namespace detail

// Hands a new object to the autorelease pool, as every creator does.
template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// A new autoreleased action of class T given its duration and parameters.
template <class T, class... A>
T* createWithDuration(A&&... args) {
    T* action = new T();
    action->initWithDuration(std::forward<A>(args)...);
    return autoreleased(action);
}

// The step of one action by its manager, for as long as that step runs.
// The manager ends it when it stops the action meanwhile (a CallFunc that
// stops its own Sequence): every composite inside the action sees that
// before it runs its next part, so nothing of a stopped action runs after
// the stop. Steps nest as the managers' updates do. Main thread only.
class ActionStep {
public:
    ActionStep() : _outer(std::exchange(s_current, this)) {}
    ~ActionStep() { s_current = _outer; }
    ActionStep(const ActionStep&) = delete;
    ActionStep& operator=(const ActionStep&) = delete;

    void end() { _ended = true; }
    bool ended() const { return _ended; }
    // The step under way, innermost first; null outside any.
    static const ActionStep* current() { return s_current; }

private:
    ActionStep* const _outer;
    bool _ended = false;
    static inline ActionStep* s_current = nullptr;
};

// What the loops of one step may run (RepeatForever, Repeat, a looping
// timeline): kMostPerStep runs in all, shared by every loop the step goes
// through, nested in each other or side by side, so a tiny duration never
// stalls a frame whatever a loop covers. A run is counted when a loop
// starts its action again within the step. The last run the count allows
// starts where the step's time puts it: the runs that time covers before
// it are passed over, and the loops keep their phase; a loop reached once
// the count is spent ends the run under way and goes to where the time
// puts it at once. A run passed over is not run: its action is brought to
// where the run would have left its target (FiniteTimeAction::passRuns),
// so the loop keeps its moves, but the instant actions in it are not
// called. So what a step does is bounded by the count plus a little per
// action the step covers, however the loops nest. A step of an action by
// its manager opens the count; so does a loop's update or step called
// outside one (by a script), for what it covers. Main thread only.
class LoopRuns {
public:
    static constexpr int kMostPerStep = 1000;

    // Opens the count, unless one is open: then this step counts with it.
    LoopRuns() : _opens(s_open == 0) {
        if (_opens) s_left = kMostPerStep;
        ++s_open;
    }
    ~LoopRuns() { --s_open; }
    LoopRuns(const LoopRuns&) = delete;
    LoopRuns& operator=(const LoopRuns&) = delete;

    // Counts a run a loop starts again: false for the last one the count
    // allows and any after it, which start where the time puts them.
    static bool countStart() {
        if (s_left > 0) --s_left;
        return s_left > 0;
    }

private:
    const bool _opens;
    static inline int s_open = 0;
    static inline int s_left = 0;
};

// While one is open, the composites take the actions of no time that their
// progress reaches (a CallFunc) as run, without running them: a Repeat that
// an ease swings back into an earlier run sets that run up again at its
// end, and the run's instant actions ran in it already. Nests. Main thread
// only.
class InstantsRunAlready {
public:
    InstantsRunAlready() { ++s_open; }
    ~InstantsRunAlready() { --s_open; }
    InstantsRunAlready(const InstantsRunAlready&) = delete;
    InstantsRunAlready& operator=(const InstantsRunAlready&) = delete;

    static bool open() { return s_open > 0; }

private:
    static inline int s_open = 0;
};

template <class T>
class ActionPart;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;
    // The actions an action runs (a composite's, a wrapper's inner action)
    // are its parts. Starting, stepping, stopping, cloning and reversing an
    // action go down its parts by recursion, a level per action, so a
    // chain of actions, from an action down through its parts, holds
    // kMaxActionDepth of them at most: a composite or wrapper that would
    // nest deeper is refused as it is made or given its parts (logged, and
    // noted for the script whose call asked, CallRefusal.h), and so is an
    // action given itself as a part. An action that is already another's
    // part may take deeper parts while every chain through it, from the
    // actions that hold it down, stays within the bound, and never parts
    // that hold it, so no action comes to hold itself through others. An
    // action's end needs no recursion: its parts go after it, one at a
    // time (Ref).
    static constexpr int kMaxActionDepth = veng::kMaxActionDepth;

    virtual std::string description() const;
    virtual Action* clone() const { return nullptr; }
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Starts the action again after a stop, on what it read as it last
    // started (where it set out from): a composite whose progress swings
    // back into a part it stopped runs the part on from there. What its
    // stop gives back (a blink's visibility, an animation's frame) is read
    // from the target again, as a start reads it: the stop gave it back,
    // and what came after may have changed it since.
    virtual void startAgain(Node* target);
    virtual void stop();
    virtual void step(float /*dt*/) {}
    // t runs from 0 to 1 over the action's duration.
    virtual void update(float /*t*/) {}

    // The nodes are not held: each reads null once its node has died.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    // The managers running the action find it by the new tag at once.
    void setTag(int tag);
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

    // One run of the action, taken when it begins running its parts in one
    // call: over once the action was started again or stopped, or given
    // other parts, or the step it is part of was stopped. A composite looks
    // after each call of a part.
    class Run {
    public:
        explicit Run(const Action& action)
            : _action(action), _runs(action._runs), _step(ActionStep::current()) {}
        bool over() const { return _action._runs != _runs || (_step && _step->ended()); }

    private:
        const Action& _action;
        const unsigned int _runs;
        const ActionStep* const _step;
    };

protected:
    Action() = default;

    // Ends the runs taken on the action (Run): its parts are others now.
    void endRuns() { ++_runs; }

    // A new autoreleased copy of an action's parameters, started on no target.
    // For actions whose members are plain values; those that hold objects
    // clone through their creators.
    template <class T>
    static T* copyOf(const T& action) {
        T* copy = new T(action);  // its targets name no node (ActionTarget's copy)
        copy->autorelease();
        return copy;
    }

    // Whether the action may take `parts` (null ones left out) in place of
    // the parts it has: when it may, its depth becomes theirs, and that of
    // the actions above it follows, and the caller puts them in place; when
    // not, the refusal is logged as `caller`'s and noted for the script, and
    // nothing may change.
    template <class... P>
    bool mayTakeParts(const char* caller, const P*... parts) {
        const Action* const list[] = {parts...};
        return mayTakePartsIn(caller, list);
    }
    template <class List>
    bool mayTakePartsIn(const char* caller, const List& parts) {
        unsigned int deepest = 0;
        bool itself = false;
        for (const Action* part : parts) {
            if (!part) continue;
            if (part->_levels > deepest) deepest = part->_levels;
            itself |= part == this;
        }
        const unsigned int levels = deepest + 1;
        if (itself || levels > kMaxActionDepth) return refuseParts(caller, CallRefusal::ActionsTooDeep);
        if (!_partOf.first) {
            _levels = static_cast<uint16_t>(levels);
            return true;
        }
        if (levels == _levels) return true;
        // A part: its depth reaches the actions that hold it.
        std::vector<const Action*> taken;
        for (const Action* part : parts)
            if (part) taken.push_back(part);
        return mayRelevelPart(caller, levels, taken);
    }

    // The most levels of the action's parts: 0 without parts. Each
    // composite and wrapper answers for those it holds.
    virtual unsigned int partLevels() const { return 0; }
    static unsigned int levelsOf(const Action* part) { return part ? part->_levels : 0; }

    ActionTarget _originalTarget;
    ActionTarget _target;
    unsigned int _flags = 0;

private:
    friend class ActionManager;  // keeps _records
    template <class T>
    friend class ActionPart;  // lists itself in _partOf

    class Holders;

    // Logs the refusal as `caller`'s and notes it for the script; false.
    static bool refuseParts(const char* caller, CallRefusal why);
    // Whether this action, a part of others, may take `parts`, which make
    // it `levels` deep: when it may, it and the actions above it have
    // their levels from then on.
    bool mayRelevelPart(const char* caller, unsigned int levels, const std::vector<const Action*>& parts);

    // The most actions in a chain from this one down through its parts: 1
    // for one without parts. Kept as its parts change, below it too, so
    // what holds it may trust it.
    uint16_t _levels = 1;
    static_assert(kMaxActionDepth < 65535, "an action counts its levels in 16 bits");
    int _tag = INVALID_TAG;
    // Counts the starts and stops: a Run compares it.
    unsigned int _runs = 0;
    // The holds on this action as a part (ActionPart).
    detail::PartHolds _partOf;
    // The records of the managers running the action.
    detail::ActionRecords _records;
};

// A composite's or wrapper's hold on one of its parts: a reference, and a
// place among the holds on the part (Action::_partOf) that names the
// holder, so a change of the part's depth finds what holds it. Replacing
// the part holds the new one before the old one is let go.
template <class T>
class ActionPart {
public:
    // A hold of `holder`'s, on nothing yet.
    explicit ActionPart(Action* holder) { _hold.holder = holder; }
    ActionPart(Action* holder, T* action) : ActionPart(holder) { *this = action; }
    // Takes the other's place among the holds on the part.
    ActionPart(ActionPart&& other) noexcept
        : _hold(other._hold), _action(std::exchange(other._action, nullptr)) {
        if (_action) {
            (_hold.previous ? _hold.previous->next : _action->_partOf.first) = &_hold;
            if (_hold.next) _hold.next->previous = &_hold;
        }
        other._hold.previous = other._hold.next = nullptr;
    }
    ActionPart& operator=(ActionPart&&) = delete;
    ActionPart(const ActionPart&) = delete;
    ActionPart& operator=(const ActionPart&) = delete;
    ~ActionPart() { letGo(_action); }

    ActionPart& operator=(T* action) {
        if (action == _action) return *this;
        if (action) action->retain();
        T* const old = std::exchange(_action, action);
        if (old) unlist(old);
        if (action) list(action);
        if (old) old->release();
        return *this;
    }
    T* get() const { return _action; }
    T* operator->() const { return _action; }
    operator T*() const { return _action; }

private:
    void list(Action* action) {
        _hold.previous = nullptr;
        _hold.next = action->_partOf.first;
        if (_hold.next) _hold.next->previous = &_hold;
        action->_partOf.first = &_hold;
    }
    void unlist(Action* action) {
        (_hold.previous ? _hold.previous->next : action->_partOf.first) = _hold.next;
        if (_hold.next) _hold.next->previous = _hold.previous;
        _hold.previous = _hold.next = nullptr;
    }
    void letGo(T* action) {
        if (!action) return;
        unlist(action);
        action->release();
    }

    detail::PartHold _hold;
    T* _action = nullptr;  // owning: one reference and one hold as a part
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }
    // Whether the action happens at a moment, not over time: an instant
    // one, or one of no duration. A composite runs such a part once a run,
    // when its progress first reaches it, and never undoes it.
    virtual bool takesNoTime() const { return !(_duration > 0); }
    // Brings `target` to where `runs` whole runs of the action, one after
    // another from where the target is, would leave it (back where `runs`
    // is below 0), without running them: a loop passes over the runs its
    // step may not run so (LoopRuns). The action must not be running. An
    // interval action goes to its end, a By action adds the change of
    // `runs` runs, a composite takes its parts' whole runs in order; an
    // instant action is not called.
    virtual void passRuns(Node* /*target*/, double /*runs*/) {}

protected:
    FiniteTimeAction() = default;
    float _duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    bool initWithDuration(float duration);
    // Scales what an action does per step; kept for the actions that use it.
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { _amplitudeRate = amplitudeRate; }
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    void startAgain(Node* target) override;
    // One run from start to end stands for any number: an action that goes
    // to a value ends each run there, wherever the run starts. The By
    // actions add theirs up.
    void passRuns(Node* target, double runs) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

protected:
    ActionInterval() = default;
    // Starts the action on `target`, updates it to t and stops it: a By
    // action's update follows t past its ends, so t = runs adds `runs` runs.
    void runOnceTo(Node* target, float t);

    float _amplitudeRate = 1.0f;
    float _elapsed = 0;
    bool _firstTick = true;
    bool _done = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    bool takesNoTime() const override { return true; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() = default;
    bool _done = false;
};

// Runs a function once.
class CallFunc : public ActionInstant {
public:
    CallFunc() = default;
    static CallFunc* create(const std::function<void()>& func);
    // The object the call is made for (retained); null when none.
    Ref* getTargetCallback() { return _selectorTarget; }
    void setTargetCallback(Ref* target) { _selectorTarget = target; }
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    virtual void execute();

protected:
    std::function<void()> _function;
    RefPtr<Ref> _selectorTarget;
};

// Waits for its duration.
class DelayTime : public ActionInterval {
public:
    DelayTime() = default;
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// One part of a composite (Sequence, Spawn) and where it stands in the
// composite's run. A part is started as the progress first reaches it,
// and stopped, set at its end, as the progress leaves it forward, before
// what comes after it starts: what its stop does (a blink's visibility, an
// animation's original frame given back) comes before that. The progress
// going back before a part's start sets it there and stops it. A part the
// progress comes into again (an ease that swings back) starts again on
// where it first set out from (startAgain), reading anew what its stop
// gives back, its parts as they were left, so a part of no time in it
// still runs once a run. A part of no
// time runs once a run, when the progress first reaches it, and is never
// undone. The composite's stop stops the parts running then. A phase is
// written before the part is called, so a part that updates, stops or
// starts its composite again (a CallFunc) finds the composite's record as
// it stands. Each call answers whether the composite's run goes on
// (Action::Run): when it does not, the composite's update ends at once.
class CompositePart {
public:
    enum class Phase : unsigned char {
        NotStarted,  // not reached in this run
        Running,     // started, not stopped
        // Left forward: set at its end and stopped (one of no time: run).
        // So is one stopped with its composite: a composite is started
        // again only from its end, or for a new run.
        Ended,
        GoneBack,  // the progress went back before it: set at its start and stopped
    };

    CompositePart(Action* holder, FiniteTimeAction* action) : _action(holder, action) {}

    FiniteTimeAction* action() const { return _action; }
    // Starts it: as the run first reaches it, or again once the run left it.
    void start(Node* target);
    // Sets it at its own progress t, started first.
    bool setAt(Node* target, float t, const Action::Run& run);
    // The progress left it forward: set at its end and stopped; one of no
    // time is run, once a run (InstantsRunAlready).
    bool end(Node* target, const Action::Run& run);
    // The progress went back before its start: set there and stopped; one
    // of no time stays run.
    bool goBack(Node* target, const Action::Run& run);
    // The composite stops: stopped, as ended, if it runs.
    void stop();
    // The composite starts a run: a part still running is stopped, and
    // none is started.
    void reset();
    // Another action in its place, none started; one running is stopped.
    void replace(FiniteTimeAction* action);

private:
    ActionPart<FiniteTimeAction> _action;
    Phase _phase = Phase::NotStarted;
};

// The parts' whole runs, in order, `runs` times over, from where `target`
// is: each part's runs but one, then one of each. Where a part sets a
// value (a To action) its last run counts, where it adds to one (a By
// action) all of them do, and a composite of parts answers the same, so
// this is where the runs one after another would leave the target.
template <class Parts, class ActionOf>
void passRunsOfParts(const Parts& parts, ActionOf actionOf, Node* target, double runs) {
    if (runs == 0) return;
    if (runs != 1)
        for (const auto& part : parts) actionOf(part)->passRuns(target, runs - 1);
    for (const auto& part : parts) actionOf(part)->passRuns(target, 1);
}

// Runs its actions one after another. Null actions are skipped. An update
// sets the state the sequence has at its progress, back as well as forward
// (an ease that swings back over it): the actions it goes back over are
// set at their starts and stopped, newest first. Each action stops as the
// progress leaves it forward, before the next one starts, and starts again
// on what it read as it started if the progress swings back into it; an
// action of no time takes effect once a run, when the progress first
// reaches it (CompositePart). The sequence's stop stops the action it runs.
class Sequence : public ActionInterval {
public:
    Sequence() = default;
    // Null when the actions would nest too deep.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // False, and nothing changed, when either action is missing or they
    // would nest too deep.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The parts' whole runs, in order, `runs` times over.
    void passRuns(Node* target, double runs) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

protected:
    // False, and nothing changed, when the actions would nest too deep.
    bool init(const Vector<FiniteTimeAction*>& actions);
    unsigned int partLevels() const override;

    ssize_t parts() const { return static_cast<ssize_t>(_parts.size()); }
    // Null outside the parts.
    FiniteTimeAction* part(ssize_t index) const;

    std::vector<CompositePart> _parts;
    ssize_t _current = -1;    // the part the progress is in; -1 before the first update
    float _currentStart = 0;  // the time into the sequence at which the current part starts
};

// Repeats an interval action until stopped. Without an inner action it
// does nothing and never ends.
class RepeatForever : public ActionInterval {
public:
    RepeatForever() = default;
    // Null when the action is missing or would nest too deep.
    static RepeatForever* create(ActionInterval* action);
    // False when the action is missing or would nest too deep.
    bool initWithAction(ActionInterval* action);
    // Changes nothing when the action would nest too deep.
    void setInnerAction(ActionInterval* action);
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return _innerAction; }

protected:
    unsigned int partLevels() const override { return levelsOf(_innerAction); }

    ActionPart<ActionInterval> _innerAction{this};
};

}  // namespace veng
