#pragma once
// Rotations. The forward axis is +z and up is +y; Euler angles are degrees, applied
// about z first, then x, then y (so yaw is the outermost turn).

#include "common/Vec.h"

namespace ca {

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
inline constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;

struct Quat {
    float x = 0.f, y = 0.f, z = 0.f, w = 1.f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {}; }

    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 n = axis.Normalized();
        float h = degrees * kDegToRad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }

    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    Vec3 operator*(Vec3 v) const {
        // v' = v + 2w (u x v) + 2 u x (u x v)
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.f;
        return v + t * w + Vec3::Cross(u, t);
    }

    Quat Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0.f) return {};
        return {-x / n, -y / n, -z / n, w / n};
    }

    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n <= kNormalizeEpsilon) return {};
        return {x / n, y / n, z / n, w / n};
    }

    static float Dot(const Quat& a, const Quat& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    static Quat Euler(Vec3 deg) {
        return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) *
               AngleAxis(deg.z, {0, 0, 1});
    }

    // Angles in [0, 360), matching Euler() so that Euler(q.EulerAngles()) == q.
    Vec3 EulerAngles() const;

    // Rotation that turns +z onto forward with +y as close to up as possible.
    // A zero forward gives the identity.
    static Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

    // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    // Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quat Slerp(const Quat& a, const Quat& b, float t);
};

}  // namespace ca
