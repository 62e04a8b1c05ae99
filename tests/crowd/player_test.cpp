// The player's crowd steered through the real input path: pointer press, drag and release
// on the stick, as a person's touch arrives.

#include <gtest/gtest.h>

#include "crowd/AIPlayer.h"
#include "crowd/Player.h"
#include "engine/Ui.h"
#include "flow/Screens.h"
#include "input/VirtualJoystick.h"
#include "support/GameScene.h"

using namespace ca;
using testsupport::GameScene;

namespace {

// Computer crowds stand still in a far corner and the player starts at the origin, so what the
// player does comes from the pointer or key input. Input is handled as the world steps, which is
// why the helpers run frames after changing it.
struct Steering : ::testing::Test {
    GameScene s{13};
    void SetUp() override {
        s.RunToPlay();
        for (AIPlayer* e : s.Enemies()) {
            e->m_nSpeed = 0.f;
            e->gameObject().SetPosition({-12, 0, 20});
        }
        s.player().gameObject().SetPosition({0, 0, 0});
    }
    void Press(Vec2 at) {
        s.world().Input().PressPointer(at);
        s.Step();
    }
    // Moves the pointer while leaving the button as it is, so it is a drag only between Press and
    // Release.
    void Drag(Vec2 to, int frames = 2) {
        s.world().Input().SetPointerPosition(to);
        s.Step(frames);
    }
    void Release(Vec2 at) {
        s.world().Input().ReleasePointer(at);
        s.Step();
    }
    Vec3 Dir() { return s.player().m_v3Dir; }
};

// A spot in screen units with no control under it. The stick centres wherever the press lands, so
// drags are measured from here.
const Vec2 kStart{540, 700};

}  // namespace

TEST_F(Steering, DragSteersReleaseKeepsAPressWithoutDragStops) {
    Press(kStart);
    // 200 units on one axis come out as a direction of length 1: the drag gives the heading, not
    // its size.
    Drag({kStart.x + 200, kStart.y});
    EXPECT_NEAR(Dir().x, 1.f, 1e-5f) << "screen right is world +x";
    EXPECT_NEAR(Dir().z, 0.f, 1e-5f);
    Drag({kStart.x, kStart.y + 200});
    EXPECT_NEAR(Dir().z, 1.f, 1e-5f) << "screen up is world +z";
    const Vec3 before = s.player().gameObject().Position();
    // Released where the drag ended, so the release itself brings no new movement.
    Release({kStart.x, kStart.y + 200});
    s.Step(10);
    EXPECT_NEAR(Dir().z, 1.f, 1e-5f) << "the release keeps the last direction";
    EXPECT_GT(s.player().gameObject().Position().z, before.z) << "and the crowd keeps running";

    Press(kStart);  // the stick centres on the press point: no direction yet
    s.Step(2);
    EXPECT_EQ(Dir(), (Vec3{0, 0, 0}));
    // Taken after the press has been handled, so the ten frames that follow should show no
    // movement at all.
    const Vec3 held = s.player().gameObject().Position();
    s.Step(10);
    EXPECT_EQ(s.player().gameObject().Position(), held) << "a press without a drag stops the crowd";
    Release(kStart);
}

TEST_F(Steering, APressThatSelectsAControlDoesNotSteer) {
    // A button on the UI canvas, as a pause button would be.
    engine::GameObject& ui = *s.world().FindObject("UI");
    engine::GameObject& button = s.world().CreateObject("Button", &ui);
    button.SetLocalPosition({0, 600, 0});
    button.AddComponent<engine::UIRect>()->size = {300, 300};
    button.AddComponent<engine::Image>();
    UIEventListener::Get(button);  // a receiver: pressing it selects it
    // A known direction to compare with, since none has been steered yet in this test.
    s.player().m_v3Dir = {1, 0, 0};
    auto c = button.GetComponent<engine::UIRect>()->ScreenCorners();
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre of the button.
    const Vec2 onButton{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    Press(onButton);
    EXPECT_EQ(s.world().CurrentEventSystem()->CurrentSelected(), &button);
    // If the press had steered, this downward drag would have turned the crowd towards -z.
    Drag({onButton.x, onButton.y - 300});
    EXPECT_EQ(Dir(), (Vec3{1, 0, 0})) << "the crowd keeps its direction";
    Release({onButton.x, onButton.y - 300});
    // A press on the arena clears the selection and steers again.
    Press(kStart);
    Drag({kStart.x - 200, kStart.y});
    EXPECT_NEAR(Dir().x, -1.f, 1e-5f);
    Release({kStart.x - 200, kStart.y});
}

TEST_F(Steering, DebugKeyQOnlyWithTheDevelopmentOption) {
    // The option is static and shared by the whole program, so its old value is put back at the
    // end for the tests that follow.
    const bool was = Player::DebugKeysEnabled();
    Player::SetDebugKeysEnabled(false);
    const int n = s.player().Count();
    s.world().Input().PressKey(engine::Key::Q);
    s.Step();
    EXPECT_EQ(s.player().Count(), n) << "off for players";
    Player::SetDebugKeysEnabled(true);
    s.world().Input().PressKey(engine::Key::Q);
    s.Step();
    // One press adds ten members, and only with the option on.
    EXPECT_EQ(s.player().Count(), n + 10);
    // The option stays on here, so the stopped update alone must block the key.
    s.player().IsStopUpdate = true;
    s.world().Input().PressKey(engine::Key::Q);
    s.Step();
    EXPECT_EQ(s.player().Count(), n + 10) << "nothing while the crowd is stopped";
    Player::SetDebugKeysEnabled(was);
}
