// Camera: projection to screen pixels, pixel rectangles, matrices for the renderer.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/World.h"

namespace {

using namespace engine;
using ca::Vec3;

// Checks how a camera turns world points into screen pixels and back into rays, which pixel
// rectangle it covers, and which cameras a world lists. The table-driven projection tests compare
// against hand-computed pixels. The mode tests instead compare the camera's own answers with each
// other, in perspective and orthographic form: matrices against WorldToScreenPoint, then rays
// against the points they were made from. Each test builds its own World, which must outlive the
// Camera pointers taken from it.
struct ProjCase {
    const char* name;
    Vec3 camPos;
    Vec3 camEuler;
    Rect viewport;
    Vec3 point;
    Vec3 screen;  // expected: x, y pixels, z distance
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// instead of a dump of its bytes.
void PrintTo(const ProjCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraProjection : public ::testing::TestWithParam<ProjCase> {};

// 1000 x 500 screen, 90 degree vertical field of view: a point 10 in front sits at the top
// edge when it is 10 up, at the right edge when 20 to the right (aspect 2).
TEST_P(CameraProjection, WorldToScreenPoint) {
    const ProjCase& c = GetParam();
    World w;
    w.SetScreenSize(1000, 500);
    GameObject& o = w.CreateObject("Cam");
    o.SetPosition(c.camPos);
    o.SetLocalEulerAngles(c.camEuler);
    Camera* cam = o.AddComponent<Camera>();
    cam->fieldOfView = 90.f;
    cam->viewport = c.viewport;
    // Worked for "Right": the point is 10 ahead and 10 to the right, the half width there is 20,
    // so it lies at 0.5 of the way to the edge and x = (0.5 + 1) / 2 * 1000 = 750. y grows
    // upwards, so "Up" gives 375, not 125.
    Vec3 s = cam->WorldToScreenPoint(c.point);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
}

// Viewports are fractions of the screen or target, given as x, y, width, height.
const Rect kFull{0, 0, 1, 1};

// The lambda at the end turns each case name into part of the test name, so names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraProjection,
    ::testing::Values(
        ProjCase{"Centre", {0, 0, -10}, {}, kFull, {0, 0, 0}, {500, 250, 10}},
        ProjCase{"Right", {0, 0, -10}, {}, kFull, {10, 0, 0}, {750, 250, 10}},
        ProjCase{"Up", {0, 0, -10}, {}, kFull, {0, 5, 0}, {500, 375, 10}},
        // Mirrored through the centre, with a negative distance.
        ProjCase{"Behind", {0, 0, -10}, {}, kFull, {10, 0, -20}, {250, 250, -10}},
        // Pitched down 90 degrees: world +z is screen up.
        ProjCase{"LookingDownUp", {0, 10, 0}, {90, 0, 0}, kFull, {0, 0, 5}, {500, 375, 10}},
        ProjCase{"LookingDownRight", {0, 10, 0}, {90, 0, 0}, kFull, {5, 0, 0}, {625, 250, 10}},
        // Yawed 90 degrees: looking along +x, with -z to the right.
        ProjCase{"Yawed", {0, 0, 0}, {0, 90, 0}, kFull, {10, 0, -10}, {750, 250, 10}},
        // The middle half of the width: 500 x 500 pixels from x = 250, aspect 1.
        ProjCase{"ViewportCentre", {0, 0, -10}, {}, {0.25f, 0, 0.5f, 1}, {0, 0, 0}, {500, 250, 10}},
        ProjCase{"ViewportEdge", {0, 0, -10}, {}, {0.25f, 0, 0.5f, 1}, {10, 0, 0}, {750, 250, 10}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CameraPixelRect, FollowsScreenViewportAndTarget) {
    World w;
    w.SetScreenSize(1920, 1080);
    GameObject& o = w.CreateObject("Cam");
    o.SetPosition({0, 0, -10});
    Camera* cam = o.AddComponent<Camera>();
    // A viewport wider than the screen keeps its own aspect and reaches past both edges.
    cam->viewport = {-0.109375f, 0.f, 1.21875f, 1.f};
    // -0.109375 * 1920 = -210 and 1.21875 * 1920 = 2340; the rectangle is not clamped to the
    // screen.
    EXPECT_EQ(cam->PixelRect(), Rect(-210, 0, 2340, 1080));
    EXPECT_FLOAT_EQ(cam->Aspect(), 19.5f / 9.f);
    w.SetScreenSize(1080, 1920);
    // The viewport was not set again: the rectangle is worked out from the current screen size,
    // here -0.109375 * 1080 = -118.125.
    EXPECT_EQ(cam->PixelRect(), Rect(-118.125f, 0, 1316.25f, 1920));

    RenderTarget& rt = w.GetAssets().CreateRenderTarget(256, 128, 24);
    // With a target set, its 256 x 128 pixels replace the screen as the base for the viewport, the
    // aspect and projected points.
    cam->target = &rt;
    cam->viewport = kFull;
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 256, 128));
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.f);
    Vec3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_FLOAT_EQ(s.x, 128.f);
    EXPECT_FLOAT_EQ(s.y, 64.f);
    cam->viewport = {0, 0, 0.5f, 1};
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 128, 128));
    cam->target = nullptr;
    // Clearing the target falls back to the latest screen size with the viewport kept: half of
    // 1080 is 540.
    EXPECT_EQ(cam->PixelRect(), Rect(0, 0, 540, 1920));
}

