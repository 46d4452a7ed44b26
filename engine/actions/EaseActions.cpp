#include "engine/actions/EaseActions.h"

#include <cmath>

namespace veng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;

// The two halves of an in-out curve: the in curve over the first half, its
// mirror over the second.
template <class In>
float inOut(float t, In in) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in(2 - t * 2) / 2;
}

float power(float t, float exponent) { return std::pow(t, exponent); }

template <int Exponent>
float powerIn(float t) {
    return std::pow(t, static_cast<float>(Exponent));
}

float exponentialIn(float t) { return std::pow(2.0f, 10 * (t - 1)); }

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }

// The swing of the elastic curves: a sine of the period whose amplitude
// changes by 2^growth over one unit of t.
float elasticSwing(float t, float period, float growth = 10) {
    return std::pow(2.0f, growth * t) * std::sin((t - period / 4) * 2 * kPi / period);
}

float elasticIn(float t, float period) { return -elasticSwing(t - 1, period); }

float elasticOut(float t, float period) { return elasticSwing(t, period, -10) + 1; }

float elasticInOut(float t, float period) {
    t = t * 2 - 1;
    if (t < 0) return -0.5f * elasticSwing(t, period);
    return elasticSwing(t, period, -10) / 2 + 1;
}

float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1 - bounceOut(1 - t); }

float backIn(float t, float overshoot) { return t * t * ((overshoot + 1) * t - overshoot); }

float circleIn(float t) { return 1 - std::sqrt(1 - t * t); }

// The out curve mirroring an in curve.
template <class In>
float out(float t, In in) {
    return 1 - in(1 - t);
}

}  // namespace

// ---- ActionEase ----

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action || !mayTakeParts("ActionEase::initWithAction", action)) return false;
    initWithDuration(action->getDuration());
    _inner = action;
    return true;
}

void ActionEase::takeInner(ActionInterval* action) {
    // A copy is no deeper than the action copied: it is taken.
    if (action && mayTakeParts("ActionEase::clone", action)) _inner = action;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_inner) _inner->startWithTarget(target);
}

void ActionEase::startAgain(Node* target) {
    ActionInterval::startAgain(target);
    if (_inner) _inner->startAgain(target);
}

void ActionEase::passRuns(Node* target, double runs) {
    if (_inner) _inner->passRuns(target, runs);
}

void ActionEase::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!_inner) return;
    // The ends are exact whatever the curve's rounding.
    _inner->update(t <= 0 ? 0 : t >= 1 ? 1 : ease(t));
}

ActionEase* ActionEase::clone() const { return copyWithInner(*this); }

ActionEase* ActionEase::reverse() const { return mirroredAs<ActionEase>(); }

// ---- The parameterised bases ----

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleasedIfInitialised(
        new EaseRateAction(), [&](EaseRateAction* ease) { return ease->initWithAction(action, rate); });
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

EaseRateAction* EaseRateAction::clone() const { return copyWithInner(*this); }

ActionEase* EaseRateAction::reverse() const { return mirroredAs<EaseRateAction>(); }

void EaseRateAction::passMirrored(ActionEase& mirror) const {
    auto& ease = static_cast<EaseRateAction&>(mirror);
    ease._rate = _rate;
    ease._mirrorsOther = !_mirrorsOther;
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action)) return false;
    _period = period;
    return true;
}

void EaseElastic::passMirrored(ActionEase& mirror) const {
    static_cast<EaseElastic&>(mirror)._period = _period;
}

// ---- The curves ----
// Each family's in curve, out curve and in-out curve, then their copies:
// the reverse of the in ease is the out ease and the other way round, and
// the in-out ease is its own mirror.

#define VENG_EASE_FAMILY_COPIES(In, Out, InOut)                   \
    In* In::clone() const { return copyWithInner(*this); }        \
    Out* Out::clone() const { return copyWithInner(*this); }      \
    InOut* InOut::clone() const { return copyWithInner(*this); }  \
    ActionEase* In::reverse() const { return mirroredAs<Out>(); } \
    ActionEase* Out::reverse() const { return mirroredAs<In>(); } \
    ActionEase* InOut::reverse() const { return mirroredAs<InOut>(); }

float EaseIn::ease(float t) const {
    return _mirrorsOther ? out(t, [this](float x) { return power(x, 1 / _rate); }) : power(t, _rate);
}
float EaseOut::ease(float t) const {
    return _mirrorsOther ? out(t, [this](float x) { return power(x, _rate); }) : power(t, 1 / _rate);
}
float EaseInOut::ease(float t) const {
    return inOut(t, [this](float x) { return power(x, _rate); });
}
VENG_EASE_FAMILY_COPIES(EaseIn, EaseOut, EaseInOut)

