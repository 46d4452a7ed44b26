/*
 * Runs one inner action over the ease's duration and bends only its progress: update passes t
 * through the virtual ease(), while starts, restarts, stops and whole runs reach the inner action
 * unbent. initWithAction comes first, as without an inner action update does nothing. The concrete
 * classes differ in their ease(), which picks a curve from EaseCurves.h. Their copies and reverses
 * come from the templates copyWithInner and mirroredAs, and passMirrored hands a reverse the
 * parameters it needs.
 */
#include "engine/actions/EaseActions.h"

#include "engine/actions/EaseCurves.h"

namespace veng {

// ---- ActionEase ----

bool ActionEase::initWithAction(ActionInterval* action) {
    // Checked before anything is written, so a refused action leaves the old duration and inner
    // action in place.
    if (!action || !mayTakeParts("ActionEase::initWithAction", action)) return false;
    initWithDuration(action->getDuration());
    _inner = action;
    return true;
}

// Unlike initWithAction this leaves the duration alone: copyWithInner has already set the model's,
// which may differ from the inner action's. A null clone leaves the copy without an inner action.
void ActionEase::takeInner(ActionInterval* action) {
    // A copy is no deeper than the action copied: it is taken.
    if (action && mayTakeParts("ActionEase::clone", action)) _inner = action;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_inner) _inner->startWithTarget(target);
}

// The restart is passed on as a restart, not as a new start, so the inner action itself settles
// what it keeps from its first start.
void ActionEase::startAgain(Node* target) {
    ActionInterval::startAgain(target);
    if (_inner) _inner->startAgain(target);
}

void ActionEase::passRuns(Node* target, double runs) {
    if (_inner) _inner->passRuns(target, runs);
}

// The reverse of the order in startWithTarget: the inner action stops first, the ease's own base
// last.
void ActionEase::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

// ease() is asked only between the ends, and its result is not clamped, so an overshooting curve
// hands the inner action a progress below 0 or above 1.
void ActionEase::update(float t) {
    if (!_inner) return;
    // The ends are exact whatever the curve's rounding.
    _inner->update(t <= 0 ? 0 : t >= 1 ? 1 : ease(t));
}

// Each class needs its own override: copyWithInner makes an object of the static type of its
// argument, so an inherited clone would yield the base class with its straight progress.
ActionEase* ActionEase::clone() const { return copyWithInner(*this); }

ActionEase* ActionEase::reverse() const { return mirroredAs<ActionEase>(); }

// ---- The parameterised bases ----

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleasedIfInitialised(
        new EaseRateAction(), [&](EaseRateAction* ease) { return ease->initWithAction(action, rate); });
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    // The rate is stored only once the base has taken the action, so a failed init keeps the old
    // one.
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

// The copy constructor brings _mirrorsOther along with the rate, so a copy of a reversed ease
// stays on the mirrored curve.
EaseRateAction* EaseRateAction::clone() const { return copyWithInner(*this); }

ActionEase* EaseRateAction::reverse() const { return mirroredAs<EaseRateAction>(); }

// The cast holds because the reverses of the rate eases make rate eases. Toggling the flag makes a
// double reverse return to the first curve: an EaseIn of rate 3 gives an EaseOut following 1 - (1
// - t)^3, whose reverse is an EaseIn on t^3 again.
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
// Each family's in, out and in-out ease on its curve (EaseCurves.h), then
// their copies: the reverse of the in ease is the out ease and the other
// way round, and the in-out ease is its own mirror.

#define VENG_EASE_FAMILY_COPIES(In, Out, InOut)                   \
    In* In::clone() const { return copyWithInner(*this); }        \
    Out* Out::clone() const { return copyWithInner(*this); }      \
    InOut* InOut::clone() const { return copyWithInner(*this); }  \
    ActionEase* In::reverse() const { return mirroredAs<Out>(); } \
    ActionEase* Out::reverse() const { return mirroredAs<In>(); } \
    ActionEase* InOut::reverse() const { return mirroredAs<InOut>(); }

float EaseIn::ease(float t) const {
    return _mirrorsOther ? easing::out(t, [this](float x) { return easing::power(x, 1 / _rate); })
                         : easing::power(t, _rate);
}
// With rate 2 the own curve gives 0.866 at t = 0.75. As the reverse of an EaseIn it gives 1 -
// 0.25^2 = 0.9375, which is 1 minus what that ease had at 0.25.
float EaseOut::ease(float t) const {
    return _mirrorsOther ? easing::out(t, [this](float x) { return easing::power(x, _rate); })
                         : easing::power(t, 1 / _rate);
}
float EaseInOut::ease(float t) const {
    return easing::inOut(t, [this](float x) { return easing::power(x, _rate); });
}
// The third name must be the in-out class, since it becomes its own reverse; the first two are
// simply each other's.
VENG_EASE_FAMILY_COPIES(EaseIn, EaseOut, EaseInOut)

