// Effect pools: cloning, reuse after take-back, one take-back per frame, locked templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arena/EffectManage.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/World.h"

namespace ca {
namespace {

constexpr float kFrame = 1.f / 60.f;
// 30 frames of kFrame.
constexpr float kEffectSeconds = 0.5f;

class EffectPools : public ::testing::Test {
protected:
    // Pool 0: a plain effect of kEffectSeconds; pool 1: a locked one; pool 2: no template.
    EffectPools() {
        RegisterArenaComponents(world.Types());
        engine::GameObject& o = world.CreateObject("EffectManage");
        manage = o.AddComponent<EffectManage>();
        EffectDestory& pools = manage->m_effectDestory;
        pools.m_effs.resize(3);
        pools.m_effs[0].m_preEffect = &Template("Spark", false);
        pools.m_effs[1].m_preEffect = &Template("Smoke", true);
    }

    // Builds a template whose root stands at y = 5. Tests create effects at y = 0, so a clone that
    // kept the template's position would fail their position checks.
    EffectItem& Template(const std::string& name, bool isLock) {
        engine::GameObject& root = world.CreateTemplate(name);
        root.SetPosition({0, 5, 0});
        EffectItem& item = *root.AddComponent<EffectItem>();
        item.m_isLock = isLock;
        // No particles: the effect plays exactly as long as its system emits.
        engine::GameObject& child = world.CreateObject("Burst", &root);
        auto& ps = *child.AddComponent<engine::ParticleSystem>();
        ps.looping = false;
        // The system does not start by itself, so a playing effect shows that creating it from the
        // pool started it.
        ps.playOnAwake = false;
        ps.duration = kEffectSeconds;
        ps.emissionRate = 0.f;
        return item;
    }

    EffectBase& Pool(int type) {
        return manage->m_effectDestory.m_effs.at(static_cast<size_t>(type));
    }
    EffectItem* Create(int type, Vec3 pos = {1, 0, 2}) {
        return manage->m_effectDestory.CreateEffect(pos, type);
    }
    // A template, so that one search serves both the idle queue and the list of instances in use.
    template <class List>
    static bool Holds(const List& list, const EffectItem* e) {
        return std::find(list.begin(), list.end(), e) != list.end();
    }

    engine::World world;
    EffectManage* manage = nullptr;
};

TEST_F(EffectPools, ClonesWhenNoInstanceIsIdleAndReusesOneOnlyAfterItIsTakenBack) {
    EffectItem* first = Create(0, {3, 0, 4});
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->gameObject().IsTemplate());
    EXPECT_EQ(first->gameObject().Position(), (Vec3{3, 0, 4}));
    EXPECT_TRUE(first->isPlaying());
    ASSERT_EQ(first->m_pss.size(), 1u);

