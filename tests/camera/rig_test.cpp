// The camera rig driven through whole frames: the pull-back per ring, the followers, the
// shake, the viewport fit, and the scene checks of their durations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/CameraRig.h"
#include "engine/Camera.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace {

using ca::Quat;
using ca::Vec3;

// Power-of-two frame time: elapsed times add up exactly.
constexpr float kDt = 0.125f;

// Compares axis by axis within tol. The tests use it for positions in mid-glide, where the blend
// may round, and keep EXPECT_EQ for positions that must come out bit for bit.
void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Steps the pull-back in its owner's frame update, as the player's crowd does.
class FadeOwner : public engine::Component {
    ENGINE_COMPONENT(FadeOwner)
public:
    ca::CameraFade m_CameraFade;
    // Exposes the pull-back as a nested object under this key, so the scene tests below can fill
    // its own fields through "m_CameraFade": {...}.
    static void DescribeFields(engine::Fields<FadeOwner>& f) {
        f("m_CameraFade", &FadeOwner::m_CameraFade);
    }
    void ValidateFields(engine::LoadContext& ctx) {
        // Push and Pop bracket the nested check, so an error inside the pull-back carries its full
        // path, such as m_CameraFade.m_nSmoothTime. They must stay balanced around the call.
        ctx.Push("m_CameraFade");
        m_CameraFade.ValidateFields(ctx);
        ctx.Pop();
    }
    // The pull-back is a plain member, not a component of its own, so it advances only when its
    // owner passes the frame on.
    void Update() override { m_CameraFade.OnUpdate(); }
};

// ---------------------------------------------------------------- pull-back

class Fade : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject& rig = world.CreateObject("Rig");
        // The parent sits 100 units off the origin, so a glide that wrote world positions instead
        // of local ones would miss every expected value.
        rig.SetLocalPosition({100.f, 0.f, 0.f});  // the glide is in the camera's local space
        cam = &world.CreateObject("Camera", &rig);
        cam->SetLocalPosition(kRest);
        // Points into the component itself, so it is valid only as long as the world keeps that
        // component.
        fade = &world.CreateObject("Player").AddComponent<FadeOwner>()->m_CameraFade;
        // The camera already stands at kRest and the fields are filled in before Init runs. Later
        // expectations all measure from that rest position.
        fade->m_transCamera = engine::ObjectRef(cam);
        fade->m_nSmoothTime = 0.5f;
        fade->m_v3EachChange = kStep;
        fade->Init();
    }
    // Four frames of 0.125 s make up the 0.5 s smooth time. A full glide needs a fifth, because
    // the first frame still writes the start position.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    static constexpr Vec3 kRest{0.f, 10.f, -10.f};
    static constexpr Vec3 kStep{0.f, 2.f, -1.5f};
    engine::World world;
    engine::GameObject* cam = nullptr;
    ca::CameraFade* fade = nullptr;
};

// The target is always rest plus step times rings, never the current position plus more steps.
// Running 0, 1 and 3 in a row therefore ends at 3 steps, not 4, and a second Play(3) ends at the
// same place.
TEST_F(Fade, PullsBackOneStepPerRing) {
    for (int rings : {0, 1, 3}) {
        SCOPED_TRACE(rings);
        fade->Play(rings);
        Frames(4);
        EXPECT_TRUE(fade->m_isPlaying) << "ends one frame after the time is up";
        Frames(1);
        EXPECT_FALSE(fade->m_isPlaying);
        EXPECT_EQ(cam->LocalPosition(), kRest + kStep * static_cast<float>(rings));
        // The remembered position matches the camera after a glide. It becomes the start of the
        // next one.
        EXPECT_EQ(fade->m_v3CurPos, cam->LocalPosition());
    }
    fade->Play(3);
    Frames(5);
    ExpectVec(cam->LocalPosition(), {0.f, 16.f, -14.5f});
}

