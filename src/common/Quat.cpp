/*
 * Converts rotations to Euler angles, builds them from a viewing direction and blends between two
 * of them. EulerAngles and LookRotation go through rotation matrix entries, while Slerp hands
 * nearly equal rotations to Lerp.
 */
#include "common/Quat.h"

#include <algorithm>

namespace ca {

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    // fmod keeps the sign of its input, so -30 becomes 330. Adding 360 to a tiny negative value
    // can round to 360 itself, which the next test turns into 0.
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
    // Matrix of q = Ry * Rx * Rz; row 1, column 2 is -sin(pitch).
    Quat q = Normalized();
    float m12 = 2.f * (q.y * q.z - q.w * q.x);
    // Rounding can push the value slightly past 1, where asin would return NaN.
    float sinX = std::clamp(-m12, -1.f, 1.f);
    float ax = std::asin(sinX);
    float ay, az;
    // Fails within about 0.8 degrees of straight up or down, where yaw and roll turn about nearly
    // the same axis.
    if (std::fabs(sinX) < 0.9999f) {
        float m02 = 2.f * (q.x * q.z + q.w * q.y);
        float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
        float m10 = 2.f * (q.x * q.y + q.w * q.z);
        float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        float m20 = 2.f * (q.x * q.z - q.w * q.y);
        float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
        ay = std::atan2(-m20, m00);
        az = 0.f;
    }
    return {Wrap360(ax * kRadToDeg), Wrap360(ay * kRadToDeg), Wrap360(az * kRadToDeg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f == Vec3{}) return {};
    Vec3 r = Vec3::Cross(up, f).Normalized();
    if (r == Vec3{}) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f).Normalized();
        // Crossing again keeps the axis perpendicular to forward and turns it a quarter: looking
        // straight up yields +x as right.
        r = Vec3::Cross(r, f) * -1.f;
        r = r.Normalized();
    }
    Vec3 u = Vec3::Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch solves for a component that is large enough to divide by; s is four times that
    // component. No rotation gives trace 3, s = 4 and w = 1.
    if (trace > 0.f) {
        float s = std::sqrt(trace + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // A quaternion and its negative are the same rotation, so b is flipped when it lies on the far
    // side.
    float sign = Dot(a, b) < 0.f ? -1.f : 1.f;
    Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
           a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t};
    return r.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    Quat c = b;
    if (d < 0.f) {
        d = -d;
        c = {-b.x, -b.y, -b.z, -b.w};
    }
    // For such small angles sin(theta) nears zero and the divisions below would lose precision.
    if (d > 0.9995f) return Lerp(a, c, t);
    float theta = std::acos(std::clamp(d, -1.f, 1.f));
    float s = std::sin(theta);
    // At t = 0.5 with theta at 90 degrees, both weights are about 0.707.
    float wa = std::sin((1.f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + c.x * wb, a.y * wa + c.y * wb, a.z * wa + c.z * wb,
                a.w * wa + c.w * wb}
        .Normalized();
}

}  // namespace ca
