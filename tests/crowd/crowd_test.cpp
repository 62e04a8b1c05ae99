// Crowds, members, the registry and fights, on the real main scene.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "arena/EffectManage.h"
#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleItem.h"
#include "crowd/RoleManage.h"
#include "engine/Animation.h"
#include "engine/Physics.h"
#include "flow/GameMain.h"
#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"
#include "formation/PointCtrl.h"
#include "support/GameScene.h"

using namespace ca;
using testsupport::GameScene;

namespace {

// A level in play with every crowd standing still and far apart.
struct Frozen {
    GameScene s{21};
    // level: which template plays first (level 7 has four computer crowds).
    explicit Frozen(int level = 0) {
        // Must happen before RunToPlay, which starts the first entry. Zero leaves the levels as
        // they are.
        if (level) s.game().m_Levels[0] = s.game().m_Levels[static_cast<size_t>(level)];
        s.RunToPlay();
        s.player().m_nSpeed = 0.f;
        auto enemies = s.Enemies();
        for (size_t i = 0; i < enemies.size(); ++i) {
            enemies[i]->m_nSpeed = 0.f;
            // A search period this long does not run out during a test, so a crowd picks no target
            // unless the test shortens it.
            enemies[i]->m_nCheckTimeLen = 1e9f;
            // Crowds stand in pairs at x -8 and 8. The integer division moves back one row after
            // two crowds: 0 and 1 at z 12, 2 and 3 at z 6.
            enemies[i]->gameObject().SetPosition({-8.f + 16.f * static_cast<float>(i % 2), 0, 12.f - 6.f * static_cast<float>(i / 2)});
        }
        // The far end from the computer crowds, so no contact happens until a test moves
        // something.
        s.player().gameObject().SetPosition({0, 0, -12});
        s.Step(40);  // glides end
    }
    AIPlayer& enemy() { return *s.Enemies().front(); }
};

// Counts the idle members of one type, not those in use. An unknown type throws from at().
int Pooled(RoleManage& rm, int type) { return static_cast<int>(rm.m_dicRoleItem.at(type)->m_queueObjs.size()); }

}  // namespace

TEST(Fight, TouchRemovesOneFromEachCrowdAtOnceAndFreesBothAfterThePhases) {
    Frozen f;
    GameScene& s = f.s;
    AIPlayer& e = f.enemy();
    const int playerBefore = s.player().Count();
    const int enemyBefore = e.Count();
    // These raw pointers are still read after the fight, which works because the members are
    // deactivated and pooled, not destroyed.
    RoleItem* mine = s.player().m_listItems.front().Get();
    RoleItem* theirs = e.m_listItems.front().Get();
    // Put one enemy member onto one of the player's.
    theirs->gameObject().SetPosition(mine->gameObject().Position());
    // One frame is enough to find the contact, make one pack and take both members out of their
    // crowds.
    s.Step();
    BattleLogic& battle = *BattleLogic::Instance();
    ASSERT_EQ(battle.m_listPacks.size(), 1u);
    EXPECT_EQ(s.player().Count(), playerBefore - 1);
    EXPECT_EQ(e.Count(), enemyBefore - 1);
    EXPECT_EQ(mine->gameObject().Parent(), nullptr) << "fighters leave their crowds";
    EXPECT_EQ(theirs->gameObject().Parent(), nullptr);
    EXPECT_TRUE(mine->m_isInBattle && theirs->m_isInBattle);
    // With its collider off, a fighter cannot touch a further member and enter a second fight.
    EXPECT_FALSE(mine->m_Collider->Enabled());
    EXPECT_EQ(mine->m_animator->CurrentState(), "Attack");
    // Which of the two counts as touched is read from the pack, not assumed, since the rest of the
    // test depends on it: m_ri1 is the one that dies, m_ri2 keeps attacking.
    RoleItem* touched = battle.m_listPacks.front().m_ri1.Get();
    RoleItem* toucher = battle.m_listPacks.front().m_ri2.Get();
    ASSERT_TRUE(touched && toucher);
    // Death effects are kept by member type. The count is taken before the attack phase ends, so
    // the new effect shows as one more in use.
    EffectBase& deathPool = EffectManage::Instance()->m_effectDestory.m_effs.at(static_cast<size_t>(touched->m_nType));
    const size_t effectsBefore = deathPool.m_listUsing.size();

    // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest, as a product
    // such as 29.999 would otherwise be cut to 29.
    const int attack = static_cast<int>(battle.m_nAttackTime * 60.f + 0.5f);
    const int dead = static_cast<int>(battle.m_nDeadTime * 60.f + 0.5f);
    s.Step(attack);
    EXPECT_EQ(touched->m_animator->CurrentState(), "Dead") << "only the touched member dies";
    EXPECT_EQ(toucher->m_animator->CurrentState(), "Attack");
    EXPECT_EQ(deathPool.m_listUsing.size(), effectsBefore + 1);
    // Read while both fighters are still out of their pools, so their return can be seen.
    const int pooledBefore = Pooled(s.registry(), touched->m_nType);
    // The extra frame carries the fight past the end of its dead phase, where the pack is dropped
    // and both members are hidden.
    s.Step(dead + 1);
    EXPECT_TRUE(battle.m_listPacks.empty());
    EXPECT_FALSE(touched->gameObject().ActiveSelf());
    EXPECT_FALSE(toucher->gameObject().ActiveSelf());
    // At least one more, not exactly one: if both fighters were of this type the pool would grow
    // by two.
    EXPECT_GE(Pooled(s.registry(), touched->m_nType), pooledBefore + 1) << "both go back to their pools";
}