float EaseElasticIn::ease(float t) const { return easing::elasticIn(t, _period); }
float EaseElasticOut::ease(float t) const { return easing::elasticOut(t, _period); }
float EaseElasticInOut::ease(float t) const { return easing::elasticInOut(t, _period); }
VENG_EASE_FAMILY_COPIES(EaseElasticIn, EaseElasticOut, EaseElasticInOut)

float EaseBounceIn::ease(float t) const { return easing::bounceIn(t); }
float EaseBounceOut::ease(float t) const { return easing::bounceOut(t); }
float EaseBounceInOut::ease(float t) const { return easing::bounceInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseBounceIn, EaseBounceOut, EaseBounceInOut)

float EaseExponentialIn::ease(float t) const { return easing::exponentialIn(t); }
float EaseExponentialOut::ease(float t) const { return easing::exponentialOut(t); }
float EaseExponentialInOut::ease(float t) const { return easing::exponentialInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseExponentialIn, EaseExponentialOut, EaseExponentialInOut)

float EaseSineIn::ease(float t) const { return easing::sineIn(t); }
float EaseSineOut::ease(float t) const { return easing::sineOut(t); }
float EaseSineInOut::ease(float t) const { return easing::sineInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseSineIn, EaseSineOut, EaseSineInOut)

float EaseBackIn::ease(float t) const { return easing::backIn(t); }
// Runs past the end before settling: at t = 0.5 it gives about 1.088, so the inner action must
// cope with progress above 1.
float EaseBackOut::ease(float t) const { return easing::backOut(t); }
float EaseBackInOut::ease(float t) const { return easing::backInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseBackIn, EaseBackOut, EaseBackInOut)

float EaseQuadraticActionIn::ease(float t) const { return easing::quadraticIn(t); }
float EaseQuadraticActionOut::ease(float t) const { return easing::quadraticOut(t); }
float EaseQuadraticActionInOut::ease(float t) const { return easing::quadraticInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseQuadraticActionIn, EaseQuadraticActionOut, EaseQuadraticActionInOut)

float EaseCubicActionIn::ease(float t) const { return easing::cubicIn(t); }
float EaseCubicActionOut::ease(float t) const { return easing::cubicOut(t); }
float EaseCubicActionInOut::ease(float t) const { return easing::cubicInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseCubicActionIn, EaseCubicActionOut, EaseCubicActionInOut)

float EaseQuarticActionIn::ease(float t) const { return easing::quarticIn(t); }
float EaseQuarticActionOut::ease(float t) const { return easing::quarticOut(t); }
float EaseQuarticActionInOut::ease(float t) const { return easing::quarticInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseQuarticActionIn, EaseQuarticActionOut, EaseQuarticActionInOut)

float EaseQuinticActionIn::ease(float t) const { return easing::quinticIn(t); }
float EaseQuinticActionOut::ease(float t) const { return easing::quinticOut(t); }
float EaseQuinticActionInOut::ease(float t) const { return easing::quinticInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseQuinticActionIn, EaseQuinticActionOut, EaseQuinticActionInOut)

float EaseCircleActionIn::ease(float t) const { return easing::circleIn(t); }
float EaseCircleActionOut::ease(float t) const { return easing::circleOut(t); }
float EaseCircleActionInOut::ease(float t) const { return easing::circleInOut(t); }
VENG_EASE_FAMILY_COPIES(EaseCircleActionIn, EaseCircleActionOut, EaseCircleActionInOut)

#undef VENG_EASE_FAMILY_COPIES

// ---- EaseBezierAction ----

void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    // Call this after create, which takes no values. While all four are 0 the curve is 0
    // throughout, and the inner action stays at its start until update passes the exact 1 at the
    // end.
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

// p0 and p3 are where the curve itself begins and ends. With p0 = 0.2 the progress leaps from 0 to
// about 0.2 right after the start.
float EaseBezierAction::ease(float t) const { return easing::bezier(t, _p0, _p1, _p2, _p3); }

EaseBezierAction* EaseBezierAction::clone() const { return copyWithInner(*this); }

ActionEase* EaseBezierAction::reverse() const { return mirroredAs<EaseBezierAction>(); }

// 1 - f(1 - t) is the cubic over the same four weights of t taken in the
// other order, each value v becoming 1 - v, as the weights add up to 1.
void EaseBezierAction::passMirrored(ActionEase& mirror) const {
    // The values 0, 0.25, 0.5, 1 become 0, 0.5, 0.75, 1. At t = 0.5 the first set gives 0.40625
    // and the second 0.59375, which add up to 1 as a mirror needs.
    static_cast<EaseBezierAction&>(mirror).setBezierParamer(1 - _p3, 1 - _p2, 1 - _p1, 1 - _p0);
}

}  // namespace veng
