/*
 * Computes eased values from a begin value, a change and a duration. Each curve caps its time
 * through GetTime, turns it into a progress fraction, shapes that, then scales by the change and
 * adds the begin value. The in-out curves mostly work on a progress w of 0 to 2 and switch formula
 * at w = 1, where both halves meet at half the change. Nothing is stored between calls, so a
 * caller passes the elapsed time anew each time.
 */
#include "camera/Tween.h"

#include <algorithm>
#include <cmath>

namespace ca {

namespace {
// Single-precision constants, as the curves have always used them.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Makes Back::easeIn dip below the begin value, and easeOut pass the end, by about 10% of the
// change.
constexpr float kBackDefault = 1.70158f;
// Each half of the in-out curve covers only half the change, so the overshoot is enlarged to keep
// the dip near 10% instead of about 5%.
constexpr float kBackInOutScale = 1.525f;

float Pow2(float x) {
    return std::pow(2.f, x);
}
}  // namespace

// Returns nDuration itself once time passes it, which lets the Expo and Elastic curves test for
// the end with an exact comparison. Negative times pass through unchanged.
float Tween::GetTime(float time, float nDuration) {
    return time > nDuration ? nDuration : time;
}

float Tween::Linear(float time, float nBegin, float nChange, float nDuration) {
    const float t = GetTime(time, nDuration);
    return t * nChange / nDuration + nBegin;
}

// ---------------------------------------------------------------- polynomial families

float Tween::Quad::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    return c * u * u + b;
}

float Tween::Quad::easeOut(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    // The parabola is flat at u = 1: u = 0.5 gives 0.75 of the change.
    return -c * u * (u - 2.f) + b;
}

float Tween::Quad::easeInOut(float time, float b, float c, float d) {
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return c / 2.f * w * w + b;
    // With w in 1 to 2 this is the first half turned around the midpoint: w = 1 gives c / 2, w =
    // 1.5 gives 0.875c and w = 2 gives c.
    return -c / 2.f * ((w - 1.f) * (w - 3.f) - 1.f) + b;
}

float Tween::Cubic::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    return c * u * u * u + b;
}

float Tween::Cubic::easeOut(float time, float b, float c, float d) {
    // v runs from -1 to 0, so the cube climbs from -1 to 0 and adding 1 gives the rise; halfway,
    // -0.125 + 1 = 0.875 of the change.
    const float v = GetTime(time, d) / d - 1.f;
    return c * (v * v * v + 1.f) + b;
}

float Tween::Cubic::easeInOut(float time, float b, float c, float d) {
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return c / 2.f * w * w * w + b;
    // x runs from -1 to 0 over the second half, which makes the bracket below go from 1 to 2 and
    // the result from c / 2 to c.
    const float x = w - 2.f;
    return c / 2.f * (x * x * x + 2.f) + b;
}

float Tween::Quart::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    return c * u * u * u * u + b;
}

float Tween::Quart::easeOut(float time, float b, float c, float d) {
    const float v = GetTime(time, d) / d - 1.f;
    // An even power loses the sign of v, so the term is negated here, unlike in the cubic and
    // quintic curves. Halfway this gives 1 - 0.0625 = 0.9375 of the change.
    return -c * (v * v * v * v - 1.f) + b;
}

float Tween::Quart::easeInOut(float time, float b, float c, float d) {
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return c / 2.f * w * w * w * w + b;
    const float x = w - 2.f;
    return -c / 2.f * (x * x * x * x - 2.f) + b;
}

float Tween::Quint::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    return c * u * u * u * u * u + b;
}

float Tween::Quint::easeOut(float time, float b, float c, float d) {
    const float v = GetTime(time, d) / d - 1.f;
    // The odd power keeps v's minus sign, so 1 is added without negation: halfway gives 0.96875 of
    // the change.
    return c * (v * v * v * v * v + 1.f) + b;
}

float Tween::Quint::easeInOut(float time, float b, float c, float d) {
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return c / 2.f * w * w * w * w * w + b;
    const float x = w - 2.f;
    return c / 2.f * (x * x * x * x * x + 2.f) + b;
}

