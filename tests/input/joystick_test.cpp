// The on-screen stick: press, drag, release and fade, through whole frames and the same input
// path the platform feeds.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "input/VirtualJoystick.h"

namespace ca {
namespace {

// At this step a fade of 0.5 seconds takes 30 frames.
constexpr float kFrame = 1.f / 60.f;
constexpr float kRadius = 100.f;

// The defaults describe a stick that moves to the press point, is hidden at rest and disappears at
// once on release.
struct StickSetup {
    bool isLockPos = false;
    bool isDefaultView = false;
    float smoothDisappearTime = 0.f;
    Vec2 background{0, 0};  // where the scene puts the stick
};

// An overlay canvas of the screen's size, so a canvas point is the screen point minus the
// screen's centre.
class Stick {
public:
    // The joystick object stays inactive until its fields are set, so the component starts with
    // all of them. One frame then runs before a test sends input.
    explicit Stick(const StickSetup& s) {
        world.SetScreenSize(1080, 1920);
        engine::GameObject& canvasObj = world.CreateObject("Canvas");
        canvasObj.AddComponent<engine::UIRect>();
        engine::Canvas& canvas = *canvasObj.AddComponent<engine::Canvas>();
        // The reference resolution equals the screen size, so the canvas scale is 1 and Screen
        // needs no factor.
        canvas.referenceResolution = {1080, 1920};
        group = canvasObj.AddComponent<engine::CanvasGroup>();
        background = &Picture("BackGround", canvasObj, s.background);
        dock = &Picture("Dock", canvasObj, s.background);

        engine::GameObject& o = world.CreateObject("Joystick");
        o.SetActive(false);
        stick = o.AddComponent<VirtualJoystick>();
        stick->m_canvas = &canvas;
        stick->m_CanvasGroup = group;
        stick->m_picBackGround = background;
        stick->m_picDock = dock;
        stick->m_nRadius = kRadius;
        stick->m_isLockPos = s.isLockPos;
        stick->m_isDefaultView = s.isDefaultView;
        stick->m_nSmoothDisappearTime = s.smoothDisappearTime;
        o.SetActive(true);
        world.Step(kFrame);
    }

    // Adds half of 1080 by 1920, because canvas points count from the centre and screen points
    // from a corner.
    static Vec2 Screen(Vec2 canvasPoint) { return canvasPoint + Vec2{540, 960}; }
    // Press, Drag and Release each send one input and run one frame, so a test sees the stick
    // after it has handled that input.
    void Press(Vec2 at) {
        world.Input().PressPointer(Screen(at));
        world.Step(kFrame);
    }
    void Drag(Vec2 to) {
        world.Input().SetPointerPosition(Screen(to));
        world.Step(kFrame);
    }
    void Release(Vec2 at) {
        world.Input().ReleasePointer(Screen(at));
        world.Step(kFrame);
    }
    // Both pictures are direct children of the canvas, so their local position is a canvas point.
    static Vec2 At(const engine::Image* picture) {
        const Vec3 p = picture->gameObject().LocalPosition();
        return {p.x, p.y};
    }
    // True when both pictures are active. A false result can therefore mean that just one of them
    // is hidden.
    bool Shown() const {
        return background->gameObject().ActiveSelf() && dock->gameObject().ActiveSelf();
    }

