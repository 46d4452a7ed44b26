// Ease actions: an interval action that runs an inner interval action over
// the inner action's duration, with its progress passed through a curve.
// Every curve maps 0 to 0 and 1 to 1, so the target starts and ends where
// the inner action alone would leave it; in between it may lag, lead or
// overshoot. Rate eases raise the progress to a power, elastic eases swing
// with a period, the Bezier ease follows a cubic over four values.
//
// An ease's clone runs a copy of its inner action under the same curve. Its
// reverse retraces the same path backwards: the inner action's reverse under
// the curve mirrored in time, 1 - f(1 - t), with the same duration. The
// mirror of an in curve is its family's out curve and the other way round;
// the in-out curves, and the straight progress of the plain and the rate
// ease, are their own mirror; a Bezier ease's mirror has its values
// mirrored.
#pragma once

#include "engine/actions/Action.h"

namespace veng {

class ActionEase : public ActionInterval {
public:
    ActionEase() = default;
    // Takes the inner action's duration; false, and nothing changed, when
    // the action is missing or would nest too deep.
    bool initWithAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _inner; }
    void startWithTarget(Node* target) override;
    void startAgain(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The inner action's runs: every curve ends where the inner action does.
    void passRuns(Node* target, double runs) override;
    // A copy, with a copy of the inner action when there is one.
    ActionEase* clone() const override;
    // Null when there is no inner action or it has no reverse.
    ActionEase* reverse() const override;

protected:
    // A copy takes the curve and its parameters, not the inner action.
    ActionEase(const ActionEase& model) : ActionInterval(model) {}

    // The eased progress for t strictly between 0 and 1.
    virtual float ease(float t) const { return t; }
    unsigned int partLevels() const override { return levelsOf(_inner); }

    // Gives `mirror`, made to retrace this ease's path backwards, the
    // parameters that make its curve this one's mirror (a rate, a period).
    virtual void passMirrored(ActionEase& /*mirror*/) const {}

    // A new autoreleased copy of `model`, started on no target, running a
    // copy of its inner action when it has one.
    template <class T>
    static T* copyWithInner(const T& model) {
        T* copy = autoreleased(new T(model));  // its targets name no node (ActionTarget's copy)
        copy->initWithDuration(model._duration);
        if (model._inner) copy->takeInner(model._inner->clone());
        return copy;
    }
    // A new autoreleased ease of class T, this one's mirror, running the
    // inner action's reverse for this ease's duration; null when there is
    // no inner action or it has no reverse.
    template <class T>
    T* mirroredAs() const {
        ActionInterval* back = _inner ? _inner->reverse() : nullptr;
        if (!back) return nullptr;
        return autoreleasedIfInitialised(new T(), [&](T* mirror) {
            if (!mirror->ActionEase::initWithAction(back)) return false;
            mirror->setDuration(_duration);
            passMirrored(*mirror);
            return true;
        });
    }

    // Puts `action` in as the inner action; nothing when it is missing or
    // would nest too deep.
    void takeInner(ActionInterval* action);

    ActionPart<ActionInterval> _inner{this};
};

class EaseRateAction : public ActionEase {
public:
    EaseRateAction() = default;
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);
    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }
    EaseRateAction* clone() const override;
    ActionEase* reverse() const override;

protected:
    // The mirror keeps the rate; the mirror of an in or out ease follows
    // the other curve when this one follows its own, and its own when
    // this one follows the other (_mirrorsOther).
    void passMirrored(ActionEase& mirror) const override;

    float _rate = 2.0f;
    // The in and out curves, t^rate and t^(1/rate), are not each other's
    // mirror: an in (out) ease made to retrace an out (in) ease's path
    // follows that ease's curve mirrored in time instead of its own. The
    // other rate eases, their own mirrors, do not read it.
    bool _mirrorsOther = false;
};

class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period = 0.3f);
    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;
    // The period is kept: the in and out swings are each other's mirror.
    void passMirrored(ActionEase& mirror) const override;

    float _period = 0.3f;
};

class EaseBounce : public ActionEase {
protected:
    EaseBounce() = default;
};