TEST(Fight, MembersOfOneCrowdNeverFight) {
    Frozen f;
    RoleItem* a = f.s.player().m_listItems[0].Get();
    RoleItem* b = f.s.player().m_listItems[1].Get();
    // Two members of the player's crowd are laid exactly on each other, the same overlap that
    // starts a fight between different crowds.
    b->gameObject().SetPosition(a->gameObject().Position());
    f.s.Step();
    EXPECT_TRUE(BattleLogic::Instance()->m_listPacks.empty());
}

TEST(Fight, LevelChangeEndsRunningFights) {
    Frozen f;
    GameScene& s = f.s;
    RoleItem* mine = s.player().m_listItems.front().Get();
    RoleItem* theirs = f.enemy().m_listItems.front().Get();
    theirs->gameObject().SetPosition(mine->gameObject().Position());
    s.Step();
    ASSERT_EQ(BattleLogic::Instance()->m_listPacks.size(), 1u);
    // Called while a fight is under way. The pack has to go with it, since it still refers to
    // members that are about to be reused.
    s.registry().ClearAll();
    EXPECT_TRUE(BattleLogic::Instance()->m_listPacks.empty());
    // A new crowd takes members from the pool; no old fight can hide them later.
    s.player().gameObject().SetActive(true);
    s.player().ResetRole();
    // Two seconds at 60 frames a second, in which a leftover fight would have the time to
    // deactivate a reused member.
    s.Step(120);
    for (auto& m : s.player().m_listItems) EXPECT_TRUE(m->gameObject().ActiveSelf());
}

