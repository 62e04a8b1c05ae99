// Keyframed curves: Hermite evaluation, held ends, computed tangents and the scene codec.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Curve.h"

using namespace engine;

namespace {

// Error lines carry the field path so that the key at fault can be read off.
class PathContext : public LoadContext {
public:
    std::string Describe(const std::string& problem) const override {
        return FieldPath() + ": " + problem;
    }
    GameObject* ResolveObject(const Json&) override { return nullptr; }
    const Material* FindMaterial(const std::string&) override { return nullptr; }
    const Sprite* FindSprite(const std::string&) override { return nullptr; }
    const Texture* FindTexture(const std::string&) override { return nullptr; }
    RenderTarget* FindRenderTarget(const std::string&) override { return nullptr; }
};

Curve Load(const char* text) {
    PathContext ctx;
    Curve c;
    FieldCodec<Curve>::Load(c, Json::parse(text), ctx);
    return c;
}

std::string LoadError(const char* text) {
    try {
        Load(text);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Curve, EvaluatesKeysExactlyAndHoldsTheEnds) {
    // Tangents far from the segment slopes: only the key values may come out at the keys.
    Curve c({{-1.f, 4.f, 0.f, -7.f}, {0.5f, -2.f, 9.f, 3.f}, {3.f, 6.f, -5.f, 0.f}});
    struct Case {
        float t;
        float expected;
    };
    for (Case k : std::vector<Case>{{-1.f, 4.f},
                                    {0.5f, -2.f},
                                    {3.f, 6.f},  // keys
                                    {-100.f, 4.f},
                                    {-1.0001f, 4.f},  // before the first
                                    {3.0001f, 6.f},
                                    {1e6f, 6.f}}) {  // after the last
        EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.expected) << "t = " << k.t;
    }
}

TEST(Curve, HermiteBetweenKeys) {
    struct Case {
        const char* what;
        Curve curve;
        float t;
        float expected;
    };
    const std::vector<Case> cases = {
        {"linear 0..1", Curve::Linear(0, 0, 1, 1), 0.25f, 0.25f},
        {"linear 0..1", Curve::Linear(0, 0, 1, 1), 0.8f, 0.8f},
        {"linear off the origin", Curve::Linear(2, 10, 4, 20), 3.5f, 17.5f},
        {"falling line", Curve::Linear(0, 1, 0.5f, 0), 0.125f, 0.75f},
        // Flat tangents give smoothstep: 3s^2 - 2s^3.
        {"flat tangents", Curve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 0.25f, 0.15625f},
        // Tangents are slopes per unit of time: over a segment of 2 they count twice.
        {"tangent scaled by segment length", Curve({{0, 0, 0, 1}, {2, 0, 0, 0}}), 1.f, 0.25f},
        {"in-tangent of the second key", Curve({{0, 0, 0, 0}, {1, 0, 4, 0}}), 0.5f, -0.5f},
        {"second segment", Curve({{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 3, 2, 0}}), 1.5f, 1.875f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-6f) << c.what;
}

TEST(Curve, EmptyAndConstant) {
    Curve empty;
    Curve constant = Curve::Constant(2.5f);
    for (float t : {-3.f, 0.f, 0.5f, 1.f, 7.f}) {
        EXPECT_EQ(empty.Evaluate(t), 0.f);
        EXPECT_EQ(constant.Evaluate(t), 2.5f);
    }
}

TEST(Curve, ComputedTangentsAreSmoothAndDoNotOvershoot) {
    // Evenly spaced points on a line stay on the line.
    Curve line = Curve::FromPoints({{0, 0}, {1, 2}, {2, 4}, {3, 6}});
    for (float t : {0.3f, 1.5f, 2.9f}) EXPECT_NEAR(line.Evaluate(t), 2.f * t, 1e-5f);

    // An ease to a plateau: the key at the top is flat, nothing rises above 1.
    Curve ease = Curve::FromPoints({{0, 0}, {0.5f, 1}, {1, 1}});
    EXPECT_EQ(ease.Keys()[1].inTangent, 0.f);
    EXPECT_EQ(ease.Keys()[1].outTangent, 0.f);
    // A steep step next to a gentle slope: the smooth tangent is limited, the curve stays
    // monotone and inside each segment's values.
    Curve steep = Curve::FromPoints({{0, 0}, {0.1f, 1}, {1, 1.1f}});
    // A lopsided peak stays the highest point.
    Curve peak = Curve::FromPoints({{0, 0}, {1, 1}, {1.5f, 0.9f}});
    float previous = steep.Evaluate(0.f);
    for (int i = 1; i <= 200; ++i) {
        float t = static_cast<float>(i) / 200.f;
        float e = ease.Evaluate(t);
        EXPECT_LE(e, 1.f) << t;
        EXPECT_GE(e, 0.f) << t;
        EXPECT_LE(peak.Evaluate(1.5f * t), 1.f) << 1.5f * t;
        float s = steep.Evaluate(t);
        EXPECT_GE(s, previous - 1e-6f) << t;
        EXPECT_LE(s, 1.1f + 1e-6f) << t;
        previous = s;
    }
    // Inner tangents follow the neighbours: the middle key of a rising curve is not flat.
    Curve rising = Curve::FromPoints({{0, 0}, {1, 1}, {3, 2}});
    EXPECT_NEAR(rising.Keys()[1].outTangent, 2.f / 3.f, 1e-6f);
}

TEST(Curve, ConstructionRejectsUnorderedKeys) {
    EXPECT_THROW(Curve({{0, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 2, 0, 0}}), std::invalid_argument);
    EXPECT_THROW(Curve::FromPoints({{0, 0}, {0, 1}}), std::invalid_argument);
    EXPECT_NO_THROW(Curve::FromPoints({{-1, 0}, {0, 1}}));
}

TEST(CurveCodec, LoadsEveryKeyForm) {
    struct Case {
        const char* json;
        float t;
        float expected;
    };
    const std::vector<Case> cases = {
        {"[[0, 0], [1, 1]]", 0.25f, 0.25f},                 // two points: a line
        {"[[0, 0], [1, 2], [2, 4]]", 1.5f, 3.f},            // smooth tangents on a line
        {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},  // explicit flat tangents
        {R"([{"t": 0, "v": 0, "in": 0, "out": 0}, {"t": 1, "v": 1, "in": 0, "out": 0}])", 0.25f,
         0.15625f},
        // A key without tangents gets computed ones: here the slope of its segment (1).
        {R"([{"t": 0, "v": 0}, {"t": 1, "v": 1}])", 0.25f, 0.25f},
        {R"([{"t": 0, "v": 0, "out": 0}, {"t": 1, "v": 1}])", 0.5f, 0.375f},
        {R"([[0, 3]])", 9.f, 3.f},
        {"[]", 0.5f, 0.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Load(c.json).Evaluate(c.t), c.expected, 1e-6f) << c.json;
}

TEST(CurveCodec, BadCurvesGiveOneErrorNamingTheKey) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"[[0, 0], [1, 1], [0.5, 2]]", "[2]: curve keys must be in increasing time order"},
        {"[[0, 0], [0, 1]]", "[1]: curve keys must be in increasing time order"},
        {"[[0, 0], [1, 1, 2]]", "[1]: expected a key [time, value] or [time, value, in, out]"},
        {R"([[0, 0], [1, "x"]])", "[1]: expected [time, value] of numbers"},
        {R"([{"t": 0}])", "[0].v: missing required value"},
        {R"([{"t": 0, "v": 1, "w": 2}])", "[0].w: unknown field"},
        {R"([{"t": 0, "v": true}])", "[0].v: expected a number, got a boolean"},
        {R"(["0, 1"])", "[0]: expected a curve key"},
        {R"({"t": 0, "v": 1})", ": expected an array of curve keys, got an object"},
        {"1", ": expected an array of curve keys, got an integer"},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.json);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " gave: " << error;
    }
}

}  // namespace
