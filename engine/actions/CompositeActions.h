// Actions that run other actions: together (Spawn), a number of times
// (Repeat), at another speed (Speed) or on another node (TargetedAction).
// Each retains the actions it holds; without them it does nothing.
#pragma once

#include <vector>

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"

namespace veng {

// Runs its actions together; it lasts as long as the longest one, and each
// ends, and stops, at its own duration. Like a Sequence it keeps its
// actions in one list, so it is one level above its deepest action however
// many it runs. An update sets the state the spawn has at its progress,
// back as well as forward (an ease that swings back over it): an action
// the progress swings back into starts again on what it read as it
// started, and an action of no time takes effect once a run, when the
// progress first reaches it (CompositePart). The spawn's stop stops the
// actions it runs.
class Spawn : public ActionInterval {
public:
    Spawn() = default;
    // The actions run together; null without any, or when they would nest
    // too deep.
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    // Null when either action is missing or they would nest too deep.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // False, and nothing changed, when either action is missing or they
    // would nest too deep.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The actions' whole runs, in list order, `runs` times over.
    void passRuns(Node* target, double runs) override;
    // A copy of every action, or an empty spawn when one cannot be copied.
    Spawn* clone() const override;
    // The spawn backwards: each action's reverse ends at the spawn's end,
    // as the action began at its start, so a shorter one's reverse starts
    // once the difference has passed. Null when an action has no reverse.
    Spawn* reverse() const override;

protected:
    // False, and nothing changed, when the actions would nest too deep.
    bool init(const Vector<FiniteTimeAction*>& actions);
    unsigned int partLevels() const override;

    struct Part : CompositePart {
        using CompositePart::CompositePart;
        // Ends with the spawn instead of starting with it: the reverse of
        // a shorter action. It starts once its time comes.
        bool fromEnd = false;
    };
    // When a part starts, in seconds from the spawn's start.
    float delayOf(const Part& part) const;

    std::vector<Part> _parts;
};

// Runs its inner action `times` times, one run after the other: each run
// ends exactly at its end, and stops, before the next starts from there.
// An update sets the state the repeat has at its progress, back as well as
// forward (an ease that swings back over it): the runs the progress goes
// back over are taken back (passRuns), and a run it comes into again is
// set up as far as it went before, its instant actions taken as run there
// (InstantsRunAlready), so they run once a run of the repeat. Where the
// inner action sets a value (a To action), the first run set up again so
// starts from where the runs end, not from where the repeat started. An
// inner action of no time runs once each run the progress reaches, going
// forward only. The repeat's stop stops the run under way.
class Repeat : public ActionInterval {
public:
    Repeat() = default;
    // Null when the action is missing or would nest too deep.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    // False when the action is missing or would nest too deep.
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    // Changes nothing when the action would nest too deep.
    void setInnerAction(FiniteTimeAction* action);
    FiniteTimeAction* getInnerAction() const { return _inner.action(); }
    unsigned int getTimes() const { return _times; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The inner action's whole runs, `times` for each.
    void passRuns(Node* target, double runs) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

protected:
    unsigned int partLevels() const override { return levelsOf(_inner.action()); }
    // Takes `action` in place of the inner action, from the next run on.
    void setInner(FiniteTimeAction* action);
    // The run under way, started anew, set up as far as the progress
    // reached it before in this run of the repeat, its instant actions
    // taken as run there.
    bool enterAsReached(const Run& run);

    // The inner action's runs one after another, each a new one.
    CompositePart _inner{this, nullptr};
    unsigned int _times = 0;
    unsigned int _completed = 0;  // the runs before the one under way
    double _reached = 0;          // the furthest progress in runs in this run of the repeat
};

// Steps its inner interval action with the frame time multiplied by a speed.
class Speed : public Action {
public:
    Speed() = default;
    // Null when the action is missing or would nest too deep.
    static Speed* create(ActionInterval* action, float speed);
    // False when the action is missing or would nest too deep.
    bool initWithAction(ActionInterval* action, float speed);
    // Changes nothing when the action would nest too deep.
    void setInnerAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _innerAction; }
    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    Speed* clone() const override;
    Speed* reverse() const override;

protected:
    unsigned int partLevels() const override { return levelsOf(_innerAction); }

    ActionPart<ActionInterval> _innerAction{this};
    float _speed = 0;
};

// Runs its inner action on the forced target, whatever node runs it.
class TargetedAction : public ActionInterval {
public:
    TargetedAction() = default;
    // Null when the target or the action is missing, or the action would
    // nest too deep.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    // False when the target or the action is missing, or the action would
    // nest too deep.
    bool initWithTarget(Node* target, FiniteTimeAction* action);
    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* target);
    void startWithTarget(Node* target) override;
    void startAgain(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The action's runs on the forced target.
    void passRuns(Node* target, double runs) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

protected:
    unsigned int partLevels() const override { return levelsOf(_action); }

    ActionPart<FiniteTimeAction> _action{this};
    RefPtr<Node> _forcedTarget;
    bool _started = false;
};

}  // namespace veng