// Multiplies a column-major matrix by a column vector: the element at row r, column c is m[c * 4 +
// r]. The result must start at zero because the products are summed into it.
std::array<float, 4> Mul(const Mat4& m, std::array<float, 4> v) {
    std::array<float, 4> r{};
    for (size_t row = 0; row < 4; ++row)
        for (size_t col = 0; col < 4; ++col) r[row] += m[col * 4 + row] * v[col];
    return r;
}

// Runs each test once per projection mode; the parameter is true for orthographic. The turned,
// shifted camera and the off-centre viewport make a swapped axis or a lost offset show up in the
// numbers.
class CameraModes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        w.SetScreenSize(800, 600);
        GameObject& o = w.CreateObject("Cam");
        o.SetPosition({3, 4, -5});
        o.SetLocalEulerAngles({20, 30, 0});
        cam = o.AddComponent<Camera>();
        cam->orthographic = GetParam();
        cam->orthographicSize = 4.f;
        cam->nearClip = 0.5f;
        cam->farClip = 50.f;
        // On the 800 x 600 screen this is 400 x 360 pixels starting at (80, 120).
        cam->viewport = {0.1f, 0.2f, 0.5f, 0.6f};
    }
    // Builds a world point from offsets along the camera's own axes, so that "ahead" is the
    // distance along its forward direction whatever its pose.
    Vec3 InFront(float right, float up, float ahead) const {
        const GameObject& o = cam->gameObject();
        return o.Position() + o.Right() * right + o.Up() * up + o.Forward() * ahead;
    }
    World w;
    Camera* cam = nullptr;
};

TEST_P(CameraModes, MatricesAgreeWithWorldToScreenPoint) {
    Mat4 view = cam->ViewMatrix();
    Mat4 proj = cam->ProjectionMatrix();
    Rect px = cam->PixelRect();
    for (Vec3 p : {InFront(0, 0, 10), InFront(1.5f, -2, 7), InFront(-3, 1, 20), Vec3{0, 0, 0}}) {
        // The view matrix is applied first, then the projection; the fourth component of 1 makes
        // the translation count.
        std::array<float, 4> clip = Mul(proj, Mul(view, {p.x, p.y, p.z, 1.f}));
        float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
        Vec3 s = cam->WorldToScreenPoint(p);
        // Maps the -1..1 range onto the pixel rectangle: -1 gives px.x and 1 gives px.x +
        // px.width.
        EXPECT_NEAR(px.x + (nx + 1.f) * 0.5f * px.width, s.x, 1e-2f);
        EXPECT_NEAR(px.y + (ny + 1.f) * 0.5f * px.height, s.y, 1e-2f);
        if (!GetParam()) {
            EXPECT_NEAR(clip[3], s.z, 1e-4f);  // perspective divides by distance
        }
    }
    // Depth runs from -1 at the near plane to 1 at the far plane.
    for (auto [ahead, depth] : {std::pair{0.5f, -1.f}, std::pair{50.f, 1.f}}) {
        // The two distances are the nearClip and farClip from SetUp; the small sideways offset
        // must not change the depth.
        Vec3 p = InFront(0.2f, 0.1f, ahead);
        std::array<float, 4> clip = Mul(proj, Mul(view, {p.x, p.y, p.z, 1.f}));
        EXPECT_NEAR(clip[2] / clip[3], depth, 1e-4f) << ahead;
    }
}

TEST_P(CameraModes, RayThroughProjectedPointHitsIt) {
    for (Vec3 p : {InFront(0, 0, 10), InFront(1.5f, -2, 7), InFront(-3, 1, 20)}) {
        Vec3 s = cam->WorldToScreenPoint(p);
        // Only x and y are passed on, so the distance is lost and the ray can be checked just for
        // passing through the point.
        Ray r = cam->ScreenPointToRay({s.x, s.y});
        EXPECT_NEAR(r.direction.Length(), 1.f, 1e-5f);
        Vec3 d = p - r.origin;
        float along = Vec3::Dot(d, r.direction);
        EXPECT_GT(along, 0.f);
        // Taking away the part of d along the ray leaves the perpendicular offset, whose length is
        // the distance from the point to the ray. This needs the unit direction checked above.
        EXPECT_NEAR((d - r.direction * along).Length(), 0.f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraModes, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Orthographic" : "Perspective"; });

TEST(CameraRegistry, MainAndRenderOrder) {
    World w;
    auto make = [&](const char* name, float depth, bool main) {
        Camera* c = w.CreateObject(name).AddComponent<Camera>();
        c->depth = depth;
        c->isMain = main;
        return c;
    };
    Camera* a = make("A", 1, false);
    Camera* b = make("B", -1, false);
    Camera* c = make("C", 0, true);
    Camera* d = make("D", -2, true);
    d->gameObject().SetActive(false);
    // Sorted by rising depth: -1, 0, 1. D has the lowest depth but is missing because its object
    // is inactive.
    EXPECT_EQ(Camera::All(w), (std::vector<Camera*>{b, c, a}));
    EXPECT_EQ(Camera::Main(w), c);
    c->SetEnabled(false);
    // With C disabled and D inactive no flagged camera is left, and an unflagged one does not
    // stand in.
    EXPECT_EQ(Camera::Main(w), nullptr);
    d->gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(w), d);
    w.Destroy(d->gameObject());
    // The destroy happens outside a frame, so D is gone at once and its pointer must not be used
    // again; C is still disabled.
    EXPECT_EQ(Camera::All(w), (std::vector<Camera*>{b, a}));
    // Another world's cameras are not this world's.
    World other;
    EXPECT_TRUE(Camera::All(other).empty());
}

}  // namespace
