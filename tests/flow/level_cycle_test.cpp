// The level cycle on the real main scene, frame by frame: the turn from the fade-in to play,
// the three ways a round ends, next level and retry.

#include <gtest/gtest.h>

#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Animation.h"
#include "engine/Particles.h"
#include "engine/Ui.h"
#include "flow/GameMain.h"
#include "flow/ImageEffects.h"
#include "flow/Screens.h"
#include "support/GameScene.h"

using namespace ca;
using testsupport::GameScene;

namespace {

void EmptyCrowd(Role& crowd) {
    while (!crowd.m_listItems.empty()) {
        RoleItem* m = crowd.m_listItems.back().Get();
        crowd.RemoveOne(m);
    }
}

int FramesFor(float seconds) { return static_cast<int>(seconds * 60.f + 0.5f); }

}  // namespace

TEST(LevelCycle, TurnFromFadeInToPlay) {
    GameScene s(7);
    auto& mask = *s.world().FindObject("UI/Loading/Mask")->GetComponent<ImageFadeEffect>();
    s.Step();  // GameMain's first frame: level 0 begins
    EXPECT_EQ(s.analytics.reports, (std::vector<std::string>{"start 0"}));
    EXPECT_FALSE(s.game().m_isReady2Play);
    // The overlay is opaque at start, so the fade-in ends at once and the old level is cleared
    // in the same frame; the player's colour is logged.
    EXPECT_EQ(s.log.Count(engine::LogLevel::Info, "m_nPlayerColorIndex "), 1);
    EXPECT_FALSE(s.game().m_objCurLevel);
    // One frame's wait, then the warm-up: one member type per frame, 50 members each.
    for (int type = 0; type < 4; ++type) {
        s.Step();
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(s.registry().m_dicRoleItem.at(t)->m_queueObjs.size(), t <= type ? 50u : 0u) << type << " " << t;
        }
    }
    EXPECT_FALSE(s.registry().m_hasCreateCache);
    s.Step();
    EXPECT_TRUE(s.registry().m_hasCreateCache);
    // The player is reset and the level cloned; its crowds start in the next frame.
    EXPECT_EQ(s.player().Count(), 10);
    EXPECT_TRUE(s.player().IsStopUpdate);
    ASSERT_TRUE(s.game().m_objCurLevel);
    s.Step(2);
    ASSERT_FALSE(s.Enemies().empty());
    EXPECT_EQ(s.registry().m_listRoles.size(), s.Enemies().size());
    for (AIPlayer* e : s.Enemies()) {
        EXPECT_TRUE(e->IsStopUpdate) << "computer crowds wait for the start of play";
        EXPECT_NE(e->m_nColorGroup.m_material, s.player().m_nColorGroup.m_material);
    }
    // The ready screen is up and the overlay fades out.
    EXPECT_TRUE(s.Active("UI/Ready"));
    EXPECT_TRUE(mask.m_isPlaying);
    // A tap before the fade-out ends is honoured once it has ended.
    s.TapObject("UI/Ready/Tap");
    EXPECT_TRUE(s.game().m_isReady2Play) << "the tap sets the flag itself";
    EXPECT_FALSE(s.Active("UI/Gaming"));
    ASSERT_TRUE(s.StepUntil([&] { return s.Active("UI/Gaming"); }, 120));
    EXPECT_FALSE(s.Active("UI/Loading/Mask"));
    EXPECT_FALSE(s.Active("UI/Ready"));
    EXPECT_FALSE(s.player().IsStopUpdate);
    EXPECT_EQ(s.player().m_v3Dir, (Vec3{0, 0, 1}));
    for (AIPlayer* e : s.Enemies()) EXPECT_FALSE(e->IsStopUpdate);
    EXPECT_TRUE(s.log.Errors().empty()) << s.log.Errors().front();
}

TEST(LevelCycle, TapAfterTheFadeOutStartsPlayAtTheNextTest) {
    GameScene s(3);
    s.RunToReady();
    s.Step(30);
    EXPECT_FALSE(s.Active("UI/Gaming")) << "no play without a tap";
    s.TapObject("UI/Ready/Tap");
    // The click lands on the release frame; play starts at the sequence's next test.
    EXPECT_TRUE(s.Active("UI/Gaming") || (s.Step(), s.Active("UI/Gaming")));
}

namespace {
struct RoundEnd {
    const char* name;
    std::function<void(GameScene&)> end;
    bool won;
    bool waitsForFight;
    bool winEffect;
};
}  // namespace