TEST_F(Fade, FirstFrameWritesTheStartAndTheGlideIsLinear) {
    fade->Play(2);  // to rest + (0, 4, -3)
    Frames(1);
    EXPECT_EQ(cam->LocalPosition(), kRest);
    // The frames write progress 0, 0.25 and 0.5. Half of the way from (0, 10, -10) to (0, 14, -13)
    // is (0, 12, -11.5).
    Frames(2);  // t = 0.5
    ExpectVec(cam->LocalPosition(), {0.f, 12.f, -11.5f});
}

TEST_F(Fade, ANewAdditionRestartsFromTheLastWrittenPosition) {
    fade->Play(2);
    Frames(3);
    const Vec3 mid = cam->LocalPosition();
    // The checks that follow run before any frame, so Play itself must take over the start
    // position and reset the clock.
    fade->Play(2);  // same ring count: still a fresh glide with the full time
    EXPECT_EQ(fade->m_v3FromPos, mid);
    EXPECT_EQ(fade->m_nTimeCount, 0.f);
    EXPECT_EQ(fade->m_nTimeMax, 0.5f);
    Frames(1);
    EXPECT_EQ(cam->LocalPosition(), mid);
    // The second glide is half done here: from mid (0, 12, -11.5) towards (0, 14, -13) gives (0,
    // 13, -12.25).
    Frames(2);
    ExpectVec(cam->LocalPosition(), (mid + kRest + kStep * 2.f) * 0.5f);
}

TEST_F(Fade, ResetStopsAtRestButTheNextGlideStartsWhereTheLastOneGot) {
    fade->Play(3);
    Frames(5);
    const Vec3 far = cam->LocalPosition();
    fade->ResetPos();
    EXPECT_EQ(cam->LocalPosition(), kRest);
    EXPECT_FALSE(fade->m_isPlaying);
    // ResetPos moves the camera but leaves the remembered position at (0, 16, -14.5). The next
    // Play starts from there, so its first frame takes the camera from rest straight back to far.
    EXPECT_EQ(fade->m_v3CurPos, far);
    Frames(2);
    EXPECT_EQ(cam->LocalPosition(), kRest) << "no glide runs after a reset";
    fade->Play(1);
    Frames(1);
    EXPECT_EQ(cam->LocalPosition(), far);
}

TEST(FadeWithoutCamera, GlidesWithoutWritingAnything) {
    engine::World world;
    auto* owner = world.CreateObject("Player").AddComponent<FadeOwner>();
    ca::CameraFade& fade = owner->m_CameraFade;
    fade.m_nSmoothTime = 0.25f;
    fade.m_v3EachChange = {0.f, 1.f, 0.f};
    fade.Init();
    fade.ResetPos();
    fade.Play(2);
    for (int i = 0; i < 3; ++i) world.Step(kDt);
    EXPECT_FALSE(fade.m_isPlaying);
    EXPECT_EQ(fade.m_v3CurPos, (Vec3{0.f, 2.f, 0.f}));
}

// ---------------------------------------------------------------- followers

class Follow : public ::testing::Test {
protected:
    void SetUp() override {
        target = &world.CreateObject("Target");
        self = &world.CreateObject("Rig");
        // Starts at height 1, so a test can tell a kept height from one copied off the target.
        self->SetPosition({0.f, 1.f, 0.f});
    }
    // Adds a new follower to the rig on every call, so a test should call it once. The flags
    // select the axes that glide; with a time of 0 they have no effect.
    ca::CameraFollowPos& Pos(float timeLen, bool x, bool y, bool z) {
        auto* f = self->AddComponent<ca::CameraFollowPos>();
        f->m_transFollow = engine::ObjectRef(target);
        f->m_nTimeLen = timeLen;
        f->m_isApplyX = x;
        f->m_isApplyY = y;
        f->m_isApplyZ = z;
        return *f;
    }
    engine::World world;
    engine::GameObject* target = nullptr;
    engine::GameObject* self = nullptr;
};

