// Number gates, formation pickups and gate groups, driven by whole frames of a small game
// scene whose crowds have real members.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "arena/EffectManage.h"
#include "arena/Gates.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "formation/PointCtrl.h"
#include "support/MiniGame.h"

namespace ca {
namespace {

using test::MiniGame;

constexpr Vec3 kPark{0, 0, -60};  // where a crowd waits, far from every gate

// A gate object: a box volume wide enough for a small crowd, then the gate component.
template <class Gate>
Gate& AddGate(MiniGame& g, const std::string& name, Vec3 pos) {
    engine::GameObject& o = g.world.CreateObject(name);
    o.SetActive(false);  // the volume's shape is read at its creation step
    o.SetPosition(pos);
    auto& box = *o.AddComponent<engine::TriggerVolume>();
    box.shape = engine::TriggerVolume::Shape::Box;
    // Half extents: the box is 6 wide, 2 high and 6 deep.
    box.halfExtents = {3, 1, 3};
    Gate& gate = *o.AddComponent<Gate>();
    // Activated last, because the creation step also makes a number gate take its default position
    // and drift range from the values set so far.
    o.SetActive(true);
    return gate;
}

// Call this before the first step, so that the group has its gates and settings when it chooses
// which ones to show.
PlusGroup& AddGroup(MiniGame& g, const std::vector<PlusBase*>& gates, int nViewCount,
                    float nTimeSpace) {
    PlusGroup& group = *g.world.CreateObject("Group").AddComponent<PlusGroup>();
    for (PlusBase* gate : gates) group.m_arrItem.emplace_back(gate);
    group.m_nViewCount = nViewCount;
    group.m_nTimeSpace = nTimeSpace;
    return group;
}

// The state check is an EXPECT, so a mismatch is reported with the gate's path and the counting
// goes on.
int ShownCount(const PlusGroup& group) {
    int n = 0;
    for (const auto& gate : group.m_arrItem) {
        // The flag and the object's state must agree.
        EXPECT_EQ(gate->m_isEnable, gate->gameObject().ActiveSelf()) << gate->gameObject().Path();
        n += gate->m_isEnable ? 1 : 0;
    }
    return n;
}

struct NumberCase {
    const char* name;
    // True multiplies, false adds. The multiplied amount is a gain on top of the crowd: count 2
    // turns 5 into 5 + 5 * 2 = 15, the same result as 5 + 10.
    bool timesOrPlus;
    int count;
};

class NumberGate : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberGate, CrowdOfFiveLeavesWithFifteen) {
    MiniGame g;
    engine::LogCapture log;
    DoorItem& door = AddGate<DoorItem>(g, "Door", {4, 0, 8});
    door.m_TimesOrPlus = GetParam().timesOrPlus;
    door.m_nCount = GetParam().count;
    // With a wait of 100 s the group cannot show the gate again during the 30 frames stepped at
    // the end.
    PlusGroup& group = AddGroup(g, {&door}, 1, 100.f);
    Role& crowd = g.AddCrowd("Crowd", kPark, 5);
    g.game->m_isReady2Play = true;
    g.Step();
    ASSERT_EQ(crowd.Count(), 5);
    ASSERT_TRUE(door.m_isEnable);

    crowd.gameObject().SetPosition({4, 0, 8});  // all five members overlap the gate at once
    // The gate must act once for the whole crowd. If each of the five members triggered it, Plus10
    // would end at 55 instead of 15.
    g.Step();
    EXPECT_EQ(crowd.Count(), 15);
    EXPECT_FALSE(door.m_isEnable);
    EXPECT_FALSE(door.gameObject().ActiveSelf());
    EXPECT_TRUE(group.m_isRunTime);
    EXPECT_EQ(door.gameObject().Position(), (Vec3{4, 0, 8}));

