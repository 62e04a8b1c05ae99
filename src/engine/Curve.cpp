/*
 * Checks, loads and evaluates keyframed curves. Tangents and evaluation divide by the time between
 * neighbouring keys, so strictly increasing times are established first: by the constructor for
 * keys built in code, and key by key in the codec for keys read from JSON. Tangents the input
 * leaves out are then filled in by ComputeTangents, which asks AutoTangent for each slope.
 * Evaluate relies on the checked order to search for the segment around a time and blend its two
 * keys.
 */
#include "engine/Curve.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string Num(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// Index of the first key whose time is not in increasing order, or 0 when all are.
size_t FirstUnordered(const std::vector<Keyframe>& keys) {
    // Key 0 has no predecessor and can't be out of order, which frees 0 to mean "all fine". The
    // negated comparison also rejects equal times and NaN.
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i].time > keys[i - 1].time)) return i;
    return 0;
}

// Needs i >= 1, because it reads the key before i.
std::string OrderProblem(const std::vector<Keyframe>& keys, size_t i) {
    return "curve keys must be in increasing time order: key " + std::to_string(i) + " at " +
           Num(keys[i].time) + " does not come after " + Num(keys[i - 1].time);
}

void ComputeTangents(std::vector<Keyframe>& keys, const std::vector<bool>& missingIn,
                     const std::vector<bool>& missingOut) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!missingIn[i] && !missingOut[i]) continue;
        // One slope serves both sides, so a key with neither tangent given is smooth. Writing in
        // place is fine: AutoTangent reads times and values, not tangents.
        float t = Curve::AutoTangent(keys, i);
        if (missingIn[i]) keys[i].inTangent = t;
        if (missingOut[i]) keys[i].outTangent = t;
    }
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
    // Infinite times could pass the order check below, so finiteness is tested separately and
    // first.
    for (const Keyframe& k : m_keys) {
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
            !std::isfinite(k.outTangent))
            throw std::invalid_argument("curve key with a value that is not a finite number");
    }
    if (size_t bad = FirstUnordered(m_keys)) throw std::invalid_argument(OrderProblem(m_keys, bad));
}

// Expects strictly increasing times, as equal neighbours would divide by zero. A lone key or an
// index past the end gives a flat tangent.
float Curve::AutoTangent(const std::vector<Keyframe>& keys, size_t i) {
    const size_t n = keys.size();
    if (n < 2 || i >= n) return 0.f;
    auto slope = [&](size_t a) {  // slope of the segment from key a to key a + 1
        return (keys[a + 1].value - keys[a].value) / (keys[a + 1].time - keys[a].time);
    };
    if (i == 0) return slope(0);
    if (i == n - 1) return slope(n - 2);
    float before = slope(i - 1);
    float after = slope(i);
    if (before * after <= 0.f) return 0.f;  // a peak, a dip or a plateau stays flat
    // For keys (0,0), (1,1), (2,10) the slopes are 1 and 9, the slope through the neighbours is 5,
    // and the limit of 3 * 1 cuts the tangent to 3.
    float m = (keys[i + 1].value - keys[i - 1].value) / (keys[i + 1].time - keys[i - 1].time);
    // A tangent up to three times the segment slopes keeps both segments monotone.
    float limit = 3.f * std::min(std::fabs(before), std::fabs(after));
    return std::copysign(std::min(std::fabs(m), limit), m);
}

Curve Curve::FromPoints(std::initializer_list<std::pair<float, float>> points) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // function again.
    return FromPoints(std::vector<std::pair<float, float>>(points));
}

Curve Curve::FromPoints(const std::vector<std::pair<float, float>>& points) {
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (auto [t, v] : points) keys.push_back({t, v, 0.f, 0.f});
    // Check the order before the tangents divide by time differences.
    Curve checked(keys);
    // Points carry no tangents, so both sides of each key are marked missing and the zeros pushed
    // above are replaced.
    std::vector<bool> all(keys.size(), true);
    ComputeTangents(checked.m_keys, all, all);
    return checked;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Throws std::invalid_argument through the constructor when t1 is not after t0.
    return FromPoints({{t0, v0}, {t1, v1}});
}

Curve Curve::Constant(float value) {
    // One key is enough: Evaluate returns its value on either side of it.
    return Curve({Keyframe{0.f, value, 0.f, 0.f}});
}

float Curve::Evaluate(float t) const {
    if (m_keys.empty()) return 0.f;
    const Keyframe& first = m_keys.front();
    const Keyframe& last = m_keys.back();
    // Together with the next test this leaves t strictly between two keys, so the search below
    // can't return begin or end.
    if (!(t > first.time)) return first.value;  // also NaN
    if (t >= last.time) return last.value;
    // First key after t; it exists and is not the first key.
    auto it = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    float s = (t - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // Cubic Hermite weights. Tangents are slopes per unit of time while s runs from 0 to 1, hence
    // the factor dt. With keys (0,0) leaving at 2 and (1,1) arriving at 0, t = 0.5 gives 0.125 * 2
    // + 0.5 * 1 = 0.75.
    float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    float h10 = s3 - 2.f * s2 + s;
    float h01 = -2.f * s3 + 3.f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

// Builds into local vectors and assigns out at the end, so a failed load leaves the old curve in
// place. An empty array gives an empty curve.
void FieldCodec<Curve>::Load(Curve& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) detail::WrongType(ctx, "an array of curve keys", v);
    std::vector<Keyframe> keys(v.size());
    std::vector<bool> missingIn(v.size(), true);
    std::vector<bool> missingOut(v.size(), true);
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        Keyframe& k = keys[i];
        ctx.Push("[" + std::to_string(i) + "]");
        if (e.is_array()) {
            if (e.size() != 2 && e.size() != 4)
                ctx.Fail("expected a key [time, value] or [time, value, in, out]");
            float f[4] = {};
            detail::ReadFloats(e, ctx, f, static_cast<int>(e.size()),
                               e.size() == 2 ? "[time, value]" : "[time, value, in, out]");
            k = {f[0], f[1], f[2], f[3]};
            // The two-number form leaves f[2] and f[3] at 0; marking both sides missing gets those
            // zeros replaced.
            missingIn[i] = missingOut[i] = e.size() == 2;
        } else if (e.is_object()) {
            for (auto it = e.begin(); it != e.end(); ++it) {
                const std::string& name = it.key();
                ctx.Push(name);
                float x = detail::ReadFloat(it.value(), ctx);
                if (name == "t") {
                    k.time = x;
                } else if (name == "v") {
                    k.value = x;
                } else if (name == "in") {
                    k.inTangent = x;
                    missingIn[i] = false;
                } else if (name == "out") {
                    k.outTangent = x;
                    missingOut[i] = false;
                } else {
                    ctx.Fail("unknown field (a curve key has \"t\", \"v\", \"in\" and \"out\")");
                }
                ctx.Pop();
            }
            // Runs before the order check, so a key without "t" is reported as missing it and not
            // as out of order.
            for (const char* name : {"t", "v"}) {
                if (!e.contains(name)) {
                    ctx.Push(name);
                    ctx.Fail("missing required value");
                }
            }
        } else {
            detail::WrongType(ctx, "a curve key ([time, value] or {\"t\", \"v\"})", e);
        }
        // Checked here while the path still names the key, giving a scene error line; it also
        // protects the divisions in ComputeTangents, which runs before the Curve constructor.
        if (i > 0 && !(k.time > keys[i - 1].time)) ctx.Fail(OrderProblem(keys, i));
        ctx.Pop();
    }
    ComputeTangents(keys, missingIn, missingOut);
    out = Curve(std::move(keys));
}

}  // namespace engine
