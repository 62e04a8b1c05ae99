/*
 * Small value types passed by copy, with arithmetic as operators and geometry as static functions.
 * The Lerp functions pass their factor through Clamp01, so progress beyond either end stops at
 * that end point. The Normalized functions share kNormalizeEpsilon, so a missing direction stays
 * zero and does not turn into NaN. Equality is exact for each component, with no tolerance.
 * Division checks nothing, so the caller must pass a nonzero divisor.
 */
#pragma once
// Value types shared by every module: vectors, integer pairs, rotations, colours.

#include <cmath>
#include <cstdint>
#include <functional>

namespace ca {

// Vectors at or below this length normalise to zero instead of blowing up.
inline constexpr float kNormalizeEpsilon = 0.00001f;

// -0.2 gives 0, 1.7 gives 1 and 0.4 is returned as it is. NaN fails both comparisons and passes
// through unchanged.
inline float Clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }

struct Vec2 {
    float x = 0.f, y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing distances, but the other side must then be squared
    // too: a length of 5 compares as 25.
    float SqrLength() const { return x * x + y * y; }
    // {3, 4} has length 5 and gives {0.6, 0.8}. Callers can pass a zero vector and test the result
    // for zero.
    Vec2 Normalized() const {
        float l = Length();
        return l > kNormalizeEpsilon ? Vec2{x / l, y / l} : Vec2{};
    }
    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // From 2 to 10, a factor of 0.25 gives 4, and 1.5 gives 10 because the factor is clamped
    // first.
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) {
        t = Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        return l > kNormalizeEpsilon ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments matters: X cross Y gives {0, 0, 1}, and swapping them flips the
    // sign. Parallel vectors give zero.
    static Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Multiplies component by component and returns a vector, unlike Dot, which sums the products.
    static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
        t = Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // d - 2 (d . n) n
    static Vec3 Reflect(Vec3 d, Vec3 n) { return d - n * (2.f * Dot(d, n)); }
};

// Lets the scalar stand on the left as well, with the same result as v * s.
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vec4&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    Vec4 Normalized() const {
        float l = Length();
        return l > kNormalizeEpsilon ? Vec4{x / l, y / l, z / l, w / l} : Vec4{};
    }
    static Vec4 Lerp(Vec4 a, Vec4 b, float t) {
        t = Clamp01(t);
        return a + (b - a) * t;
    }
};

struct Vec2Int {
    int32_t x = 0, y = 0;

    constexpr Vec2Int() = default;
    constexpr Vec2Int(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Vec2Int&) const = default;
    // Orders by x first and by y only on a tie, so {1, 9} comes before {2, 0}.
    constexpr auto operator<=>(const Vec2Int&) const = default;
};

struct Vec2IntHash {
    // Puts x in the high 32 bits and y in the low 32, so different pairs give different 64-bit
    // values before hashing. Both go through uint32_t first: a negative y widened directly would
    // fill the high bits with ones and wipe out x. {1, -1} packs to 0x00000001FFFFFFFF.
    size_t operator()(Vec2Int v) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y));
    }
};

// Starts as opaque white. Channels are stored as given, without clamping.
struct Rgba {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;

    // Alpha is blended along with the colour channels, so fading between an opaque and a clear
    // colour also changes the opacity.
    static Rgba Lerp(Rgba p, Rgba q, float t) {
        t = Clamp01(t);
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                p.a + (q.a - p.a) * t};
    }
};

}  // namespace ca