    g.Step(30);  // the gate stays hidden: the crowd gains nothing more
    EXPECT_EQ(crowd.Count(), 15);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Gates, NumberGate,
                         ::testing::Values(NumberCase{"Plus10", false, 10},
                                           NumberCase{"Times2", true, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Gates, BeforeTheRoundPickupSwitchesFormationWhileNumberGateIgnoresTheContact) {
    MiniGame g;
    engine::LogCapture log;
    DoorItem& door = AddGate<DoorItem>(g, "Door", {0, 0, 0});
    door.m_nCount = 10;
    // Placed on the same spot as the door, so a single move of the crowd touches both gates in the
    // same frame.
    ChangeItem& pickup = AddGate<ChangeItem>(g, "Pickup", {0, 0, 0});
    PlusGroup& doorGroup = AddGroup(g, {&door}, 1, 5.f);
    PlusGroup& pickupGroup = AddGroup(g, {&pickup}, 1, 5.f);
    Role& crowd = g.AddCrowd("Crowd", kPark, 5);
    g.Step();
    const int before = MiniGame::ViewOf(crowd);
    ASSERT_GE(before, 0);
    // The next view, wrapped round: it differs from the current one and stays a valid index, for
    // example 2 becomes 0 with three views.
    pickup.m_nViewType = (before + 1) % MiniGame::kViews;

    // The whole test depends on the round not having started; that is the condition under which
    // the door ignores contact.
    ASSERT_FALSE(g.game->m_isReady2Play);
    crowd.gameObject().SetPosition({0, 0, 0});
    g.Step();

    EXPECT_EQ(MiniGame::ViewOf(crowd), pickup.m_nViewType);
    EXPECT_FALSE(pickup.m_isEnable);
    EXPECT_TRUE(pickupGroup.m_isRunTime);
    // Every member re-seated in the new formation's table.
    EXPECT_EQ(crowd.m_curPoinstCtrl->UsedCount(), 5);
    ASSERT_EQ(crowd.m_dicItems.size(), 5u);
    // The map key and the key stored in the member must name the same seat, or later lookups by
    // either would disagree.
    crowd.m_dicItems.ForEach([](Vec2Int key, engine::Handle<RoleItem>& member) { EXPECT_EQ(member->m_v2iKey, key); });

    // The door was touched as well, yet neither the count, its own state nor its group's wait may
    // have changed.
    EXPECT_EQ(crowd.Count(), 5);
    EXPECT_TRUE(door.m_isEnable);
    EXPECT_FALSE(doorGroup.m_isRunTime);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(Gates, OnlyVolumesOnTheRoleLayerTriggerGates) {
    MiniGame g;
    engine::LogCapture log;
    DoorItem& door = AddGate<DoorItem>(g, "Door", {0, 0, 0});
    door.m_nCount = 10;
    ChangeItem& pickup = AddGate<ChangeItem>(g, "Pickup", {0, 0, 0});
    AddGroup(g, {&door}, 1, 5.f);
    AddGroup(g, {&pickup}, 1, 5.f);
    g.game->m_isReady2Play = true;
    g.Step();

    // The scene has no crowd, so if a gate were hidden, this volume would be the cause.
    engine::GameObject& stray = g.world.CreateObject("Stray");  // Default layer
    stray.AddComponent<engine::TriggerVolume>()->radius = 1.f;
    g.Step(2);
    EXPECT_TRUE(door.m_isEnable);
    EXPECT_TRUE(pickup.m_isEnable);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(Gates, GroupShowsOneHiddenGatePerWaitAndKeepsTheRemainder) {
    MiniGame g;
    engine::LogCapture log;
    std::vector<PlusBase*> gates;
    // Gates stand 20 apart and their boxes are 6 wide, so a small crowd parked on one does not
    // reach its neighbour.
    for (int i = 0; i < 4; ++i)
        gates.push_back(&AddGate<ChangeItem>(g, "Pickup" + std::to_string(i), {20.f * i, 0, 0}));
    PlusGroup& group = AddGroup(g, gates, 2, 1.f);
    Role& crowd = g.AddCrowd("Crowd", kPark, 3);
    constexpr float dt = 0.25f;  // four frames make one m_nTimeSpace, exactly
    g.Step(1, dt);
    ASSERT_EQ(ShownCount(group), 2);
    // The group links itself to all four gates, including the two it left hidden.
    for (PlusBase* gate : gates) EXPECT_EQ(gate->m_PlusGroup.Get(), &group);

    // Collected in the order of the gates vector. Which gates are shown is the group's choice, so
    // the test asks instead of assuming indices.
    auto shownGates = [&] {
        std::vector<PlusBase*> r;
        for (PlusBase* gate : gates)
            if (gate->m_isEnable) r.push_back(gate);
        return r;
    };
    // A copy of the starting pair, needed later because the shown set changes as gates are hit and
    // replaced.
    const std::vector<PlusBase*> first = shownGates();
    // One frame with the crowd standing on the gate, then back to its parking place.
    auto hit = [&](PlusBase* gate) {
        // An ASSERT inside a lambda returns from the lambda alone; the frame loop below carries
        // on.
        ASSERT_TRUE(gate->m_isEnable);
        crowd.gameObject().SetPosition(gate->gameObject().Position());
        g.Step(1, dt);
        // Moved away before the next step, so a gate shown later is not triggered by a crowd still
        // standing there.
        crowd.gameObject().SetPosition(kPark);
        EXPECT_FALSE(gate->m_isEnable);
    };

    // Frame by frame from frame 2: the gate hit that frame (-1: none), then the shown count and
    // the wait flag after it.
    struct FrameCase {
        int hit;  // 0/1: the first/second gate shown at the start; 2: any shown gate
        int shown;
        bool waiting;
    };
    // Showing a gate takes one wait of 1 s off the timer instead of clearing it. At frame 6 the
    // timer goes from 1.25 to 0.25, and since a second gate is missing the wait continues. The
    // remainder from frame 10 makes the wait begun at frame 11 end after four frames, where the
    // first one took five.
    const FrameCase frames[] = {
        {0, 1, true},    // 2: time 0.25
        {-1, 1, true},   // 3: 0.5
        {-1, 1, true},   // 4: 0.75
        {-1, 1, true},   // 5: 1.0, not yet above the wait
        {1, 1, true},    // 6: the other gate hit 1 s later; 1.25 shows one, the wait goes on
        {-1, 1, true},   // 7: 0.5
        {-1, 1, true},   // 8: 0.75
        {-1, 1, true},   // 9: 1.0
        {-1, 2, false},  // 10: 1.25 shows the second, the wait ends; 0.25 is kept
        {2, 1, true},    // 11: 0.5 thanks to the remainder
        {-1, 1, true},   // 12: 0.75
        {-1, 1, true},   // 13: 1.0
        {-1, 2, false},  // 14: shown one frame earlier than a wait from zero
        {-1, 2, false},  // 15: idle
    };
    // Frame 1 was the step in which the group made its first choice.
    int frame = 2;
    for (const FrameCase& f : frames) {
        if (f.hit < 0) {
            g.Step(1, dt);
        } else {
            // At frame 6 the second starting gate is still shown, so it can be named by index. By
            // frame 11 the pair depends on the group's picks, so the first gate found shown is
            // used.
            hit(f.hit < 2 ? first.at(static_cast<size_t>(f.hit)) : shownGates().at(0));
        }
        EXPECT_EQ(ShownCount(group), f.shown) << "frame " << frame;
        EXPECT_EQ(group.m_isRunTime, f.waiting) << "frame " << frame;
        ++frame;
    }
    // The remainder left at frame 14. It is unchanged after the idle frame 15, so the timer stands
    // still while no gate is missing.
    EXPECT_FLOAT_EQ(group.m_nTimeCount, 0.25f);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(Gates, NumberGateDriftsInsideItsRectangleAndTurnsOnTheFrameItLeavesIt) {
    MiniGame g;
    // Scene fields first, then the creation step.
    engine::GameObject& o = g.world.CreateObject("Drifter");
    o.SetActive(false);
    o.SetPosition({0, 0.5f, 10});
    DoorItem& drifter = *o.AddComponent<DoorItem>();
    drifter.m_v3MoveRange = {2, 0, 1};
    drifter.m_nSpeed = 5.f;
    o.SetActive(true);
    // The order is lowest x, highest z, highest x, lowest z: a range of 2 and 1 around x = 0, z =
    // 10 gives -2, 11, 2, 9.
    EXPECT_EQ(drifter.m_v3Range, (Vec4{-2, 11, 2, 9}));
    EXPECT_EQ(drifter.m_v3DefaultPos, (Vec3{0, 0.5f, 10}));

    // The start direction never points toward negative x or z.
    for (int i = 0; i < 20; ++i) {
        // The direction is set at creation, so 20 new gates give 20 samples of it.
        const Vec3 d = AddGate<DoorItem>(g, "Door" + std::to_string(i), {}).m_v3Dir;
        EXPECT_GE(d.x, 0.f);
        EXPECT_GE(d.z, 0.f);
        EXPECT_EQ(d.y, 0.f);
        EXPECT_NEAR(d.Length(), 1.f, 1e-5f);
    }

    // A fixed unit vector makes the path predictable: 5 units/s for 0.1 s is 0.5 per frame, which
    // is 0.3 along x and 0.4 along z.
    drifter.m_v3Dir = {0.6f, 0, 0.8f};
    g.Step(5, 0.1f);  // still until the round starts
    EXPECT_EQ(o.Position(), (Vec3{0, 0.5f, 10}));

    g.game->m_isReady2Play = true;
    int firstTurnX = 0, firstTurnZ = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        // Saved before the step, because the gate moves with the old direction first and turns
        // afterwards.
        const Vec3 d = drifter.m_v3Dir;
        const Vec3 from = o.Position();
        g.Step(1, 0.1f);
        const Vec3 p = o.Position();
        EXPECT_NEAR(p.x, from.x + d.x * 0.5f, 1e-4f);
        EXPECT_NEAR(p.z, from.z + d.z * 0.5f, 1e-4f);
        EXPECT_EQ(p.y, 0.5f);
        // Reaching the edge exactly is not leaving it; only a position strictly beyond it turns
        // the gate.
        const bool outX = p.x < -2.f || p.x > 2.f;
        const bool outZ = p.z < 9.f || p.z > 11.f;
        // The axes turn independently, on the frame that ends outside. After z reaches 11.2, the
        // next frame moves back by 0.4 to 10.8, which is inside, so the direction is not flipped
        // again.
        EXPECT_EQ(drifter.m_v3Dir.x, outX ? -d.x : d.x) << "frame " << frame;
        EXPECT_EQ(drifter.m_v3Dir.z, outZ ? -d.z : d.z) << "frame " << frame;
        // The zero test keeps the first turn and ignores later ones.
        if (outX && !firstTurnX) firstTurnX = frame;
        if (outZ && !firstTurnZ) firstTurnZ = frame;
    }
    // z runs 10.4, 10.8, 11.2; x runs 0.3 per frame up to 2.1.
    EXPECT_EQ(firstTurnZ, 3);
    EXPECT_EQ(firstTurnX, 7);

    // Shown again: back at the default position, direction kept.
    const Vec3 dir = drifter.m_v3Dir;
    // Hiding and showing again is what resets the position; the direction saved above must survive
    // it.
    drifter.EnableView(false);
    drifter.EnableView(true);
    EXPECT_EQ(o.Position(), (Vec3{0, 0.5f, 10}));
    EXPECT_EQ(drifter.m_v3Dir, dir);
}

struct DriftCase {
    const char* name;
    float yaw;  // degrees
    float speed;
};

class GateDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(GateDrift, MovesAlongItsOwnAxes) {
    MiniGame g;
    DoorItem& door = AddGate<DoorItem>(g, "Door", {1, 0, 1});
    door.gameObject().SetLocalEulerAngles({0, GetParam().yaw, 0});
    door.m_v3MoveRange = {50, 0, 50};
    // Written directly, since the range was already computed when AddGate activated the door,
    // before the move range was set. It is wide enough that no turn can affect the single step.
    door.m_v3Range = {-50, 50, 50, -50};
    door.m_nSpeed = GetParam().speed;
    door.m_v3Dir = {0.6f, 0, 0.8f};
    g.game->m_isReady2Play = true;
    g.Step(1, 0.5f);
    // The direction is in the gate's own axes and is rotated before being added. For Turned90 the
    // step has length 2 * 0.5 = 1, so (0.6, 0, 0.8) becomes (0.8, 0, -0.6) and the gate ends at x
    // 1.8, z 0.4. With speed 0 it stays at its start.
    const Vec3 expected = Vec3{1, 0, 1} + Quat::Euler({0, GetParam().yaw, 0}) *
                                              (door.m_v3Dir * (GetParam().speed * 0.5f));
    const Vec3 p = door.gameObject().Position();
    EXPECT_NEAR(p.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.z, expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Gates, GateDrift,
                         ::testing::Values(DriftCase{"Unturned", 0.f, 2.f},
                                           DriftCase{"Turned90", 90.f, 2.f},
                                           DriftCase{"Still", 90.f, 0.f}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- scene checks

nlohmann::json GoodLevel() {
    // The smallest level that passes the checks; the failing cases each break one thing in it. The
    // order of the children matters, because the edits address the pickup as child 1 and the group
    // as child 2.
    return nlohmann::json::parse(R"({"objects": [{"name": "Level", "children": [
        {"name": "Door", "components": [{"type": "TriggerVolume"}, {"type": "DoorItem", "m_nCount": 3}]},
        {"name": "Pickup", "components": [{"type": "TriggerVolume"}, {"type": "ChangeItem", "m_nViewType": 1}]},
        {"name": "Group", "components": [{"type": "PlusGroup", "m_arrItem": ["/Level/Door", "/Level/Pickup"],
                                          "m_nViewCount": 1, "m_nTimeSpace": 2}]}
    ]}]})");
}

struct SceneCase {
    const char* name;
    // A plain function pointer, so the edits must be lambdas without captures.
    void (*edit)(nlohmann::json& scene);
    std::vector<std::string> fragments;  // all in the error line; none: the scene loads
};

// Returns a reference into the scene, so an edit through it changes the document that is loaded.
nlohmann::json& Children(nlohmann::json& s) {
    return s["objects"][0]["children"];
}
nlohmann::json& Group(nlohmann::json& s) {
    return Children(s)[2]["components"][0];
}

class GateSceneCheck : public ::testing::TestWithParam<SceneCase> {};

TEST_P(GateSceneCheck, RejectsBadGateData) {
    engine::World world;
    RegisterArenaComponents(world.Types());
    engine::SceneLoader loader(world, "");
    // GoodLevel parses anew on each call, so an edit cannot leak into another case.
    nlohmann::json scene = GoodLevel();
    GetParam().edit(scene);
    std::string error;
    try {
        // The name given here is the prefix expected at the start of the error.
        loader.LoadSceneText(scene.dump(), "level.json");
    } catch (const engine::SceneError& e) {
        error = e.what();
    }
    if (GetParam().fragments.empty()) {
        EXPECT_EQ(error, "");
        return;
    }
    ASSERT_NE(error, "") << "the scene loaded";
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix
    // check.
    EXPECT_EQ(error.rfind("level.json: ", 0), 0u) << error;
    for (const std::string& f : GetParam().fragments)
        EXPECT_NE(error.find(f), std::string::npos) << error;
    EXPECT_TRUE(world.Roots().empty()) << "nothing of a failed file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Gates, GateSceneCheck,
    ::testing::Values(
        SceneCase{"Good", [](nlohmann::json&) {}, {}},
        SceneCase{"GateInNoGroup",
                  [](nlohmann::json& s) { Group(s)["m_arrItem"] = {"/Level/Door"}; },
                  {"object \"Level/Pickup\"", "component ChangeItem", "field m_PlusGroup",
                   "no PlusGroup"}},
        SceneCase{"GateInTwoGroups",
                  [](nlohmann::json& s) {
                      // A copy, not a reference: the push_back below may move the array's
                      // elements. The copy lists just the door, so the door ends up in two groups
                      // while the pickup stays in one.
                      nlohmann::json second = Children(s)[2];
                      second["name"] = "Group2";
                      second["components"][0]["m_arrItem"] = {"/Level/Door"};
                      Children(s).push_back(second);
                  },
                  {"object \"Level/Door\"", "field m_PlusGroup", "2 groups", "\"Level/Group\"",
                   "\"Level/Group2\""}},
        SceneCase{
            "ViewCountZero",
            [](nlohmann::json& s) { Group(s)["m_nViewCount"] = 0; },
            {"object \"Level/Group\"", "field m_nViewCount", "between 1 and the group's 2 gates"}},
        SceneCase{"ViewCountAboveGates",
                  [](nlohmann::json& s) { Group(s)["m_nViewCount"] = 3; },
                  {"field m_nViewCount", "is 3"}},
        SceneCase{"NoneEntry",
                  [](nlohmann::json& s) { Group(s)["m_arrItem"].push_back(nullptr); },
                  {"field m_arrItem[2]", "is none"}},
        SceneCase{"SameGateTwice",
                  [](nlohmann::json& s) { Group(s)["m_arrItem"].push_back("/Level/Door"); },
                  {"field m_arrItem[2]", "a second time"}},
        SceneCase{
            "GateOfAnotherLevel",
            [](nlohmann::json& s) {
                // A separate top-level object whose path to the door is valid, so the error comes
                // from the door belonging to a different level object and not from a failed
                // lookup.
                s["objects"].push_back(nlohmann::json::parse(R"({"name": "Other", "components": [
                          {"type": "PlusGroup", "m_arrItem": ["/Level/Door"], "m_nViewCount": 1, "m_nTimeSpace": 1}]})"));
            },
            {"object \"Other\"", "field m_arrItem[0]", "not part of this group's level object"}},
        SceneCase{"NegativeView",
                  [](nlohmann::json& s) { Children(s)[1]["components"][1]["m_nViewType"] = -1; },
                  {"field m_nViewType", "must not be negative"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A load context of its own, for the level check the level owner runs on its templates.
class ProbeContext : public engine::LoadContext {
public:
    std::string Describe(const std::string& problem) const override {
        return "scene.json: " + problem;
    }
    // The level under test is built in code, so this context has no references to resolve and its
    // lookups return null.
    engine::GameObject* ResolveObject(const engine::Json&) override { return nullptr; }
    const engine::Material* FindMaterial(const std::string&) override { return nullptr; }
    const engine::Sprite* FindSprite(const std::string&) override { return nullptr; }
    const engine::Texture* FindTexture(const std::string&) override { return nullptr; }
    engine::RenderTarget* FindRenderTarget(const std::string&) override { return nullptr; }
};

TEST(Gates, PickupViewsAreCheckedAgainstTheLevelOwnersLayouts) {
    MiniGame g;  // three views
    // At load time, against a level template.
    engine::GameObject& level = g.world.CreateTemplate("Level");
    // Views 0 and 2 are the lowest and highest valid index for three layouts.
    for (int view : {0, 2}) {
        g.world.CreateObject("Pickup" + std::to_string(view), &level)
            .AddComponent<ChangeItem>()
            ->m_nViewType = view;
    }
    ProbeContext ctx;
    EXPECT_NO_THROW(ValidatePickupViews(level, 3, ctx));
    try {
        // Two layouts allow the views 0 and 1, so the pickup with view 2 must be refused and named
        // in the error.
        ValidatePickupViews(level, 2, ctx);
        ADD_FAILURE() << "view 2 of 2 accepted";
    } catch (const engine::SceneError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("\"Level/Pickup2\""), std::string::npos) << what;
        EXPECT_NE(what.find("m_nViewType 2 names no formation view"), std::string::npos) << what;
    }

    // At run time, when a level clone's pickup is created next to the scene's level owner.
    engine::LogCapture log;
    engine::GameObject& clone = g.world.Instantiate(level);
    // The views 0 and 2 fit the scene's three layouts, so creating this clone logs nothing.
    EXPECT_EQ(log.Errors().size(), 0u);
    // Changing the field on a live pickup is not what triggers the check. Cloning that pickup
    // carries the 5 into a new object, whose creation runs it.
    clone.Find("Pickup2")->GetComponent<ChangeItem>()->m_nViewType = 5;
    g.world.Instantiate(*clone.Find("Pickup2"));
    // Exactly one error, and it is logged instead of thrown: at run time Instantiate still
    // returns.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(
        log.Errors()[0].find(
            "ChangeItem.m_nViewType 5 names no formation view (GameMain.m_arrPointHelper has 3)"),
        std::string::npos)
        << log.Errors()[0];
}

}  // namespace
}  // namespace ca