// ---------------------------------------------------------------- trigonometric and others

float Tween::Sine::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    // The cosine falls from 1 to 0 over a quarter turn; at two thirds of the duration it is 0.5,
    // so half the change is done.
    return -c * std::cos(u * kHalfPi) + c + b;
}

float Tween::Sine::easeOut(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    return c * std::sin(u * kHalfPi) + b;
}

float Tween::Sine::easeInOut(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    // Half a cosine turn, smooth at both ends without a branch: a third of the duration gives a
    // quarter of the change.
    return -c / 2.f * (std::cos(kPi * t / d) - 1.f) + b;
}

float Tween::Expo::easeIn(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    // The power never reaches zero: at the start it would still be 2^-10, about 0.001 of the
    // change, so the begin value is returned directly.
    if (t == 0.f) return b;
    return c * Pow2(10.f * (t / d - 1.f)) + b;
}

float Tween::Expo::easeOut(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    // The same 2^-10 remainder would leave the curve just short of its end.
    if (t == d) return b + c;
    return c * (1.f - Pow2(-10.f * t / d)) + b;
}

float Tween::Expo::easeInOut(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    if (t == 0.f) return b;
    if (t == d) return b + c;
    const float w = t / (d * 0.5f);
    if (w < 1.f) return c / 2.f * Pow2(10.f * (w - 1.f)) + b;
    // At w = 1 the power is 1, so this half starts at c / 2, where the first one stops.
    return c / 2.f * (2.f - Pow2(-10.f * (w - 1.f))) + b;
}

float Tween::Circ::easeIn(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    // Follows a quarter circle: u = 0.6 gives 1 - 0.8 = 0.2 of the change.
    return -c * (std::sqrt(1.f - u * u) - 1.f) + b;
}

float Tween::Circ::easeOut(float time, float b, float c, float d) {
    const float v = GetTime(time, d) / d - 1.f;
    // Time must not be negative here: v would drop below -1 and the root of a negative number is
    // NaN.
    return c * std::sqrt(1.f - v * v) + b;
}

float Tween::Circ::easeInOut(float time, float b, float c, float d) {
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return -c / 2.f * (std::sqrt(1.f - w * w) - 1.f) + b;
    const float x = w - 2.f;
    return c / 2.f * (std::sqrt(1.f - x * x) + 1.f) + b;
}

// ---------------------------------------------------------------- elastic

namespace {
// Amplitude and phase shift shared by the three elastic curves: an amplitude below the
// change cannot reach it, so the change is used instead.
void ElasticShape(float c, float p, float& a, float& s) {
    // The shift s is chosen so that a * sin(2 * pi * s / p) equals c, which makes the oscillation
    // meet the begin or end value. Taking c with its sign keeps this true for a negative change.
    // In the other branch a is at least |c|, so asin stays in its domain: c = 10 and a = 20 give s
    // = p / 12.
    if (a == 0.f || a < std::fabs(c)) {
        a = c;
        s = p / 4.f;
    } else {
        s = p / kTwoPi * std::asin(c / a);
    }
}
}  // namespace

float Tween::Elastic::easeIn(float time, float b, float c, float d, float a, float p) {
    const float t = GetTime(time, d);
    if (t == 0.f) return b;
    const float u = t / d;
    if (u == 1.f) return b + c;
    if (p == 0.f) p = d * 0.3f;
    float s = 0.f;
    ElasticShape(c, p, a, s);
    const float x = u - 1.f;
    // The growing power swells the wave towards the end. With b = 0, c = d = 1 and the defaults,
    // time 0.5 gives about -0.016, so results can lie below the begin value.
    return b - a * Pow2(10.f * x) * std::sin((x * d - s) * kTwoPi / p);
}