TEST(Crowd, WallsReflectComputerCrowdsAndHoldThePlayer) {
    Frozen f;
    GameScene& s = f.s;
    // As used here, y is the upper z limit, w the lower z limit and z the right-hand x limit.
    const Vec4 w = s.game().m_v4Wall;
    AIPlayer& e = f.enemy();
    // Positions lie 0.1 inside a wall, so it is the crowd's radius that reaches it, not its
    // centre. In the corner both axes are over the limit but one call turns only x, leaving z for
    // a later one.
    struct Case {
        const char* name;
        Vec3 pos;
        Vec3 dir;
        Vec3 dirAfter;
    } cases[] = {
        {"top", {0, 0, w.y - 0.1f}, {0.6f, 0, 0.8f}, {0.6f, 0, -0.8f}},
        {"corner: only x this frame", {w.z - 0.1f, 0, w.y - 0.1f}, {0.6f, 0, 0.8f}, {-0.6f, 0, 0.8f}},
        {"bottom", {0, 0, w.w + 0.1f}, {0, 0, -1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        e.gameObject().SetPosition(c.pos);
        e.m_v3Dir = c.dir;
        EXPECT_TRUE(e.CheckWall(true)) << c.name;
        EXPECT_NEAR(e.m_v3Dir.x, c.dirAfter.x, 1e-6f) << c.name;
        EXPECT_NEAR(e.m_v3Dir.z, c.dirAfter.z, 1e-6f) << c.name;
    }
    // Besides turning the crowd, the check moves its centre back to one collider radius inside the
    // wall; otherwise the next frame would find it touching again.
    e.gameObject().SetPosition({0, 0, w.y});
    e.m_v3Dir = {0.6f, 0, 0.8f};
    e.CheckWall(true);
    EXPECT_NEAR(e.gameObject().Position().z, w.y - e.m_nColliderRadius, 1e-5f);
    // The player slides: held at the wall, direction kept.
    Player& p = s.player();
    // Starts a full unit beyond the wall to show that the player is brought back however far out
    // it is, with its direction untouched.
    p.gameObject().SetPosition({0, 0, w.y + 1});
    p.m_v3Dir = {0.6f, 0, 0.8f};
    EXPECT_TRUE(p.CheckWall(true));
    EXPECT_EQ(p.m_v3Dir, (Vec3{0.6f, 0, 0.8f}));
    EXPECT_NEAR(p.gameObject().Position().z, w.y - p.m_nColliderRadius, 1e-5f);
}

TEST(Crowd, RadiiFollowTheRingsInUse) {
    Frozen f;
    Player& p = f.s.player();
    p.ChangePointsView(0);  // the round layout: 1, 6, 12, ... points per ring
    const float space = p.m_curPoinstCtrl->m_phb->m_nRadiusSpace;
    while (p.Count() > 7) p.RemoveOne(p.m_listItems.back().Get());
    // Seven members are exactly rings 0 and 1, 1 + 6. A crowd that started smaller is filled up
    // here, one that started larger was cut down by the loop.
    p.AddItem(7 - p.Count());
    const int before = p.m_nLineCount;
    p.ChangePointsView(0);  // re-seated from the centre out: rings 0 and 1 full
    EXPECT_EQ(p.m_nLineCount, before) << "a formation change leaves the radii alone";
    // Adding nobody still works out the radii again, which brings them up to date after the
    // formation change.
    p.AddItem(0);
    // The line count is the index of the first empty ring. With rings 0 and 1 filled that is 2,
    // and the collider radius below becomes three ring spacings plus 0.5.
    EXPECT_EQ(p.m_nLineCount, 2);
    EXPECT_FLOAT_EQ(p.m_nColliderRadius, space * 3 + 0.5f);
    EXPECT_FLOAT_EQ(p.m_nBattleRadius, p.m_nColliderRadius + p.m_nBattleRadiusPlus);
    // Emptying ring 0 while ring 1 holds members makes ring 0 the first empty one.
    RoleItem* centre = p.m_dicItems.at(Vec2Int{0, 0}).Get();
    // The count drops to 0 although six members still stand on ring 1, because the search stops at
    // the first empty ring.
    p.RemoveOne(centre);
    EXPECT_EQ(p.m_nLineCount, 0);
    // Compaction fills the hole from outside, one member per period.
    p.IsStopUpdate = false;
    // One check period in frames, plus one to get past it. That moves a single member to the
    // centre and leaves five on ring 1, so the first empty ring is 2 again.
    f.s.Step(static_cast<int>(p.m_nCheckEmptyTimeLen * 60.f) + 1);
    EXPECT_EQ(p.m_nLineCount, 2) << "ring 0 refilled from ring 1, which keeps members";
    EXPECT_TRUE(p.m_dicItems.count(Vec2Int{0, 0}));
}

TEST(Crowd, AddRemoveGatesAndTheCountEvent) {
    Frozen f;
    Player& p = f.s.player();
    int events = 0;
    // A plain object with a method serves as listener. The delegate points at this local, so it
    // has to be removed before the test ends.
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&events};
    // Kept in a variable so that the same delegate can be given to both AddListener and
    // RemoveListener.
    Delegate<void()> cb(&counter, &Counter::On);
    Messenger<>::AddListener(MessengerEventDef::UI_GAMING_COUNT_CHANGE, cb);
    const int n = p.Count();
    p.AddItem(0);
    EXPECT_EQ(events, 1) << "AddItem(0) still broadcasts";
    EXPECT_EQ(p.Count(), n);
    // The argument is how many crowds' worth to add, not the final factor: a crowd of 10 gains 20
    // and becomes 30.
    p.PlusTimes(2);
    EXPECT_EQ(p.Count(), 3 * n) << "times 2 makes three times the crowd";
    p.PlusCount(5);
    EXPECT_EQ(p.Count(), 3 * n + 5);
    // One event for each call so far: AddItem, PlusTimes and PlusCount, no matter how many members
    // were added.
    EXPECT_EQ(events, 3);
    // A member of another crowd. Removing it must change nothing here and leave one error in the
    // log.
    RoleItem* stranger = f.enemy().m_listItems.front().Get();
    p.RemoveOne(stranger);
    EXPECT_EQ(events, 3) << "no event for a member it does not hold";
    EXPECT_EQ(f.s.log.Count(engine::LogLevel::Error, "Role RemoveOne, m_listItems not Contains item"), 1);
    Messenger<>::RemoveListener(MessengerEventDef::UI_GAMING_COUNT_CHANGE, cb);
    // A formation change keeps every member and count, and gives each a new slot.
    p.ChangePointsView(2);
    // The map is keyed by slot, so as many entries as members means that no two share a slot.
    EXPECT_EQ(static_cast<int>(p.m_dicItems.size()), p.Count());
    // Member and map each record the slot, and removal relies on the two agreeing.
    p.m_dicItems.ForEach([](Vec2Int key, engine::Handle<RoleItem>& m) { EXPECT_EQ(m->m_v2iKey, key); });
    // The layout keeps its own count of the points in use, which must match too.
    EXPECT_EQ(p.m_curPoinstCtrl->m_nCount, p.Count());
}

TEST(Registry, QueriesAboutCrowds) {
    Frozen f;
    GameScene& s = f.s;
    RoleManage& rm = s.registry();
    // Four computer crowds, whatever the level holds: more of the template's first one.
    engine::GameObject& model = *s.game().m_Levels[0]->Find("Crowd1");
    float x = -12.f;
    // x grows before it is used, so the clones stand at -6, 0, 6 and so on. They are parented to
    // the current level like the crowds it came with.
    while (s.Enemies().size() < 4) {
        engine::GameObject& c = s.world().Instantiate(model, s.game().m_objCurLevel.Get());
        c.SetPosition({x += 6.f, 0, -2});
    }
    s.Step();
    auto enemies = s.Enemies();
    ASSERT_EQ(rm.m_listRoles.size(), enemies.size());
    AIPlayer& a = *enemies[0];
    AIPlayer& b = *enemies[1];
    // Brings a crowd to exactly n members from either side, removing from the back or adding the
    // difference. If the count already fits, nothing is called and no event is sent.
    auto setCount = [](Role& r, int n) {
        while (r.Count() > n) r.RemoveOne(r.m_listItems.back().Get());
        if (r.Count() < n) r.AddItem(n - r.Count());
    };
    // Small crowds here leave the first two and the player as the only ones competing for the
    // largest.
    for (size_t i = 2; i < enemies.size(); ++i) setCount(*enemies[i], 1);
    setCount(a, 8);
    setCount(b, 8);
    setCount(s.player(), 8);
    // The live ranking re-sorts the list at every count change; put it in a known order.
    rm.m_listRoles.clear();
    // Refilled in the order of enemies, so that "earlier" in the tie below has a known meaning.
    for (AIPlayer* e : enemies) rm.m_listRoles.emplace_back(e);
    EXPECT_EQ(rm.FindMostRoleCount(), &s.player()) << "ties go to the player";
    setCount(s.player(), 7);
    // Changing the player's count has ranked the list again, so the known order must be restored
    // before the next query.
    rm.m_listRoles.clear();
    for (AIPlayer* e : enemies) rm.m_listRoles.emplace_back(e);
    EXPECT_EQ(rm.FindMostRoleCount(), &a) << "the earlier of two equal crowds";

    // Ordering by size does not keep equal crowds in their order: [A 8, B 8, C 1, D 1]
    // becomes [B, A, C, D].
    rm.RankRoleByCount();
    EXPECT_EQ(rm.m_listRoles[0].Get(), &b);
    EXPECT_EQ(rm.m_listRoles[1].Get(), &a);
    EXPECT_EQ(rm.m_listRoles.back()->Count(), 1);

    // Near: the player first, never the asking crowd.
    a.gameObject().SetPosition({0, 0, 0});
    b.gameObject().SetPosition({1, 0, 0});
    s.player().gameObject().SetPosition({0, 0, 2});
    // The player is 2 away and the other crowd only 1, yet the player is returned: it is tried
    // first and only has to be in reach.
    EXPECT_EQ(rm.GetNearRole(&a), &s.player());
    s.player().gameObject().SetPosition({0, 0, -18});
    // With the player 18 away and out of reach, the search goes on to the computer crowds.
    EXPECT_EQ(rm.GetNearRole(&a), &b);
    b.gameObject().SetPosition({10, 0, 10});
    // The others are about 14 units away now, too far for a match, so the result is null.
    for (size_t i = 2; i < enemies.size(); ++i) enemies[i]->gameObject().SetPosition({-10, 0, -10});
    EXPECT_EQ(rm.GetNearRole(&a), nullptr);
}

TEST(Registry, WarmUpRunsOncePoolsGrowAndNeverShrink) {
    Frozen f;
    RoleManage& rm = f.s.registry();
    EXPECT_TRUE(rm.m_hasCreateCache);
    auto& pool = *rm.m_dicRoleItem.at(0);
    // Idle plus in use is the size of the pool, and only cloning may change it.
    const size_t total = pool.m_queueObjs.size() + pool.m_listUsing.size();
    const size_t idle = pool.m_queueObjs.size();
    std::vector<RoleItem*> taken;
    // Takes five more than are idle: the first ones empty the queue, the last five have to be
    // cloned.
    for (size_t i = 0; i < idle + 5; ++i) taken.push_back(rm.GetItem(0));
    EXPECT_EQ(pool.m_queueObjs.size() + pool.m_listUsing.size(), total + 5) << "a dry pool clones more";
    for (RoleItem* m : taken) rm.FreeItem(m);
    // A member queued twice could later be handed to two crowds, so a repeated free must leave
    // both lists unchanged.
    rm.FreeItem(taken.front());  // twice is harmless
    EXPECT_EQ(pool.m_queueObjs.size(), idle + 5);
    EXPECT_EQ(pool.m_queueObjs.size() + pool.m_listUsing.size(), total + 5);
    // A type without a pool gives null and does not throw.
    EXPECT_EQ(rm.GetItem(99), nullptr);
}

TEST(AI, FindsThePlayerFirstChasesAndLosesItBeyondReach) {
    Frozen f;
    GameScene& s = f.s;
    AIPlayer& e = f.enemy();
    // Replaces the very long period set by Frozen. Half a second is 30 frames, so 29 frames find
    // nothing and two more are enough.
    e.m_nCheckTimeLen = 0.5f;
    // Starts a full period from here, whatever had been counted before.
    e.m_nCheckTimeCount = 0.f;
    // A crowd without speed still updates its direction, so the chase can be checked while the
    // distance stays as set.
    e.m_nSpeed = 0.f;
    // The limit is the sum of both battle radii, so it changes with the size of either crowd.
    const float reach = e.m_nBattleRadius + s.player().m_nBattleRadius;
    // Along z, where the arena is long enough for the reach.
    e.gameObject().SetPosition({0, 0, -8});
    s.player().gameObject().SetPosition({0, 0, -8 + reach - 0.5f});
    s.Step(29);
    EXPECT_FALSE(e.m_roleTarget) << "no search before the check period";
    s.Step(2);
    EXPECT_EQ(e.m_roleTarget.Get(), &s.player());
    // The target is found on one frame; the direction is checked after another.
    s.Step();
    EXPECT_NEAR(e.m_v3Dir.z, 1.f, 1e-5f) << "heads straight for it";
    // Exactly at the sum of the radii it is kept (not strict), beyond it dropped.
    s.player().gameObject().SetPosition({0, 0, -8 + reach});
    s.Step();
    EXPECT_TRUE(e.m_roleTarget);
    s.player().gameObject().SetPosition({0, 0, -8 + reach + 0.5f});
    s.Step();
    EXPECT_FALSE(e.m_roleTarget);
    // Losing the target does not clear the direction.
    EXPECT_NEAR(e.m_v3Dir.z, 1.f, 1e-5f) << "keeps the last chase direction";
}

TEST(AI, TwoComputerCrowdsChaseAndFightEachOther) {
    // Not Frozen: the computer crowds need their real speed and search period to find each other.
    GameScene s(4);
    s.RunToPlay();
    auto enemies = s.Enemies();
    ASSERT_GE(enemies.size(), 2u);
    // Parked far away and standing still, because a player in reach would be picked before another
    // crowd.
    s.player().gameObject().SetPosition({0, 0, -18});
    s.player().m_nSpeed = 0.f;
    // Moves the whole group aside first, then brings back only the two under test.
    for (AIPlayer* e : enemies) e->gameObject().SetPosition({-10, 0, 15});
    // Close enough that each is within the other's reach.
    const float gap = 0.8f * (enemies[0]->m_nBattleRadius + enemies[1]->m_nBattleRadius);
    enemies[0]->gameObject().SetPosition({-gap / 2, 0, 5});
    enemies[1]->gameObject().SetPosition({gap / 2, 0, 5});
    // Without a starting direction, the approach has to come from the chase and not from a lucky
    // heading.
    enemies[0]->m_v3Dir = {};
    enemies[1]->m_v3Dir = {};
    // A fight between the two, whatever gates either takes meanwhile.
    auto fighting = [&] {
        for (auto& pack : BattleLogic::Instance()->m_listPacks) {
            Role* r1 = pack.m_ri1->m_Role.Get();
            Role* r2 = pack.m_ri2->m_Role.Get();
            if ((r1 == enemies[0] && r2 == enemies[1]) || (r1 == enemies[1] && r2 == enemies[0])) return true;
        }
        return false;
    };
    // Stops at the first fight, and gives up after 600 frames, ten seconds at 60 a second.
    EXPECT_TRUE(s.StepUntil(fighting, 600));
}

TEST(SceneChecks, RefusesScenesThatWouldFailInPlay) {
    // Starts from the real main scene, so a case differs from a working scene by one field only.
    std::ifstream in(testsupport::ContentDir() + "/scenes/main.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const nlohmann::json base = nlohmann::json::parse(ss.str());
    // Works on a copy of the parsed scene, so one case does not leak into the next. The field is
    // replaced on the components of the given type, in objects of the given name.
    auto edit = [&](const char* object, const char* type, const char* field, nlohmann::json value) {
        nlohmann::json j = base;
        for (auto& o : j["objects"]) {
            if (o["name"] != object) continue;
            for (auto& c : o["components"])
                if (c["type"] == type) c[field] = value;
        }
        return j.dump();
    };
    // The whole message is compared, so its object, component, field and index are fixed along
    // with the reason. The colour group case takes its value from the first component of the first
    // object, so the Game object must stay first in the scene.
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"three member templates",
         edit("Registry", "RoleManage", "m_preRoleItems", {"@members/member_0.json", "@members/member_1.json", "@members/member_2.json"}),
         "scenes/test.json: object \"Registry\", component RoleManage, field m_preRoleItems: needs a member template for each of the 4 member types, has 3"},
        {"template type differs from its index",
         edit("Registry", "RoleManage", "m_preRoleItems",
              {"@members/member_0.json", "@members/member_2.json", "@members/member_1.json", "@members/member_3.json"}),
         "scenes/test.json: object \"Registry\", component RoleManage, field m_preRoleItems[1]: member template has m_nType 2, expected its index 1"},
        {"one colour group",
         edit("Game", "GameMain", "m_arrColorGroup", nlohmann::json::array({base["objects"][0]["components"][0]["m_arrColorGroup"][0]})),
         "scenes/test.json: object \"Game\", component GameMain, field m_arrColorGroup: needs at least two colour groups (the player's and one other), has 1"},
    };
    for (const Case& c : cases) {
        try {
            GameScene s(1, c.text);
            // The checks have to throw while the scene is being built; getting this far means the
            // broken scene was accepted.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected) << c.name;
        }
    }
}
