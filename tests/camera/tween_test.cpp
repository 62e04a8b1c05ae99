// Easing curves: values at the ends and past them, the shape arguments' defaults, and points
// inside each curve worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "camera/Tween.h"

namespace {

using ca::Tween;
using Ease = std::function<float(float, float, float, float)>;

// Pairs a curve with the label that SCOPED_TRACE prints, since a std::function cannot tell which
// curve it holds.
struct Named {
    const char* name;
    Ease fn;
};

// Elastic and Back take extra shape arguments with defaults. A function pointer does not carry
// defaults, so these curves go through lambdas that make the four-argument call. A new curve has
// to be added here to get the end checks.
std::vector<Named> AllCurves() {
    return {
        {"Linear", Tween::Linear},
        {"Quad.easeIn", Tween::Quad::easeIn},
        {"Quad.easeOut", Tween::Quad::easeOut},
        {"Quad.easeInOut", Tween::Quad::easeInOut},
        {"Cubic.easeIn", Tween::Cubic::easeIn},
        {"Cubic.easeOut", Tween::Cubic::easeOut},
        {"Cubic.easeInOut", Tween::Cubic::easeInOut},
        {"Quart.easeIn", Tween::Quart::easeIn},
        {"Quart.easeOut", Tween::Quart::easeOut},
        {"Quart.easeInOut", Tween::Quart::easeInOut},
        {"Quint.easeIn", Tween::Quint::easeIn},
        {"Quint.easeOut", Tween::Quint::easeOut},
        {"Quint.easeInOut", Tween::Quint::easeInOut},
        {"Sine.easeIn", Tween::Sine::easeIn},
        {"Sine.easeOut", Tween::Sine::easeOut},
        {"Sine.easeInOut", Tween::Sine::easeInOut},
        {"Expo.easeIn", Tween::Expo::easeIn},
        {"Expo.easeOut", Tween::Expo::easeOut},
        {"Expo.easeInOut", Tween::Expo::easeInOut},
        {"Circ.easeIn", Tween::Circ::easeIn},
        {"Circ.easeOut", Tween::Circ::easeOut},
        {"Circ.easeInOut", Tween::Circ::easeInOut},
        {"Elastic.easeIn",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeIn(t, b, c, d); }},
        {"Elastic.easeOut",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeOut(t, b, c, d); }},
        {"Elastic.easeInOut",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeInOut(t, b, c, d); }},
        {"Back.easeIn",
         [](float t, float b, float c, float d) { return Tween::Back::easeIn(t, b, c, d); }},
        {"Back.easeOut",
         [](float t, float b, float c, float d) { return Tween::Back::easeOut(t, b, c, d); }},
        {"Back.easeInOut",
         [](float t, float b, float c, float d) { return Tween::Back::easeInOut(t, b, c, d); }},
        {"Bounce.easeIn", Tween::Bounce::easeIn},
        {"Bounce.easeOut", Tween::Bounce::easeOut},
        {"Bounce.easeInOut", Tween::Bounce::easeInOut},
    };
}

TEST(Tween, EveryCurveRunsFromBeginToBeginPlusChangeAndHoldsThePastEnd) {
    // A begin other than 0, and a change and duration other than 1, expose a curve that drops or
    // mixes up an argument. Each must run from 2 to 5.
    const float b = 2.f, c = 3.f, d = 1.5f;
    for (const Named& n : AllCurves()) {
        SCOPED_TRACE(n.name);
        EXPECT_NEAR(n.fn(0.f, b, c, d), b, 1e-5f);
        // The end itself may be off by rounding, but it is kept so that later times can be
        // compared with it exactly.
        const float end = n.fn(d, b, c, d);
        EXPECT_NEAR(end, b + c, 1e-5f);
        // The time is clamped to the duration: later times give the very same value.
        EXPECT_EQ(n.fn(d * 1.2f, b, c, d), end);
        EXPECT_EQ(n.fn(d * 40.f, b, c, d), end);
    }
}

// GetTime is the smaller of time and duration. For negative times, Quad.easeIn squares the sign
// away, 3 * 1 + 2 = 5, while Linear runs backwards below its start, 4 * -0.5 + 2 = 0.
TEST(Tween, GetTimeClampsOnlyFromAbove) {
    EXPECT_EQ(Tween::GetTime(2.f, 1.5f), 1.5f);
    EXPECT_EQ(Tween::GetTime(1.f, 1.5f), 1.f);
    EXPECT_EQ(Tween::GetTime(-3.f, 1.5f), -3.f);
    // No lower clamp: a negative time enters the formula.
    EXPECT_EQ(Tween::Quad::easeIn(-1.f, 2.f, 3.f, 1.f), 5.f);
    EXPECT_EQ(Tween::Linear(-0.5f, 2.f, 4.f, 1.f), 0.f);
}

