/*
 * Computes the easing curves as stateless functions of the progress t. Most families define an in
 * curve and derive the others through out() and inOut(); bounce starts from its out curve, and
 * elastic writes out all three. Some curves miss 0 or 1 slightly at the ends, which
 * ActionEase::update makes exact.
 */
#include "engine/actions/EaseCurves.h"

namespace veng::easing {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;

template <int Exponent>
float powerIn(float t) {
    return std::pow(t, static_cast<float>(Exponent));
}

// Ends at 1 for any overshoot, as (overshoot + 1) - overshoot is 1. With 1.70158 it is negative
// until t is about 0.63.
float backInBy(float t, float overshoot) { return t * t * ((overshoot + 1) * t - overshoot); }

// The swing of the elastic curves: a sine of the period whose amplitude
// changes by 2^growth over one unit of t.
float elasticSwing(float t, float period, float growth = 10) {
    // The quarter period shift puts the sine at -1 when t is 0, so elasticIn reaches 1 and
    // elasticOut starts at 0. The period must not be 0.
    return std::pow(2.0f, growth * t) * std::sin((t - period / 4) * 2 * kPi / period);
}

}  // namespace

float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return out(t, sineIn); }
float sineInOut(float t) { return inOut(t, sineIn); }

float quadraticIn(float t) { return powerIn<2>(t); }
float quadraticOut(float t) { return out(t, powerIn<2>); }
float quadraticInOut(float t) { return inOut(t, powerIn<2>); }

float cubicIn(float t) { return powerIn<3>(t); }
float cubicOut(float t) { return out(t, powerIn<3>); }
float cubicInOut(float t) { return inOut(t, powerIn<3>); }

float quarticIn(float t) { return powerIn<4>(t); }
float quarticOut(float t) { return out(t, powerIn<4>); }
float quarticInOut(float t) { return inOut(t, powerIn<4>); }

float quinticIn(float t) { return powerIn<5>(t); }
float quinticOut(float t) { return out(t, powerIn<5>); }
float quinticInOut(float t) { return inOut(t, powerIn<5>); }

// Gives 2^-10, about 0.001, at t = 0.
float exponentialIn(float t) { return std::pow(2.0f, 10 * (t - 1)); }
float exponentialOut(float t) { return out(t, exponentialIn); }
float exponentialInOut(float t) { return inOut(t, exponentialIn); }

// Needs t within -1 to 1, or the root is of a negative number.
float circleIn(float t) { return 1 - std::sqrt(1 - t * t); }
float circleOut(float t) { return out(t, circleIn); }
float circleInOut(float t) { return inOut(t, circleIn); }

float backIn(float t) { return backInBy(t, kBackOvershoot); }
float backOut(float t) { return out(t, backIn); }
// The in-out curve overshoots further on each half.
float backInOut(float t) {
    return inOut(t, [](float x) { return backInBy(x, kBackOvershoot * 1.525f); });
}

// Four parabolas that meet at 1. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1 / 2.75;
// the second dips to 0.75 and is back at 0.25 + 0.75 = 1 at 2 / 2.75.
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
float bounceInOut(float t) { return inOut(t, bounceIn); }

float elasticIn(float t, float period) { return -elasticSwing(t - 1, period); }
float elasticOut(float t, float period) { return elasticSwing(t, period, -10) + 1; }
float elasticInOut(float t, float period) {
    // Moves t to -1..1; both halves give 0.5 where they meet at 0.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * elasticSwing(t, period);
    return elasticSwing(t, period, -10) / 2 + 1;
}

float bezier(float t, float p0, float p1, float p2, float p3) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

}  // namespace veng::easing
