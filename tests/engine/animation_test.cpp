// The animation controller: switching, cross-fades over a normalised transition, clip time
// and the error line for a state that does not exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Frame times that add up exactly in float.
constexpr float kDt = 0.0625f;

// Gives tests an animator with five states on an object inside a parent, so that messages have a
// path to show.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& o = world.CreateObject("Crowd");
        member = &world.CreateObject("Member", &o);
        anim = member->AddComponent<Animator>();
        // Each entry is name, length in seconds, loop and speed. Win runs at double speed, Attack
        // and Dead do not loop, and together they cover the ways time can pass.
        anim->states = {{"Run", 2.5f, true, 1.f},
                        {"idle", 2.f, true, 1.f},
                        {"Win", 1.f, true, 2.f},
                        {"Attack", 0.5f, false, 1.f},
                        {"Dead", 1.25f, false, 1.f}};
        // Not the first in the list, so it can be told apart from the fallback to the first state.
        anim->defaultState = "idle";
    }
    // Eight frames make half a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    World world;
    GameObject* member = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultState) {
    EXPECT_EQ(anim->CurrentState(), "idle");
    Frames(8);  // 0.5 s of a 2 s loop
    EXPECT_EQ(anim->CurrentState(), "idle");
    // Normalised time is the share of the clip played: 0.5 s of 2 s.
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);

    // With none named, the first state is the default.
    Animator* other = world.CreateObject("Other").AddComponent<Animator>();
    other->states = anim->states;
    EXPECT_EQ(other->CurrentState(), "Run");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndTimeFollowsLengthSpeedAndLoop) {
    struct Case {
        const char* state;
        float seconds;
        float normalized;
        float clipTime;
    };
    // Normalised time is seconds times speed divided by length, and clip time is the position
    // inside the clip. Win after 1.25 s: 1.25 * 2 / 1 = 2.5, two loops and half a clip, so 0.5 s.
    // Attack after 2 s would be 4, but without a loop it stops at 1.
    const std::vector<Case> cases = {
        {"Run", 1.25f, 0.5f, 1.25f},
        {"Run", 3.75f, 1.5f, 1.25f},  // looping: the whole part counts loops
        {"Win", 0.25f, 0.5f, 0.5f},   // speed 2
        {"Win", 1.25f, 2.5f, 0.5f},
        {"Attack", 0.25f, 0.5f, 0.25f},
        {"Attack", 2.f, 1.f, 0.5f},  // does not loop: holds its last pose
        {"Dead", 1.25f, 1.f, 1.25f},
    };
    for (const Case& c : cases) {
        // Starting from zero each time is what lets the cases share one animator, even when two in
        // a row use the same state.
        anim->Play(c.state);
        EXPECT_EQ(anim->CurrentState(), c.state);
        EXPECT_EQ(anim->NormalizedTime(), 0.f) << c.state;
        EXPECT_FALSE(anim->IsInTransition());
        // Frame time is a power of two and the case times are multiples of it, so the cast loses
        // no frame.
        Frames(static_cast<int>(c.seconds / kDt));
        EXPECT_FLOAT_EQ(anim->NormalizedTime(), c.normalized) << c.state << " after " << c.seconds;
        EXPECT_FLOAT_EQ(anim->StateTime(), c.clipTime) << c.state << " after " << c.seconds;
    }
}

TEST_F(AnimatorTest, FrameTimeIsScaled) {
    anim->Play("Run");
    world.SetTimeScale(0.5f);
    Frames(8);  // 0.5 s unscaled, 0.25 s of game time
    EXPECT_FLOAT_EQ(anim->StateTime(), 0.25f);
    world.SetTimeScale(0.f);
    // At scale 0 frames still run, but no game time passes, so the clip stands still.
    Frames(8);
    EXPECT_FLOAT_EQ(anim->StateTime(), 0.25f);
}