TEST_F(Follow, ZeroTimeSnapsOnEveryAxisWhateverTheFlags) {
    Pos(0.f, false, false, false);
    target->SetPosition({3.f, 4.f, 5.f});
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{3.f, 4.f, 5.f}));
    target->SetPosition({-1.f, 0.f, 2.f});
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{-1.f, 0.f, 2.f}));
    EXPECT_EQ(ca::CameraFollowPos::Instance(), self->GetComponent<ca::CameraFollowPos>());
}

TEST_F(Follow, GlidesOnTheChosenAxesAndKeepsItsHeight) {
    ca::CameraFollowPos& f = Pos(0.5f, true, false, true);
    target->SetPosition({10.f, 5.f, 20.f});
    // Unlike the pull-back, the follower advances its time before it writes, so the first frame
    // already shows 0.125 / 0.5 = a quarter of the way: x 2.5, z 5. Four frames finish the glide,
    // with no extra one.
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{2.5f, 1.f, 5.f}));
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{5.f, 1.f, 10.f}));
    world.Step(kDt);
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{10.f, 1.f, 20.f}));
    EXPECT_FALSE(f.m_isSmooth);
    // Once the glide has ended and the target stands still, a further frame must leave the rig
    // where it is.
    world.Step(kDt);
    EXPECT_EQ(self->Position(), (Vec3{10.f, 1.f, 20.f}));
}

TEST_F(Follow, ATinyMoveOfTheTargetDoesNotRestartTheGlide) {
    struct Case {
        float nudge;
        float expectedX;  // after the third frame
    };
    // Glide 0 -> 10 over 0.5 s; a restart after two frames would start again from x = 5.
    for (Case c : {Case{5e-6f, 7.5f}, Case{2e-5f, 6.25f}}) {
        // Two frames bring the rig to x = 5. If the glide goes on, the third gives 7.5; if it
        // restarts, a quarter of the remaining 5 gives 6.25. The threshold thus lies between 5e-6
        // and 2e-5. Floats near 10 are about 1e-6 apart, so both nudges survive the addition.
        SCOPED_TRACE(c.nudge);
        engine::World w;
        engine::GameObject& t = w.CreateObject("Target");
        engine::GameObject& s = w.CreateObject("Rig");
        auto* f = s.AddComponent<ca::CameraFollowPos>();
        f->m_transFollow = engine::ObjectRef(&t);
        f->m_nTimeLen = 0.5f;
        f->m_isApplyX = f->m_isApplyY = f->m_isApplyZ = true;
        t.SetPosition({10.f, 0.f, 0.f});
        w.Step(kDt);
        w.Step(kDt);
        t.SetPosition({10.f + c.nudge, 0.f, 0.f});
        w.Step(kDt);
        EXPECT_NEAR(s.Position().x, c.expectedX, 1e-4f);
    }
}

TEST_F(Follow, RotationTurnsLinearlyThenEasesOutOntoTheTarget) {
    auto* f = self->AddComponent<ca::CameraFollowRot>();
    f->m_transFollow = engine::ObjectRef(target);
    // The linear phase lasts m_nTimeLen but divides by m_nEndTimeLen, so it covers only 0.25 / 0.5
    // = half of the turn. The ease-out covers the other half in the 0.25 s between the two times.
    f->m_nTimeLen = 0.25f;
    f->m_nEndTimeLen = 0.5f;
    const Quat from = self->Rotation();
    const Quat to = Quat::Euler({0.f, 90.f, 0.f});
    target->SetRotation(to);
    auto expectBlend = [&](float blend) {
        const Quat want = Quat::Lerp(from, to, blend);
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between the two, so this bound allows about 0.16 degrees.
        EXPECT_GT(std::fabs(Quat::Dot(self->Rotation(), want)), 0.999999f) << "blend " << blend;
    };
    world.Step(kDt);  // linear: 0.125 / 0.5
    expectBlend(0.25f);
    EXPECT_EQ(f->m_nState, 0.f);
    world.Step(kDt);  // linear: 0.25 / 0.5, the phase ends
    expectBlend(0.5f);
    EXPECT_EQ(f->m_nState, 1.f);
    world.Step(kDt);  // ease-out at half its time: 0.75 of the rest
    // A quadratic ease-out at half its time gives 0.75, so the total blend is 0.5 + 0.375 = 0.875.
    expectBlend(0.5f + 0.75f * 0.5f);
    EXPECT_TRUE(f->m_isSmooth);
    world.Step(kDt);
    expectBlend(1.f);
    EXPECT_FALSE(f->m_isSmooth);
    // A new target restarts in the linear phase.
    target->SetRotation(Quat::Euler({0.f, 180.f, 0.f}));
    world.Step(kDt);
    EXPECT_EQ(f->m_nState, 0.f);
    EXPECT_TRUE(f->m_isSmooth);
    // The new turn starts from the rotation the last one ended on, 90 degrees, not from the
    // original one.
    EXPECT_GT(std::fabs(Quat::Dot(f->m_v3From, to)), 0.999999f);
}

