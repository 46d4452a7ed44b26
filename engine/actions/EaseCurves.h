// The curves of the eases, once for every user: the ease actions pass their
// progress through them, and so do a timeline's keyframes that tween to the
// next one. Each maps a progress t strictly between 0 and 1 to the eased
// progress; at t = 0 and t = 1 a caller takes 0 and 1 as they stand, exact
// whatever a curve's rounding. In between a curve may lag, lead or
// overshoot.
//
// Each family has an in curve; its out curve is the in curve mirrored in
// time, 1 - in(1 - t), and its in-out curve the in curve over the first
// half and its mirror over the second.
#pragma once

#include <cmath>

namespace veng::easing {

constexpr float kElasticPeriod = 0.3f;

// The out curve mirroring an in curve.
template <class In>
float out(float t, In in) {
    return 1 - in(1 - t);
}

// The two halves of an in-out curve: the in curve over the first half, its
// mirror over the second.
template <class In>
float inOut(float t, In in) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in(2 - t * 2) / 2;
}

// The rate curves raise the progress to a power.
inline float power(float t, float exponent) { return std::pow(t, exponent); }

// The named curves, by family.
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadraticIn(float t);
float quadraticOut(float t);
float quadraticInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float quarticIn(float t);
float quarticOut(float t);
float quarticInOut(float t);
float quinticIn(float t);
float quinticOut(float t);
float quinticInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float circleIn(float t);
float circleOut(float t);
float circleInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// The elastic curves swing with a period (in units of t).
float elasticIn(float t, float period = kElasticPeriod);
float elasticOut(float t, float period = kElasticPeriod);
float elasticInOut(float t, float period = kElasticPeriod);
// A cubic Bezier over the progress, weighting the four values.
float bezier(float t, float p0, float p1, float p2, float p3);

}  // namespace veng::easing
