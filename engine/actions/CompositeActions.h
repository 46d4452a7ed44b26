// Actions that run other actions: together (Spawn), a number of times
// (Repeat), at another speed (Speed) or on another node (TargetedAction).
// Each retains the actions it holds; without them it does nothing.
#pragma once

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"

namespace veng {

// Runs two actions together; it lasts as long as the longer one.
class Spawn : public ActionInterval {
public:
    Spawn() = default;
    // The actions run together; null without any. One action is paired
    // with an empty delay; more make a chain of pairs, a level per action,
    // each the first of the next (null when that would nest too deep).
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    // Null when either action is missing or they would nest too deep.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // False, and nothing changed, when either action is missing or they
    // would nest too deep.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    ActionPart<FiniteTimeAction> _one;
    ActionPart<FiniteTimeAction> _two;
    bool _oneDone = false;
    bool _twoDone = false;
};

// Runs its inner action `times` times, one run after the other.
class Repeat : public ActionInterval {
public:
    Repeat() = default;
    // Null when the action is missing or would nest too deep.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    // False when the action is missing or would nest too deep.
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    // Changes nothing when the action would nest too deep.
    void setInnerAction(FiniteTimeAction* action);
    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    unsigned int getTimes() const { return _times; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

protected:
    ActionPart<FiniteTimeAction> _innerAction;
    unsigned int _times = 0;
    unsigned int _completed = 0;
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
    ActionPart<ActionInterval> _innerAction;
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
    void stop() override;
    void update(float t) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

protected:
    ActionPart<FiniteTimeAction> _action;
    RefPtr<Node> _forcedTarget;
    bool _started = false;
};

}  // namespace veng