// ---------------------------------------------------------------- shake

TEST(Shake, JittersUntilItsTimeIsUpThenRestsAtTheOrigin) {
    engine::World world;
    engine::GameObject& parent = world.CreateObject("Rig");
    // The parent is off the origin, so the checks on the local position show that the shake is an
    // offset from the parent and ends at local zero.
    parent.SetPosition({5.f, 5.f, 5.f});
    engine::GameObject& o = world.CreateObject("Shake", &parent);
    auto* shake = o.AddComponent<ca::CameraShake>();
    shake->effectTime = 0.5f;
    // A constant curve makes 2 the largest offset for the whole shake, which gives the length
    // bound in the loop.
    shake->shakeQuake = engine::Curve::Constant(2.f);
    EXPECT_EQ(ca::CameraShake::Instance(), shake);
    world.Step(kDt);
    EXPECT_EQ(o.LocalPosition(), Vec3{}) << "nothing before Play";
    shake->Play();
    std::vector<Vec3> seen;
    // These frames reach 0.125, 0.25 and 0.375 s, all short of the 0.5 s effect time.
    for (int i = 0; i < 3; ++i) {
        world.Step(kDt);
        EXPECT_TRUE(shake->startShake);
        const Vec3 p = o.LocalPosition();
        EXPECT_LE(p.Length(), 2.f + 1e-5f);
        EXPECT_GT(p.Length(), 0.f);
        for (const Vec3& q : seen) EXPECT_NE(p, q) << "a new offset every frame";
        seen.push_back(p);
    }
    world.Step(kDt);  // 0.5 s reached
    EXPECT_FALSE(shake->startShake);
    EXPECT_EQ(o.LocalPosition(), Vec3{});
    // Play after a finished shake must set the clock back to 0; otherwise the next frame would
    // find the time already up and stop at once.
    shake->Play();
    EXPECT_EQ(shake->seconds, 0.f);
    world.Step(kDt);
    EXPECT_TRUE(shake->startShake) << "restarts";
}

TEST(Shake, AmplitudeFollowsTheCurveOverTheProgress) {
    engine::World world;
    engine::GameObject& o = world.CreateObject("Shake");
    auto* shake = o.AddComponent<ca::CameraShake>();
    shake->effectTime = 1.f;
    // Full at the start, nothing from half-way on.
    shake->shakeQuake = engine::Curve::Linear(0.f, 1.f, 0.5f, 0.f);
    shake->Play();
    // Time advances before the curve is read: the progress is 0.25, where the line from 1 down to
    // 0 at 0.5 has the value 0.5.
    world.Step(0.25f);
    EXPECT_LE(o.LocalPosition().Length(), 0.5f + 1e-5f);
    world.Step(0.25f);
    EXPECT_EQ(o.LocalPosition(), Vec3{});
    // An amplitude of 0 does not end the shake. Only the time does, and half of it is left.
    EXPECT_TRUE(shake->startShake);
}