TEST_F(AnimatorTest, PlayingTheCurrentStateRestartsIt) {
    anim->Play("Attack");
    Frames(4);
    ASSERT_GT(anim->NormalizedTime(), 0.f);
    // Play starts over even if the state is already current, unlike CrossFade, which leaves it
    // running.
    anim->Play("Attack");
    EXPECT_EQ(anim->NormalizedTime(), 0.f);
}

TEST_F(AnimatorTest, CrossFadeBlendsOverTheNormalisedTransition) {
    Frames(2);  // idle at 0.125 s
    const int idle = anim->StateIndex("idle");
    // 0.1 of Run's 2.5 s: 0.25 s, four frames.
    anim->CrossFade("Run", 0.1f);
    // The new state is current from the first moment of the fade; the old one is reachable only as
    // the previous state, and the weight tells how far the new one has come in.
    EXPECT_EQ(anim->CurrentState(), "Run");
    EXPECT_EQ(anim->NormalizedTime(), 0.f);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(anim->PreviousStateIndex(), idle);
    EXPECT_FLOAT_EQ(anim->BlendWeight(), 0.f);

    Frames(3);
    EXPECT_TRUE(anim->IsInTransition());
    // Three frames are 0.1875 s of a 0.25 s fade, so 0.75. The old clip was at 0.125 s and has
    // reached 0.3125 s.
    EXPECT_FLOAT_EQ(anim->BlendWeight(), 0.75f);
    EXPECT_EQ(anim->PreviousStateIndex(), idle);
    EXPECT_FLOAT_EQ(anim->PreviousStateTime(), 0.3125f);  // the old clip keeps running
    EXPECT_FLOAT_EQ(anim->StateTime(), 0.1875f);

    Frames(1);
    // The fourth frame completes the fade: the previous state is forgotten, its index becomes -1,
    // and the weight rests at 1.
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->BlendWeight(), 1.f);
    EXPECT_EQ(anim->PreviousStateIndex(), -1);
    EXPECT_EQ(anim->CurrentState(), "Run");
    EXPECT_FLOAT_EQ(anim->StateTime(), 0.25f);
}

TEST_F(AnimatorTest, CrossFadeToTheCurrentStateKeepsItRunning) {
    anim->CrossFade("Run", 0.1f);
    // Six frames outlast the four-frame fade, so Run is playing alone when it is asked for again.
    Frames(6);
    const float before = anim->NormalizedTime();
    anim->CrossFade("Run", 0.1f);
    EXPECT_EQ(anim->NormalizedTime(), before);
    EXPECT_FALSE(anim->IsInTransition());
    // Also in the middle of the fade into it.
    anim->CrossFade("Attack", 0.5f);
    Frames(1);
    anim->CrossFade("Attack", 0.5f);
    EXPECT_FLOAT_EQ(anim->BlendWeight(), 0.25f);
}

