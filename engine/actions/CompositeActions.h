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
    // with an empty delay.
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    // Null when either action is missing.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // False, and nothing changed, when either action is missing.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    RefPtr<FiniteTimeAction> _one;
    RefPtr<FiniteTimeAction> _two;
    bool _oneDone = false;
    bool _twoDone = false;
};

// Runs its inner action `times` times, one run after the other.
class Repeat : public ActionInterval {
public:
    Repeat() = default;
    // Null when the action is missing.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    // False when the action is missing.
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    void setInnerAction(FiniteTimeAction* action);
    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    unsigned int getTimes() const { return _times; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

protected:
    RefPtr<FiniteTimeAction> _innerAction;
    unsigned int _times = 0;
    unsigned int _completed = 0;
};

// Steps its inner interval action with the frame time multiplied by a speed.
class Speed : public Action {
public:
    Speed() = default;
    // Null when the action is missing.
    static Speed* create(ActionInterval* action, float speed);
    // False when the action is missing.
    bool initWithAction(ActionInterval* action, float speed);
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
    RefPtr<ActionInterval> _innerAction;
    float _speed = 0;
};

// Runs its inner action on the forced target, whatever node runs it.
class TargetedAction : public ActionInterval {
public:
    TargetedAction() = default;
    // Null when the target or the action is missing.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    // False when the target or the action is missing.
    bool initWithTarget(Node* target, FiniteTimeAction* action);
    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* target);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

protected:
    RefPtr<FiniteTimeAction> _action;
    RefPtr<Node> _forcedTarget;
    bool _started = false;
};

}  // namespace veng
