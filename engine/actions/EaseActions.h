// Ease actions: an interval action that runs an inner interval action over
// the inner action's duration, with its progress passed through a curve.
// Every curve maps 0 to 0 and 1 to 1, so the target starts and ends where
// the inner action alone would leave it; in between it may lag, lead or
// overshoot. Rate eases raise the progress to a power, elastic eases swing
// with a period, the Bezier ease follows a cubic over four values.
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
    void stop() override;
    void update(float t) override;

protected:
    // The eased progress for t strictly between 0 and 1.
    virtual float ease(float t) const { return t; }
    unsigned int partLevels() const override { return levelsOf(_inner); }

    ActionPart<ActionInterval> _inner{this};
};

class EaseRateAction : public ActionEase {
public:
    EaseRateAction() = default;
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);
    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

protected:
    float _rate = 2.0f;
};

class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period = 0.3f);
    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;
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

#define VENG_EASE_CLASS(Name, Family)       \
    class Name : public Family<Name> {      \
    protected:                              \
        float ease(float t) const override; \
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
// weighting the curve between them.
class EaseBezierAction : public CurveEaseOf<EaseBezierAction> {
public:
    void setBezierParamer(float p0, float p1, float p2, float p3);

protected:
    float ease(float t) const override;

    float _p0 = 0, _p1 = 0, _p2 = 0, _p3 = 0;
};

}  // namespace veng