    world.Step(kFrame);
    // Stopped after the step, so the instance is finished yet still listed as in use. Take-back
    // happens during a step, which is why the next Create has to clone.
    first->Stop();  // finished, but its pool has not looked yet
    ASSERT_FALSE(first->isPlaying());
    EffectItem* second = Create(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    world.Step(kFrame);  // takes the finished one back
    EXPECT_TRUE(Holds(Pool(0).m_queueEffects, first));
    EXPECT_FALSE(Holds(Pool(0).m_listUsing, first));
    // Clones are root objects, so an unchanged root count proves that the next request reused one.
    const size_t objects = world.Roots().size();
    EffectItem* third = Create(0, {7, 0, 7});
    EXPECT_EQ(third, first);
    EXPECT_EQ(world.Roots().size(), objects);
    EXPECT_EQ(third->gameObject().Position(), (Vec3{7, 0, 7}));
    EXPECT_TRUE(third->isPlaying());
}

TEST_F(EffectPools, TakesBackOneFinishedInstancePerFrameEarliestFirst) {
    std::vector<EffectItem*> items;
    // All ten start in the same frame and therefore end together, which leaves the pool with ten
    // candidates at once.
    for (int i = 0; i < 10; ++i) items.push_back(Create(0));
    int frames = 0;
    // The limit of 120 frames, 2 s or four effect lengths, keeps the loop from running forever if
    // nothing is taken back.
    while (Pool(0).m_queueEffects.empty() && frames < 120) {
        world.Step(kFrame);
        ++frames;
    }
    ASSERT_EQ(Pool(0).m_queueEffects.size(), 1u)
        << "nothing taken back after " << frames << " frames";
    // One frame of slack is allowed below the effect's length.
    EXPECT_GE(frames * kFrame, kEffectSeconds - kFrame);
    for (EffectItem* e : items) EXPECT_FALSE(e->isPlaying());  // all ten ended together
    // Each step moves one instance: at n = 2 the queue holds 2 and 8 remain in use, and at n = 10
    // none remain.
    for (size_t n = 2; n <= items.size(); ++n) {
        world.Step(kFrame);
        EXPECT_EQ(Pool(0).m_queueEffects.size(), n);
        EXPECT_EQ(Pool(0).m_listUsing.size(), items.size() - n);
    }
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(Pool(0).m_queueEffects[i], items[i]) << i;
}

TEST_F(EffectPools, APlayingInstanceDoesNotHoldBackLaterFinishedOnes) {
    // Created first, so it stands ahead of the finished ones in creation order. The two frames
    // stepped below are far shorter than its 30-frame length.
    EffectItem* playing = Create(0);
    EffectItem* done1 = Create(0);
    EffectItem* done2 = Create(0);
    done1->Stop();
    done2->Stop();
    // Two steps, because one finished instance is taken back per frame.
    world.Step(kFrame);
    world.Step(kFrame);
    ASSERT_EQ(Pool(0).m_queueEffects.size(), 2u);
    EXPECT_EQ(Pool(0).m_queueEffects[0], done1);
    EXPECT_EQ(Pool(0).m_queueEffects[1], done2);
    EXPECT_TRUE(Holds(Pool(0).m_listUsing, playing));
}

TEST_F(EffectPools, LockedTemplateClonesEveryTime) {
    std::vector<EffectItem*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Create(1));
        ASSERT_NE(items.back(), nullptr);
        // 60 frames are 1 s, twice the effect's length, so an unlocked instance would have been
        // taken back and reused by the next Create.
        for (int f = 0; f < 60; ++f) world.Step(kFrame);  // well past the effect's length
    }
    EXPECT_NE(items[0], items[1]);
    EXPECT_NE(items[1], items[2]);
    EXPECT_NE(items[0], items[2]);
    for (EffectItem* e : items) {
        EXPECT_TRUE(e->isPlaying());
        // The particle system has ended while the item still reports playing; that is what keeps a
        // locked instance out of the idle queue.
        EXPECT_FALSE(e->m_pss.at(0)->IsPlaying());
    }
    EXPECT_TRUE(Pool(1).m_queueEffects.empty());
    EXPECT_EQ(Pool(1).m_listUsing.size(), 3u);
}

TEST_F(EffectPools, ACloneOfATemplatePartTakesItsWorldRotation) {
    engine::GameObject& holder = world.CreateTemplate("Effects");
    // The turn is on the parent while the part has no rotation of its own. A clone that copied the
    // local rotation would face +z; with the world rotation it faces +x.
    holder.SetLocalEulerAngles({0, 90, 0});
    engine::GameObject& part = world.CreateObject("Cone", &holder);
    EffectItem& item = *part.AddComponent<EffectItem>();
    Pool(2).m_preEffect = &item;
    EffectItem* e = Create(2);
    ASSERT_NE(e, nullptr);
    const Vec3 forward = e->gameObject().Forward();
    EXPECT_NEAR(forward.x, 1.f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.f, 1e-5f);
}

TEST_F(EffectPools, RequestsWithNoUsablePoolPlayNothing) {
    const size_t objects = world.Roots().size();
    // Three pools have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(Create(3), nullptr);  // equal to the number of pools
    EXPECT_EQ(Create(2), nullptr);  // a pool without a template
    EXPECT_EQ(world.Roots().size(), objects);
}

TEST_F(EffectPools, PrewarmFillsTheIdleQueueAndLeavesHandedOutOnesAlone) {
    Pool(0).m_nPrewarm = 3;
    // This clone is made before prewarming and does not count towards it: the queue must still
    // reach 3.
    EffectItem* early = Create(0);  // handed out before the manager's first frame
    world.Step(kFrame);
    EXPECT_EQ(Pool(0).m_queueEffects.size(), 3u);
    EXPECT_TRUE(Holds(Pool(0).m_listUsing, early));
    // Counted after prewarming, so the three requests below must not add a root.
    const size_t objects = world.Roots().size();
    for (int i = 0; i < 3; ++i) ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(world.Roots().size(), objects) << "the prewarmed instances are used before any clone";
}

}  // namespace
}  // namespace ca