    engine::World world;
    VirtualJoystick* stick = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Image* background = nullptr;
    engine::Image* dock = nullptr;

private:
    engine::Image& Picture(const char* name, engine::GameObject& parent, Vec2 at) {
        engine::GameObject& o = world.CreateObject(name, &parent);
        o.AddComponent<engine::UIRect>()->size = {200, 200};
        o.SetLocalPosition({at.x, at.y, 0});
        return *o.AddComponent<engine::Image>();
    }
};

void ExpectVec2(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(VirtualJoystick, PressDragAndReleaseSteerFromThePressPoint) {
    Stick s({});
    engine::LogCapture log;
    EXPECT_EQ(VirtualJoystick::Instance(), s.stick);
    EXPECT_FALSE(s.Shown());

    const Vec2 press{200, 300};
    s.Press(press);
    EXPECT_TRUE(s.stick->m_isMouseDown);
    EXPECT_TRUE(s.Shown());
    ExpectVec2(s.stick->m_v2StartPos, press, "centre at the press point");
    ExpectVec2(Stick::At(s.background), press, "background at the press point");
    // The pointer is exactly on the centre, so there is no direction to normalize and the result
    // must be zero.
    EXPECT_EQ(s.stick->v3Dir, (Vec2{0, 0}));

    // The pointer is 300 away and the knob stops at the radius of 100.
    s.Drag(press + Vec2{3 * kRadius, 0});
    ExpectVec2(s.stick->v3Dir, {1, 0}, "full right");
    ExpectVec2(Stick::At(s.dock), press + Vec2{kRadius, 0}, "knob held at the radius");

    s.Drag(press + Vec2{30, 40});  // half the radius away
    // The offset (30, 40) has length 50, so the direction is (30 / 50, 40 / 50). How far the stick
    // is pushed is not part of v3Dir.
    ExpectVec2(s.stick->v3Dir, {0.6f, 0.8f}, "unit length at any push");
    ExpectVec2(Stick::At(s.dock), press + Vec2{30, 40}, "knob under the pointer");

    s.Release(press + Vec2{30, 40});
    EXPECT_FALSE(s.stick->m_isMouseDown);
    EXPECT_EQ(s.stick->v3Dir, (Vec2{0, 0}));
    ExpectVec2(Stick::At(s.dock), press, "knob back at the centre");
    EXPECT_FALSE(s.Shown());  // no fade time: hidden at once
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(VirtualJoystick, LockedStickKeepsItsCentre) {
    Stick s({.isLockPos = true, .background = {-300, -500}});
    // From the fixed centre the press is (400, 300) away, a length of 500. That gives the
    // direction (0.8, 0.6) and, at the radius of 100, a knob offset of (80, 60). The press alone
    // steers, without a drag.
    s.Press({100, -200});
    ExpectVec2(s.stick->m_v2StartPos, {-300, -500}, "centre");
    ExpectVec2(Stick::At(s.background), {-300, -500}, "background");
    ExpectVec2(s.stick->v3Dir, {0.8f, 0.6f}, "toward the press");
    ExpectVec2(Stick::At(s.dock), Vec2{-300, -500} + Vec2{80, 60}, "knob");
}

TEST(VirtualJoystick, PressAndReleaseInOneFrameEndReleased) {
    Stick s({});
    // Both events are sent before the frame runs, so the stick has to handle the press and the
    // release in order within one Step.
    s.world.Input().PressPointer(Stick::Screen({50, 50}));
    s.world.Input().ReleasePointer(Stick::Screen({50, 50}));
    s.world.Step(kFrame);
    EXPECT_FALSE(s.stick->m_isMouseDown);
    EXPECT_FALSE(s.Shown());
    EXPECT_EQ(s.stick->v3Dir, (Vec2{0, 0}));
}

// The parameter is m_isDefaultView: whether the pictures stay active after the fade.
class StickFade : public ::testing::TestWithParam<bool> {};

TEST_P(StickFade, FadesOverHalfASecondThenHides) {
    const bool isDefaultView = GetParam();
    Stick s({.isDefaultView = isDefaultView, .smoothDisappearTime = 0.5f});
    s.Press({0, 0});
    s.Drag({10, 0});
    s.Release({10, 0});
    // The release frame is the fade's first and still shows alpha 1.
    EXPECT_EQ(s.group->alpha, 1.f);
    EXPECT_TRUE(s.stick->m_isPlaySmooth);
    int frames = 1;
    float last = s.group->alpha;
    // The bound of 100 frames stops the loop if the fade does not end, and the frame count check
    // below then fails.
    while (s.stick->m_isPlaySmooth && frames < 100) {
        s.world.Step(kFrame);
        ++frames;
        EXPECT_LE(s.group->alpha, last);
        last = s.group->alpha;
        if (s.stick->m_isPlaySmooth) {
            EXPECT_TRUE(s.Shown());
        }
    }
    // 0.5 s at 60 frames per second: the release frame plus 30 more.
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(s.group->alpha, 0.f);
    // Alpha ends at 0 in both variants; the difference is whether the objects are switched off as
    // well.
    EXPECT_EQ(s.Shown(), isDefaultView);

    // A press brings it back at full alpha.
    s.Press({0, 0});
    EXPECT_EQ(s.group->alpha, 1.f);
    EXPECT_TRUE(s.Shown());
}

TEST_P(StickFade, PressDuringTheFadeStopsIt) {
    Stick s({.isDefaultView = GetParam(), .smoothDisappearTime = 0.5f});
    s.Press({0, 0});
    s.Release({0, 0});
    // Ten frames are about a third of the fade, enough for alpha to have dropped while the fade
    // still runs.
    for (int i = 0; i < 10; ++i) s.world.Step(kFrame);
    ASSERT_LT(s.group->alpha, 1.f);
    s.Press({0, 0});
    EXPECT_FALSE(s.stick->m_isPlaySmooth);
    EXPECT_EQ(s.group->alpha, 1.f);
    // Forty frames are more than a whole fade, so one that had gone on after the press would show
    // in the alpha here.
    for (int i = 0; i < 40; ++i) s.world.Step(kFrame);
    EXPECT_EQ(s.group->alpha, 1.f);
    EXPECT_TRUE(s.Shown());
}

// Runs each fade test for false and true, with the name of the variant in place of an index.
INSTANTIATE_TEST_SUITE_P(Stick, StickFade, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "DefaultView" : "HiddenAtRest"; });

}  // namespace
}  // namespace ca