// One sample of a curve. The expected value is a double, so the reference carries no float
// rounding of its own.
struct Point {
    const char* name;
    Ease fn;
    float time, b, c, d;
    double expected;
};

TEST(Tween, PointsInsideTheCurves) {
    // Most rows use b = 0, c = 1, d = 1, so the value is the bare curve. The Bounce rows build on
    // each other: easeOut(0.5) = 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625, easeIn(0.5) is 1
    // minus that, and easeInOut(0.25) is half of easeIn(0.5). The Circ times give round roots: at
    // 0.6, 1 - sqrt(1 - 0.36) = 0.2.
    const std::vector<Point> points = {
        {"Linear", Tween::Linear, 0.25f, 2.f, 4.f, 1.f, 3.0},
        {"Quad.easeIn", Tween::Quad::easeIn, 0.5f, 0.f, 1.f, 1.f, 0.25},
        {"Quad.easeOut", Tween::Quad::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.75},
        {"Quad.easeInOut first half", Tween::Quad::easeInOut, 0.25f, 0.f, 1.f, 1.f, 0.125},
        {"Quad.easeInOut second half", Tween::Quad::easeInOut, 0.75f, 0.f, 1.f, 1.f, 0.875},
        {"Cubic.easeIn", Tween::Cubic::easeIn, 1.f, 0.f, 8.f, 2.f, 1.0},
        {"Cubic.easeOut", Tween::Cubic::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.875},
        {"Cubic.easeInOut", Tween::Cubic::easeInOut, 0.75f, 0.f, 1.f, 1.f, 0.9375},
        {"Quart.easeIn", Tween::Quart::easeIn, 0.5f, 1.f, 16.f, 1.f, 2.0},
        {"Quart.easeOut", Tween::Quart::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.9375},
        {"Quart.easeInOut", Tween::Quart::easeInOut, 0.25f, 0.f, 1.f, 1.f, 0.03125},
        {"Quint.easeIn", Tween::Quint::easeIn, 0.5f, 0.f, 1.f, 1.f, 0.03125},
        {"Quint.easeOut", Tween::Quint::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.96875},
        {"Quint.easeInOut", Tween::Quint::easeInOut, 0.75f, 0.f, 1.f, 1.f, 0.984375},
        {"Sine.easeIn", Tween::Sine::easeIn, 0.5f, 0.f, 1.f, 1.f,
         1.0 - std::cos(std::numbers::pi / 4)},
        {"Sine.easeOut", Tween::Sine::easeOut, 0.5f, 0.f, 1.f, 1.f, std::sin(std::numbers::pi / 4)},
        {"Sine.easeInOut at half", Tween::Sine::easeInOut, 1.f, 2.f, 3.f, 2.f, 3.5},
        {"Expo.easeIn", Tween::Expo::easeIn, 0.5f, 0.f, 1.f, 1.f, 0.03125},
        {"Expo.easeOut", Tween::Expo::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.96875},
        {"Expo.easeInOut", Tween::Expo::easeInOut, 0.25f, 0.f, 1.f, 1.f, 0.015625},
        {"Circ.easeIn", Tween::Circ::easeIn, 0.6f, 0.f, 1.f, 1.f, 0.2},
        {"Circ.easeOut", Tween::Circ::easeOut, 0.4f, 0.f, 1.f, 1.f, 0.8},
        {"Circ.easeInOut", Tween::Circ::easeInOut, 0.3f, 0.f, 1.f, 1.f, 0.1},
        {"Bounce.easeOut", Tween::Bounce::easeOut, 0.5f, 0.f, 1.f, 1.f, 0.765625},
        {"Bounce.easeOut first arc", Tween::Bounce::easeOut, 0.2f, 0.f, 1.f, 1.f, 7.5625 * 0.04},
        {"Bounce.easeOut last arc", Tween::Bounce::easeOut, 0.95f, 0.f, 1.f, 1.f,
         7.5625 * (0.95 - 2.625 / 2.75) * (0.95 - 2.625 / 2.75) + 0.984375},
        {"Bounce.easeIn", Tween::Bounce::easeIn, 0.5f, 0.f, 1.f, 1.f, 0.234375},
        {"Bounce.easeInOut first half", Tween::Bounce::easeInOut, 0.25f, 0.f, 1.f, 1.f, 0.1171875},
        {"Bounce.easeInOut second half", Tween::Bounce::easeInOut, 0.75f, 0.f, 1.f, 1.f, 0.8828125},
        {"Back.easeOut",
         [](float t, float b, float c, float d) { return Tween::Back::easeOut(t, b, c, d); }, 0.5f,
         0.f, 1.f, 1.f, 0.25 * (2.70158 * -0.5 + 1.70158) + 1.0},
        {"Back.easeInOut",
         [](float t, float b, float c, float d) { return Tween::Back::easeInOut(t, b, c, d); },
         0.25f, 0.f, 1.f, 1.f, 0.5 * 0.25 * ((1.70158 * 1.525 + 1) * 0.5 - 1.70158 * 1.525)},
        // p = 0.3, a = c, s = p / 4: sin((0.5 - 0.075) * 2 pi / 0.3) = sin(150 degrees).
        {"Elastic.easeOut",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeOut(t, b, c, d); },
         0.5f, 0.f, 1.f, 1.f, 1.0 + 0.03125 * 0.5},
        {"Elastic.easeIn",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeIn(t, b, c, d); },
         0.5f, 0.f, 1.f, 1.f, -0.03125 * std::sin((-0.5 - 0.075) * 2 * std::numbers::pi / 0.3)},
        // p = 0.45, s = p / 4, x = w - 1 = 0: 0.5 sin(-s 2 pi / p) + 1 = 1 - 0.5.
        {"Elastic.easeInOut",
         [](float t, float b, float c, float d) { return Tween::Elastic::easeInOut(t, b, c, d); },
         0.5f, 0.f, 1.f, 1.f, 0.5},
    };
    // The curves compute in float, so the tolerance leaves room for a few roundings; floats just
    // above 1 are about 1.2e-7 apart.
    for (const Point& p : points) {
        EXPECT_NEAR(p.fn(p.time, p.b, p.c, p.d), p.expected, 2e-6) << p.name;
    }
}