// The concrete eases: each names its class and its curve; the template
// gives each creators of its own, taking what its base's initWithAction
// takes (a rate, a period).
template <class Self, class Base>
class EaseOf : public Base {
public:
    // Null when the action is missing or would nest too deep.
    template <class... Parameters>
    static Self* create(ActionInterval* action, Parameters... parameters) {
        if (!action) return nullptr;
        return autoreleasedIfInitialised(
            new Self(), [&](Self* ease) { return ease->initWithAction(action, parameters...); });
    }
};

template <class Self>
using RateEaseOf = EaseOf<Self, EaseRateAction>;
template <class Self>
using ElasticEaseOf = EaseOf<Self, EaseElastic>;
template <class Self>
using CurveEaseOf = EaseOf<Self, ActionEase>;
template <class Self>
using BounceEaseOf = EaseOf<Self, EaseBounce>;

#define VENG_EASE_CLASS(Name, Family)         \
    class Name : public Family<Name> {        \
    public:                                   \
        Name* clone() const override;         \
        ActionEase* reverse() const override; \
                                              \
    protected:                                \
        float ease(float t) const override;   \
    }

VENG_EASE_CLASS(EaseIn, RateEaseOf);
VENG_EASE_CLASS(EaseOut, RateEaseOf);
VENG_EASE_CLASS(EaseInOut, RateEaseOf);
VENG_EASE_CLASS(EaseElasticIn, ElasticEaseOf);
VENG_EASE_CLASS(EaseElasticOut, ElasticEaseOf);
VENG_EASE_CLASS(EaseElasticInOut, ElasticEaseOf);
VENG_EASE_CLASS(EaseBounceIn, BounceEaseOf);
VENG_EASE_CLASS(EaseBounceOut, BounceEaseOf);
VENG_EASE_CLASS(EaseBounceInOut, BounceEaseOf);
VENG_EASE_CLASS(EaseExponentialIn, CurveEaseOf);
VENG_EASE_CLASS(EaseExponentialOut, CurveEaseOf);
VENG_EASE_CLASS(EaseExponentialInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseSineIn, CurveEaseOf);
VENG_EASE_CLASS(EaseSineOut, CurveEaseOf);
VENG_EASE_CLASS(EaseSineInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseBackIn, CurveEaseOf);
VENG_EASE_CLASS(EaseBackOut, CurveEaseOf);
VENG_EASE_CLASS(EaseBackInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuadraticActionIn, CurveEaseOf);
VENG_EASE_CLASS(EaseQuadraticActionOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuadraticActionInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuarticActionIn, CurveEaseOf);
VENG_EASE_CLASS(EaseQuarticActionOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuarticActionInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuinticActionIn, CurveEaseOf);
VENG_EASE_CLASS(EaseQuinticActionOut, CurveEaseOf);
VENG_EASE_CLASS(EaseQuinticActionInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseCircleActionIn, CurveEaseOf);
VENG_EASE_CLASS(EaseCircleActionOut, CurveEaseOf);
VENG_EASE_CLASS(EaseCircleActionInOut, CurveEaseOf);
VENG_EASE_CLASS(EaseCubicActionIn, CurveEaseOf);
VENG_EASE_CLASS(EaseCubicActionOut, CurveEaseOf);
VENG_EASE_CLASS(EaseCubicActionInOut, CurveEaseOf);

#undef VENG_EASE_CLASS

// A cubic Bezier over the progress: 0 and 1 at its ends, the four values
// weighting the curve between them. Its reverse weights the mirrored curve
// with the values mirrored, 1 - p3, 1 - p2, 1 - p1, 1 - p0.
class EaseBezierAction : public CurveEaseOf<EaseBezierAction> {
public:
    void setBezierParamer(float p0, float p1, float p2, float p3);
    EaseBezierAction* clone() const override;
    ActionEase* reverse() const override;

protected:
    float ease(float t) const override;
    void passMirrored(ActionEase& mirror) const override;

    float _p0 = 0, _p1 = 0, _p2 = 0, _p3 = 0;
};

}  // namespace veng