float EaseElasticIn::ease(float t) const { return elasticIn(t, _period); }
float EaseElasticOut::ease(float t) const { return elasticOut(t, _period); }
float EaseElasticInOut::ease(float t) const { return elasticInOut(t, _period); }
VENG_EASE_FAMILY_COPIES(EaseElasticIn, EaseElasticOut, EaseElasticInOut)

float EaseBounceIn::ease(float t) const { return bounceIn(t); }
float EaseBounceOut::ease(float t) const { return bounceOut(t); }
float EaseBounceInOut::ease(float t) const { return inOut(t, bounceIn); }
VENG_EASE_FAMILY_COPIES(EaseBounceIn, EaseBounceOut, EaseBounceInOut)

float EaseExponentialIn::ease(float t) const { return exponentialIn(t); }
float EaseExponentialOut::ease(float t) const { return out(t, exponentialIn); }
float EaseExponentialInOut::ease(float t) const { return inOut(t, exponentialIn); }
VENG_EASE_FAMILY_COPIES(EaseExponentialIn, EaseExponentialOut, EaseExponentialInOut)

float EaseSineIn::ease(float t) const { return sineIn(t); }
float EaseSineOut::ease(float t) const { return out(t, sineIn); }
float EaseSineInOut::ease(float t) const { return inOut(t, sineIn); }
VENG_EASE_FAMILY_COPIES(EaseSineIn, EaseSineOut, EaseSineInOut)

float EaseBackIn::ease(float t) const { return backIn(t, kBackOvershoot); }
float EaseBackOut::ease(float t) const {
    return out(t, [](float x) { return backIn(x, kBackOvershoot); });
}
float EaseBackInOut::ease(float t) const {
    // The in-out curve overshoots further on each half.
    return inOut(t, [](float x) { return backIn(x, kBackOvershoot * 1.525f); });
}
VENG_EASE_FAMILY_COPIES(EaseBackIn, EaseBackOut, EaseBackInOut)

float EaseQuadraticActionIn::ease(float t) const { return powerIn<2>(t); }
float EaseQuadraticActionOut::ease(float t) const { return out(t, powerIn<2>); }
float EaseQuadraticActionInOut::ease(float t) const { return inOut(t, powerIn<2>); }
VENG_EASE_FAMILY_COPIES(EaseQuadraticActionIn, EaseQuadraticActionOut, EaseQuadraticActionInOut)

float EaseCubicActionIn::ease(float t) const { return powerIn<3>(t); }
float EaseCubicActionOut::ease(float t) const { return out(t, powerIn<3>); }
float EaseCubicActionInOut::ease(float t) const { return inOut(t, powerIn<3>); }
VENG_EASE_FAMILY_COPIES(EaseCubicActionIn, EaseCubicActionOut, EaseCubicActionInOut)

float EaseQuarticActionIn::ease(float t) const { return powerIn<4>(t); }
float EaseQuarticActionOut::ease(float t) const { return out(t, powerIn<4>); }
float EaseQuarticActionInOut::ease(float t) const { return inOut(t, powerIn<4>); }
VENG_EASE_FAMILY_COPIES(EaseQuarticActionIn, EaseQuarticActionOut, EaseQuarticActionInOut)

float EaseQuinticActionIn::ease(float t) const { return powerIn<5>(t); }
float EaseQuinticActionOut::ease(float t) const { return out(t, powerIn<5>); }
float EaseQuinticActionInOut::ease(float t) const { return inOut(t, powerIn<5>); }
VENG_EASE_FAMILY_COPIES(EaseQuinticActionIn, EaseQuinticActionOut, EaseQuinticActionInOut)

float EaseCircleActionIn::ease(float t) const { return circleIn(t); }
float EaseCircleActionOut::ease(float t) const { return out(t, circleIn); }
float EaseCircleActionInOut::ease(float t) const { return inOut(t, circleIn); }
VENG_EASE_FAMILY_COPIES(EaseCircleActionIn, EaseCircleActionOut, EaseCircleActionInOut)

#undef VENG_EASE_FAMILY_COPIES

// ---- EaseBezierAction ----

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

float EaseBezierAction::ease(float t) const {
    const float u = 1 - t;
    return u * u * u * _p0 + 3 * t * u * u * _p1 + 3 * t * t * u * _p2 + t * t * t * _p3;
}

EaseBezierAction* EaseBezierAction::clone() const { return copyWithInner(*this); }

ActionEase* EaseBezierAction::reverse() const { return mirroredAs<EaseBezierAction>(); }

// 1 - f(1 - t) is the cubic over the same four weights of t taken in the
// other order, each value v becoming 1 - v, as the weights add up to 1.
void EaseBezierAction::passMirrored(ActionEase& mirror) const {
    static_cast<EaseBezierAction&>(mirror).setBezierParamer(1 - _p3, 1 - _p2, 1 - _p1, 1 - _p0);
}

}  // namespace veng
