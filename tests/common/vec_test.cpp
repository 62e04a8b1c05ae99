/*
 * Checks the edge cases of vector and quaternion maths: near-zero lengths, parameters outside 0 to
 * 1, and directions that give no rotation.
 */
#include <gtest/gtest.h>

#include "common/Quat.h"
#include "common/Vec.h"

using namespace ca;

TEST(Vec, NormalizeTinyGivesZero) {
    // The cut-off lies between the two x values tested: a length of 0.00001 gives zero, while
    // 0.00002 is scaled up to 1.
    EXPECT_EQ(Vec3(0.00001f, 0, 0).Normalized(), Vec3());
    EXPECT_EQ(Vec2(0, 0.000009f).Normalized(), Vec2());
    EXPECT_NEAR(Vec3(0.00002f, 0, 0).Normalized().x, 1.f, 1e-6f);
    EXPECT_NEAR(Vec2(3, 4).Normalized().y, 0.8f, 1e-6f);
}

TEST(Vec, LerpClampsParameter) {
    // Without clamping, -1 would give -4 and 2 would give 8.
    struct Case { float t; float expect; } cases[] = {{-1.f, 0.f}, {0.f, 0.f}, {0.25f, 1.f}, {1.f, 4.f}, {2.f, 4.f}};
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(Vec3::Lerp({0, 0, 0}, {4, 0, 0}, c.t).x, c.expect) << c.t;
        EXPECT_FLOAT_EQ(Vec2::Lerp({0, 0}, {0, 4}, c.t).y, c.expect) << c.t;
    }
}

TEST(Quat, EulerRoundTripAndAxes) {
    Quat yaw = Quat::Euler({0, 90, 0});
    Vec3 f = yaw * Vec3{0, 0, 1};
    EXPECT_NEAR(f.x, 1.f, 1e-5f);
    EXPECT_NEAR(f.z, 0.f, 1e-5f);
    Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {300, 120, 15}};
    for (Vec3 a : angles) {
        Quat q = Quat::Euler(a);
        Quat back = Quat::Euler(q.EulerAngles());
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        // Comparing rotations also allows the angles to come back as a different but equivalent
        // triple.
        EXPECT_NEAR(std::fabs(Quat::Dot(q, back)), 1.f, 1e-4f);
    }
}

TEST(Quat, LookRotationPointsForward) {
    // Straight up leaves no horizontal part to turn towards, and (1, 1, 1) is not of unit length;
    // both must still work.
    Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.6f, 0, 0.8f}, {0, 1, 0}, {1, 1, 1}};
    for (Vec3 d : dirs) {
        Vec3 f = Quat::LookRotation(d) * Vec3{0, 0, 1};
        Vec3 n = d.Normalized();
        EXPECT_NEAR(f.x, n.x, 1e-5f);
        EXPECT_NEAR(f.y, n.y, 1e-5f);
        EXPECT_NEAR(f.z, n.z, 1e-5f);
    }
    EXPECT_EQ(Quat::LookRotation({}), Quat::Identity());
}