// The general end test allows 1e-5; here the ends must match bit for bit, so EXPECT_EQ is
// deliberate. Begin 2 plus change 3 gives 5.
TEST(Tween, ExactEndsWhereTheCurvesTestForThem) {
    // Expo and Elastic return the end values outright instead of computing them.
    EXPECT_EQ(Tween::Expo::easeIn(0.f, 2.f, 3.f, 1.5f), 2.f);
    EXPECT_EQ(Tween::Expo::easeOut(1.5f, 2.f, 3.f, 1.5f), 5.f);
    EXPECT_EQ(Tween::Expo::easeInOut(0.f, 2.f, 3.f, 1.5f), 2.f);
    EXPECT_EQ(Tween::Expo::easeInOut(1.5f, 2.f, 3.f, 1.5f), 5.f);
    EXPECT_EQ(Tween::Elastic::easeOut(0.f, 2.f, 3.f, 1.5f, 0.f, 0.f), 2.f);
    EXPECT_EQ(Tween::Elastic::easeOut(1.5f, 2.f, 3.f, 1.5f, 0.f, 0.f), 5.f);
    // Time 9 is first clamped to the duration of 1.5 and only then compared with it, so a late
    // call also gets the exact end value.
    EXPECT_EQ(Tween::Elastic::easeOut(9.f, 2.f, 3.f, 1.5f, 0.f, 0.f), 5.f);
    EXPECT_EQ(Tween::Elastic::easeIn(1.5f, 2.f, 3.f, 1.5f), 5.f);
    EXPECT_EQ(Tween::Elastic::easeInOut(1.5f, 2.f, 3.f, 1.5f), 5.f);
    // The camera's rotation follower relies on this one ending exactly.
    EXPECT_EQ(Tween::Quad::easeOut(1.2f, 2.f, 3.f, 1.f), 5.f);
    // 0.3 has no exact float form, but dividing it by itself still gives exactly 1, so the curve
    // ends on 1 without a special case.
    EXPECT_EQ(Tween::Quad::easeOut(0.3f, 0.f, 1.f, 0.3f), 1.f);
}