// ---------------------------------------------------------------- viewport

TEST(Viewport, FitsTheDesignRatioIntoTheScreen) {
    struct Case {
        const char* name;
        int w, h;
        float a, b;
        engine::Rect expected;
    };
    // The design width of 19.5 units fills the 1080 pixels, so its 9 units of height take about
    // 498.5 pixels, or 0.26 of the 1920. For the square case, the landscape formula would give a
    // width of 2 instead of a height of 0.5.
    const float portraitH = 9.f * (1080.f / 19.5f) / 1920.f;
    const std::vector<Case> cases = {
        {"landscape, defaults", 1920, 1080, 19.5f, 9.f, {-0.109375f, 0.f, 1.21875f, 1.f}},
        {"portrait, defaults: a thin centred band",
         1080,
         1920,
         19.5f,
         9.f,
         {0.f, (1.f - portraitH) * 0.5f, 1.f, portraitH}},
        {"portrait, portrait design", 1080, 1920, 9.f, 19.5f, {0.f, -0.109375f, 1.f, 1.21875f}},
        {"square counts as portrait", 1000, 1000, 2.f, 1.f, {0.f, 0.25f, 1.f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        // The screen size must be set before the first step, because the fit happens once.
        world.SetScreenSize(c.w, c.h);
        engine::GameObject& o = world.CreateObject("Camera");
        auto* cam = o.AddComponent<engine::Camera>();
        auto* fit = o.AddComponent<ca::CameraFixedResolution>();
        fit->ScaleWithWidth = c.a;
        fit->ScaleWithHight = c.b;
        world.Step(kDt);
        EXPECT_EQ(fit->MAIN_CAMERA.Get(), cam);
        EXPECT_NEAR(cam->viewport.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(cam->viewport.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(cam->viewport.width, c.expected.width, 1e-6f);
        EXPECT_NEAR(cam->viewport.height, c.expected.height, 1e-6f);
    }
}

TEST(Viewport, LandscapeWorkedNumbers) {
    engine::World world;
    world.SetScreenSize(1920, 1080);
    engine::GameObject& o = world.CreateObject("Camera");
    o.AddComponent<engine::Camera>();
    auto* fit = o.AddComponent<ca::CameraFixedResolution>();
    EXPECT_EQ(fit->ScaleWithWidth, 19.5f);
    EXPECT_EQ(fit->ScaleWithHight, 9.f);
    world.Step(kDt);  // fits before its first frame
    // 1080 * 19.5 / 9 = 2340 pixels of width, and 2340 / 1920 = 1.21875. The viewport is wider
    // than the screen and centred, so x is (1 - 1.21875) / 2 = -0.109375. The matching height,
    // 1920 * 9 / 19.5, is worked out too, though the viewport keeps its full height.
    EXPECT_EQ(fit->widthShoudSize, 2340.f);
    EXPECT_EQ(fit->rectwidth, 1.21875f);
    EXPECT_NEAR(fit->heightShoudSize, 886.15381f, 1e-3f);
    // Later screen changes are not followed.
    world.SetScreenSize(1080, 1920);
    world.Step(kDt);
    EXPECT_EQ(o.GetComponent<engine::Camera>()->viewport,
              (engine::Rect{-0.109375f, 0.f, 1.21875f, 1.f}));
}

TEST(Viewport, NeedsACameraOnItsObject) {
    engine::World world;
    auto* fit = world.CreateObject("NoCamera").AddComponent<ca::CameraFixedResolution>();
    // Calls the fit directly instead of stepping the world, so the exception reaches the test from
    // this call.
    EXPECT_THROW(fit->ScreeneResolution(), engine::MissingReferenceError);
}

// ---------------------------------------------------------------- scene checks

TEST(RigScene, DurationsThatWouldDivideByZeroAreRefused) {
    struct Case {
        const char* component;
        const char* field;
    };
    // Each snippet becomes a component of the object "Obj", so "/Obj" refers to its own object.
    // Equal follower times are refused because the ease-out phase would last 0 s. A null camera
    // and an absent one give different messages.
    const std::vector<Case> cases = {
        {R"({"type": "CameraShake", "effectTime": 0})", "field effectTime: must be positive"},
        {R"({"type": "CameraFollowRot", "m_transFollow": "/Obj", "m_nTimeLen": 0.5, "m_nEndTimeLen": 0.5})",
         "field m_nEndTimeLen: must be greater than m_nTimeLen"},
        {R"({"type": "CameraFollowRot", "m_transFollow": "/Obj", "m_nTimeLen": -1, "m_nEndTimeLen": 0.5})",
         "field m_nTimeLen: must not be negative"},
        {R"({"type": "CameraFollowPos", "m_transFollow": "/Obj", "m_nTimeLen": -0.1})",
         "field m_nTimeLen: must not be negative"},
        {R"({"type": "CameraFixedResolution", "ScaleWithHight": 0})",
         "field ScaleWithHight: must be positive"},
        {R"({"type": "FadeOwner", "m_CameraFade": {"m_transCamera": "/Obj", "m_nSmoothTime": 0}})",
         "field m_CameraFade.m_nSmoothTime: must be positive"},
        {R"({"type": "FadeOwner", "m_CameraFade": {"m_transCamera": null, "m_nSmoothTime": 1}})",
         "field m_CameraFade.m_transCamera: must name the camera object"},
        {R"({"type": "FadeOwner", "m_CameraFade": {"m_nSmoothTime": 1}})",
         "field m_CameraFade.m_transCamera: missing required value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        engine::World world;
        ca::RegisterCameraRigComponents(world.Types());
        world.Types().Register<FadeOwner>();
        engine::SceneLoader loader(world, ".");
        // Stays in place if the load succeeds, so the search below fails and prints "(loaded)"
        // instead of an empty message.
        std::string error = "(loaded)";
        try {
            loader.LoadSceneText(std::string(R"({"objects": [{"name": "Obj", "components": [)") +
                                     c.component + "]}]}",
                                 "scenes/rig.json");
        } catch (const engine::SceneError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

TEST(RigScene, GoodValuesLoad) {
    engine::World world;
    ca::RegisterCameraRigComponents(world.Types());
    world.Types().Register<FadeOwner>();
    engine::SceneLoader loader(world, ".");
    // Covers the accepted edge: a follow time of 0 is valid for both followers, as long as the
    // rotation's end time is greater. "/Rig" names the object that is being loaded.
    loader.LoadSceneText(R"({"objects": [{"name": "Rig", "components": [
        {"type": "CameraFollowPos", "m_transFollow": "/Rig", "m_nTimeLen": 0, "m_isApplyX": true},
        {"type": "CameraFollowRot", "m_transFollow": "/Rig", "m_nTimeLen": 0, "m_nEndTimeLen": 0.4},
        {"type": "CameraShake", "effectTime": 0.5, "shakeQuake": [[0, 1], [1, 0]]},
        {"type": "FadeOwner", "m_CameraFade": {"m_transCamera": "/Rig", "m_nSmoothTime": 0.3,
                                                "m_v3EachChange": [0, 2, -1.5]}}]}]})",
                         "scenes/rig.json");
    engine::GameObject* rig = world.FindObject("Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(rig->GetComponent<ca::CameraFollowPos>()->m_isApplyX);
    EXPECT_EQ(rig->GetComponent<ca::CameraFollowRot>()->m_nEndTimeLen, 0.4f);
    EXPECT_EQ(rig->GetComponent<ca::CameraShake>()->shakeQuake.Evaluate(1.f), 0.f);
    const ca::CameraFade& fade = rig->GetComponent<FadeOwner>()->m_CameraFade;
    EXPECT_EQ(fade.m_transCamera.Get(), rig);
    EXPECT_EQ(fade.m_v3EachChange, (Vec3{0.f, 2.f, -1.5f}));
}

}  // namespace
