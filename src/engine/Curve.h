#pragma once
// Keyframed curves: a function of one float, cubic Hermite between keys.
//
// Outside its keys a curve holds its end values: before the first key it gives the first
// key's value, after the last key the last key's value (tweens evaluate it past 1 while
// their shaped progress has not yet reached the end). An empty curve gives 0.
//
// Scene files write a curve as an array of keys, in increasing time order:
//   [[0, 0], [0.5, 1], [1, 1]]                        time and value; tangents computed
//   [[0, 0, 0, 2], [1, 1, 0, 0]]                      time, value, in-tangent, out-tangent
//   [{"t": 0, "v": 0, "in": 0, "out": 1}, {"t": 1, "v": 1}]   a missing tangent is computed
// Computed tangents are smooth and never overshoot: an inner key takes the slope through its
// two neighbours, flattened to 0 at a peak, a dip or a plateau and limited so that its
// segments stay monotone; an end key takes the slope of its one segment, so a curve of two
// keys is a straight line.

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/Fields.h"

namespace engine {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;   // slope arriving at the key
    float outTangent = 0.f;  // slope leaving the key
};

class Curve {
public:
    Curve() = default;
    // Keys in strictly increasing time order; throws std::invalid_argument otherwise.
    explicit Curve(std::vector<Keyframe> keys);

    // Points (time, value) with computed smooth tangents (see above).
    static Curve FromPoints(std::initializer_list<std::pair<float, float>> points);
    static Curve FromPoints(const std::vector<std::pair<float, float>>& points);
    // A straight line from (t0, v0) to (t1, v1), held flat outside.
    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve Constant(float value);

    float Evaluate(float t) const;

    const std::vector<Keyframe>& Keys() const { return m_keys; }
    bool Empty() const { return m_keys.empty(); }
    // Time of the first / last key; 0 for an empty curve.
    float StartTime() const { return m_keys.empty() ? 0.f : m_keys.front().time; }
    float EndTime() const { return m_keys.empty() ? 0.f : m_keys.back().time; }

    // The computed tangent of key i of these keys (used for keys given without one).
    static float AutoTangent(const std::vector<Keyframe>& keys, size_t i);

private:
    std::vector<Keyframe> m_keys;
};

template <>
struct FieldCodec<Curve> {
    static void Load(Curve& out, const Json& v, LoadContext& ctx);
    static void Copy(Curve& d, const Curve& s, CloneContext&) { d = s; }
};

}  // namespace engine