TEST(Tween, BackOvershootDefaultsAndDips) {
    // An overshoot of 0 stands for 1.70158, so 0 cannot be used to switch the overshoot off. Both
    // calls must follow the same arithmetic to pass an exact comparison.
    for (float t : {0.1f, 0.4f, 0.7f}) {
        EXPECT_EQ(Tween::Back::easeIn(t, 0.f, 1.f, 1.f, 0.f),
                  Tween::Back::easeIn(t, 0.f, 1.f, 1.f, 1.70158f));
        EXPECT_EQ(Tween::Back::easeOut(t, 0.f, 1.f, 1.f, 0.f),
                  Tween::Back::easeOut(t, 0.f, 1.f, 1.f, 1.70158f));
        EXPECT_EQ(Tween::Back::easeInOut(t, 0.f, 1.f, 1.f, 0.f),
                  Tween::Back::easeInOut(t, 0.f, 1.f, 1.f, 1.70158f));
    }
    float low = 1.f;
    // Samples the curve in steps of 0.001. With the default overshoot the lowest point lies near t
    // = 0.42, at about -0.1. At t = 0.4 an overshoot of 3 gives 0.064 * 4 - 0.16 * 3 = -0.224,
    // against about -0.099 for the default.
    for (int i = 0; i <= 1000; ++i)
        low = std::min(low, Tween::Back::easeIn(static_cast<float>(i) / 1000.f, 0.f, 1.f, 1.f));
    EXPECT_NEAR(low, -0.09996f, 2e-4f) << "dips about a tenth below the start";
    // A larger overshoot dips further.
    EXPECT_LT(Tween::Back::easeIn(0.4f, 0.f, 1.f, 1.f, 3.f),
              Tween::Back::easeIn(0.4f, 0.f, 1.f, 1.f));
}

TEST(Tween, ElasticShapeArguments) {
    for (float t : {0.2f, 0.55f, 0.9f}) {
        SCOPED_TRACE(t);
        // An amplitude below |change| is ignored in favour of the change.
        EXPECT_EQ(Tween::Elastic::easeIn(t, 1.f, 4.f, 1.f, 2.f, 0.f),
                  Tween::Elastic::easeIn(t, 1.f, 4.f, 1.f, 0.f, 0.f));
        // The negative change shows that the amplitude is compared with |change|. Against the
        // signed value, 2 would not be below -4 and would be kept.
        EXPECT_EQ(Tween::Elastic::easeOut(t, 1.f, -4.f, 1.f, 2.f, 0.f),
                  Tween::Elastic::easeOut(t, 1.f, -4.f, 1.f, 0.f, 0.f));
        // Period 0 stands for 0.3 d (in and out) and 0.45 d (in-out).
        EXPECT_EQ(Tween::Elastic::easeOut(t, 0.f, 1.f, 2.f, 0.f, 0.f),
                  Tween::Elastic::easeOut(t, 0.f, 1.f, 2.f, 0.f, 0.6f));
        // With a duration of 2, the default period is 0.3 * 2 = 0.6. The duration differs from 1
        // so that a period which ignored it would show up.
        EXPECT_EQ(Tween::Elastic::easeIn(t, 0.f, 1.f, 2.f, 0.f, 0.f),
                  Tween::Elastic::easeIn(t, 0.f, 1.f, 2.f, 0.f, 0.6f));
        // 0.45000002f is the float just above 0.45f, and it is what 0.3f * 1.5f rounds to. The
        // comparison is exact, so writing 0.45f here could make it fail.
        EXPECT_EQ(Tween::Elastic::easeInOut(t, 0.f, 1.f, 2.f, 0.f, 0.f),
                  Tween::Elastic::easeInOut(t, 0.f, 1.f, 2.f, 0.f, 2.f * 0.45000002f));
    }
    // A larger amplitude shifts the phase: s = p / (2 pi) asin(c / a).
    const double p = 0.3, s = p / (2 * std::numbers::pi) * std::asin(0.5);
    // With c = 1 and a = 2, s = 0.3 / (2 pi) * asin(0.5) = 0.025. The angle is then 0.475 / 0.3 of
    // a turn, or 570 degrees, whose sine is -0.5, so the result is 2 * 0.03125 * -0.5 + 1 =
    // 0.96875. The default amplitude gives 1.015625 at the same time, so the two are easy to tell
    // apart.
    const double expected =
        2.0 * std::pow(2.0, -5.0) * std::sin((0.5 - s) * 2 * std::numbers::pi / p) + 1.0;
    EXPECT_NEAR(Tween::Elastic::easeOut(0.5f, 0.f, 1.f, 1.f, 2.f, 0.f), expected, 2e-6);
}

}  // namespace