float Tween::Elastic::easeOut(float time, float b, float c, float d, float a, float p) {
    const float t = GetTime(time, d);
    if (t == 0.f) return b;
    const float u = t / d;
    if (u == 1.f) return b + c;
    if (p == 0.f) p = d * 0.3f;
    float s = 0.f;
    ElasticShape(c, p, a, s);
    // The wave fades around the end value; with b = 0, c = d = 1 and the defaults, time 0.15 peaks
    // near 1.35.
    return a * Pow2(-10.f * u) * std::sin((u * d - s) * kTwoPi / p) + c + b;
}

float Tween::Elastic::easeInOut(float time, float b, float c, float d, float a, float p) {
    const float t = GetTime(time, d);
    if (t == 0.f) return b;
    const float w = t / (d * 0.5f);
    if (w == 2.f) return b + c;
    if (p == 0.f) p = d * 0.45000002f;
    float s = 0.f;
    ElasticShape(c, p, a, s);
    // x runs from -1 to 1, and at 0 both formulas below give b + c / 2.
    const float x = w - 1.f;
    if (w < 1.f) return b - 0.5f * a * Pow2(10.f * x) * std::sin((x * d - s) * kTwoPi / p);
    return 0.5f * a * Pow2(-10.f * x) * std::sin((x * d - s) * kTwoPi / p) + c + b;
}

// ---------------------------------------------------------------- back

float Tween::Back::easeIn(float time, float b, float c, float d, float s) {
    // Because 0 selects the default, a curve with no overshoot cannot be requested this way.
    if (s == 0.f) s = kBackDefault;
    const float u = GetTime(time, d) / d;
    return c * u * u * ((s + 1.f) * u - s) + b;
}

float Tween::Back::easeOut(float time, float b, float c, float d, float s) {
    if (s == 0.f) s = kBackDefault;
    const float v = GetTime(time, d) / d - 1.f;
    return c * (v * v * ((s + 1.f) * v + s) + 1.f) + b;
}

float Tween::Back::easeInOut(float time, float b, float c, float d, float s) {
    if (s == 0.f) s = kBackDefault;
    // Must follow the default substitution, so that the default is scaled too: 1.70158 becomes
    // about 2.595.
    s *= kBackInOutScale;
    const float w = GetTime(time, d) / (d * 0.5f);
    if (w < 1.f) return c / 2.f * (w * w * ((s + 1.f) * w - s)) + b;
    const float x = w - 2.f;
    return c / 2.f * (x * x * ((s + 1.f) * x + s) + 2.f) + b;
}

// ---------------------------------------------------------------- bounce

float Tween::Bounce::easeOut(float time, float b, float c, float d) {
    const float u = GetTime(time, d) / d;
    float f = 0.f;
    // Four parabolas of equal steepness, joined where each reaches 1. The later three have their
    // low points at 0.75, 0.9375 and 0.984375, so each rebound is shallower; u = 0.5 falls in the
    // second and gives about 0.766.
    if (u < 0.36363637f) {
        f = 7.5625f * u * u;
    } else if (u < 0.72727275f) {
        const float x = u - 0.54545456f;
        f = 7.5625f * x * x + 0.75f;
    } else if (u < 0.90909094f) {
        const float x = u - 0.8181818f;
        f = 7.5625f * x * x + 0.9375f;
    } else {
        const float x = u - 0.95454544f;
        f = 7.5625f * x * x + 0.984375f;
    }
    return c * f + b;
}

float Tween::Bounce::easeIn(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    // Plays easeOut backwards in time and upside down. The inner call begins at 0 so that b is
    // added just once.
    return c - easeOut(d - t, 0.f, c, d) + b;
}

float Tween::Bounce::easeInOut(float time, float b, float c, float d) {
    const float t = GetTime(time, d);
    // The first half is the mirrored curve at double speed and half height; the second half is
    // easeOut starting from c / 2.
    if (t < d * 0.5f) return (c - easeOut(d - std::min(2.f * t, d), 0.f, c, d)) * 0.5f + b;
    return easeOut(2.f * t - d, 0.f, c, d) * 0.5f + c * 0.5f + b;
}

}  // namespace ca