TEST_F(AnimatorTest, CrossFadeDuringAFadeLeavesTheStateBeingFadedIn) {
    anim->CrossFade("Run", 0.1f);
    Frames(2);
    // Only two states are blended at a time. Run was half faded in and now becomes the one to
    // leave, at the 0.125 s it had reached, while idle is dropped.
    anim->CrossFade("Win", 0.5f);
    EXPECT_EQ(anim->CurrentState(), "Win");
    EXPECT_EQ(anim->PreviousStateIndex(), anim->StateIndex("Run"));
    EXPECT_FLOAT_EQ(anim->PreviousStateTime(), 0.125f);
    EXPECT_FLOAT_EQ(anim->BlendWeight(), 0.f);
    // A Play ends any fade.
    anim->Play("Dead");
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimatorTest, UnknownStateLogsOneErrorAndKeepsTheCurrentState) {
    anim->Play("Attack");
    Frames(2);
    const float time = anim->NormalizedTime();
    // Capturing starts after the valid calls, so only the three bad ones are counted.
    LogCapture log;
    anim->Play("Jump");
    anim->CrossFade("Sleep", 0.1f);
    anim->Play("run");  // names are case sensitive
    ASSERT_EQ(log.Errors().size(), 3u);
    // The messages give the path from the parent down, so the object can be found, and the name
    // that was asked for.
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Crowd/Member\""), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Jump\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Sleep\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"run\""), 1);
    EXPECT_EQ(anim->CurrentState(), "Attack");
    // No frame has run since the time was read, so an exact match shows that the failed calls did
    // not restart the clip.
    EXPECT_EQ(anim->NormalizedTime(), time);
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimatorTest, DeactivationReturnsToTheDefaultState) {
    // The fade lasts 0.2 of 1.25 s, 0.25 s, so two frames leave it halfway when the object is
    // switched off.
    anim->CrossFade("Dead", 0.2f);
    Frames(2);
    member->SetActive(false);
    EXPECT_EQ(anim->CurrentState(), "idle");
    EXPECT_FALSE(anim->IsInTransition());
    // A state asked for while inactive is kept for the next activation.
    anim->Play("Win");
    member->SetActive(true);
    EXPECT_EQ(anim->CurrentState(), "Win");
}

class AnimatorScene : public ::testing::Test {
protected:
    // Wraps one component in a scene with a single object and returns the error text, or an empty
    // string when it loads.
    std::string Load(const std::string& component) {
        try {
            loader.LoadSceneText(
                R"({"objects": [{"name": "Member", "components": [)" + component + "]}]}",
                "scenes/member.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    World world;
    // Must come after world, since members are built in the order they are declared and the loader
    // is given the world.
    SceneLoader loader{world, std::filesystem::temp_directory_path().string()};
};

TEST_F(AnimatorScene, StatesLoadFromSceneData) {
    ASSERT_EQ(Load(R"({"type": "Animator", "defaultState": "Dead", "states": [
        {"name": "Run", "length": 0.8},
        {"name": "Dead", "length": 1.5, "loop": false, "speed": 0.5}]})"),
              "");
    auto* anim = world.FindObject("Member")->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->CurrentState(), "Dead");
    ASSERT_EQ(anim->states.size(), 2u);
    // Run gives neither loop nor speed in its data, so this checks that looping is the default.
    EXPECT_TRUE(anim->states[0].loop);
    EXPECT_FALSE(anim->states[1].loop);
    EXPECT_EQ(anim->states[1].speed, 0.5f);
}

TEST_F(AnimatorScene, BadStatesGiveOneErrorLine) {
    struct Case {
        const char* component;
        const char* fragment;
    };
    // One broken rule per case. The fragment names the field, with the index of the state for
    // faults inside the list, so the message leads to the exact entry.
    const std::vector<Case> cases = {
        {R"({"type": "Animator", "states": [{"name": "Run", "length": 1}, {"name": "Win", "length": 0}]})",
         "field states[1].length: a state's length must be above 0 seconds"},
        {R"({"type": "Animator", "states": [{"name": "Run", "length": 1}, {"name": "Run", "length": 2}]})",
         "field states[1].name: state \"Run\" is named twice"},
        {R"({"type": "Animator", "states": [{"name": "Run"}]})",
         "field states[0].length: missing required value"},
        {R"({"type": "Animator", "states": [{"name": "Run", "length": 1, "speed": -1}]})",
         "field states[0].speed: a state's speed must not be negative"},
        {R"({"type": "Animator", "states": []})",
         "field states: an animator needs at least one state"},
        {R"({"type": "Animator", "defaultState": "Fly", "states": [{"name": "Run", "length": 1}]})",
         "field defaultState: no state named \"Fly\""},
    };
    for (const Case& c : cases) {
        std::string error = Load(c.component);
        // Searched for as parts, since the full message also holds text that is not fixed here. A
        // component that loaded would return an empty string and fail both checks.
        EXPECT_NE(error.find("scenes/member.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.component << " gave: " << error;
    }
}

}  // namespace