TEST(LevelCycle, ThreeWaysARoundEnds) {
    const RoundEnd cases[] = {
        {"player wiped out", [](GameScene& s) { EmptyCrowd(s.player()); }, false, true, false},
        {"last computer crowd wiped out",
         [](GameScene& s) {
             for (AIPlayer* e : s.Enemies()) EmptyCrowd(*e);
         },
         true, true, true},
        {"time-out, player largest",
         [](GameScene& s) {
             s.player().AddItem(200);
             auto& screen = *s.world().FindObject("UI/Gaming")->GetComponent<UI_Gameing>();
             screen.m_nCount = 0.01f;
         },
         true, false, true},
        {"time-out, player not largest",
         [](GameScene& s) {
             s.Enemies().front()->AddItem(200);
             auto& screen = *s.world().FindObject("UI/Gaming")->GetComponent<UI_Gameing>();
             screen.m_nCount = 0.01f;
         },
         false, false, false},
    };
    for (const RoundEnd& c : cases) {
        SCOPED_TRACE(c.name);
        GameScene s(11);
        s.RunToPlay();
        // Keep crowds apart so no fight of their own ends the round.
        s.player().m_nSpeed = 0.f;
        for (AIPlayer* e : s.Enemies()) e->m_nSpeed = 0.f;
        s.analytics.reports.clear();
        c.end(s);
        // A time-out needs one frame of the countdown to fire.
        if (!c.waitsForFight && !s.game().ResultShown()) s.Step();
        ASSERT_TRUE(s.game().ResultShown());
        EXPECT_EQ(s.analytics.reports, (std::vector<std::string>{std::string("finish ") + (c.won ? "won" : "lost") + " 0 0"}));
        const float fight = BattleLogic::Instance()->m_nAttackTime + BattleLogic::Instance()->m_nDeadTime;
        const float expected = (c.waitsForFight ? fight : 0.f) + (c.winEffect ? 1.f : 0.f);
        int frames = 0;
        while (!s.Active("UI/Result") && frames < 600) {
            s.Step();
            ++frames;
            if (frames == 2) {
                EXPECT_EQ(s.Active("WinEffect"), c.winEffect && !c.waitsForFight);
            }
        }
        EXPECT_NEAR(frames, FramesFor(expected), 1) << "frames until the result screen";
        EXPECT_TRUE(s.player().IsStopUpdate);
        EXPECT_FALSE(s.Active("UI/Gaming"));
        EXPECT_EQ(s.Active("UI/Result/Win"), c.won);
        EXPECT_EQ(s.Active("UI/Result/Lose"), !c.won);
        EXPECT_EQ(s.Active("WinEffect"), c.winEffect);
        for (auto& m : s.player().m_listItems) {
            auto* anim = m->m_animator.Get();
            ASSERT_NE(anim, nullptr);
            EXPECT_EQ(anim->CurrentState(), "Win") << "the player's members play the win pose either way";
        }
    }
}

TEST(LevelCycle, SecondResultInOneRoundIsIgnored) {
    GameScene s(5);
    s.RunToPlay();
    s.analytics.reports.clear();
    s.game().ShowResult(false, false);
    s.game().ShowResult(true, false);
    EXPECT_EQ(s.analytics.reports, (std::vector<std::string>{"finish lost 0 0"}));
    EXPECT_EQ(s.world().SequenceCount(), 1u) << "one result sequence";
    ASSERT_TRUE(s.StepUntil([&] { return s.Active("UI/Result"); }, 300));
    EXPECT_TRUE(s.Active("UI/Result/Lose"));
}

TEST(LevelCycle, NextLevelWrapsAndRetryReportsTheSameLevel) {
    GameScene s(2);
    s.RunToPlay();
    const int last = static_cast<int>(s.game().m_Levels.size()) - 1;
    s.game().m_nCurLevel = last;
    EmptyCrowd(s.player());
    ASSERT_TRUE(s.StepUntil([&] { return s.Active("UI/Result"); }, 300));
    s.analytics.reports.clear();
    s.TapObject("UI/Result/Next");  // accepted after a loss too
    EXPECT_EQ(s.game().m_nCurLevel, 0);
    EXPECT_EQ(s.analytics.reports, (std::vector<std::string>{"start 0"}));
    EXPECT_FALSE(s.Active("UI/Result"));

    s.RunToPlay();
    EmptyCrowd(s.player());
    ASSERT_TRUE(s.StepUntil([&] { return s.Active("UI/Result"); }, 300));
    s.analytics.reports.clear();
    s.TapObject("UI/Result/Retry");
    EXPECT_EQ(s.game().m_nCurLevel, 0);
    EXPECT_EQ(s.analytics.reports, (std::vector<std::string>{"start 0"}));
    s.RunToReady();
    EXPECT_EQ(s.world().FindObject("UI/Ready/LevelNumber")->GetComponent<engine::Text>()->text, "1");
    EXPECT_EQ(s.player().Count(), 10) << "the player's crowd is reset";
    EXPECT_TRUE(s.player().gameObject().ActiveSelf());
}
