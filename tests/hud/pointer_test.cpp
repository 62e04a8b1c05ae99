// Off-screen pointers: where each node's arrow and label go in the pointer layer, and the
// pool of image and label pairs that draws them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HudScene.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "hud/Mapping3to2Direction.h"
#include "hud/UI_GameingArrow.h"
#include "hud/Util.h"

namespace {

using ca::Mapping3to2Direction;
using ca::Role;
using ca::UI_GameingArrow;
using ca::Util;
using ca::Vec2;
using ca::Vec3;

constexpr float kDt = 0.1f;

// Compares each axis within a tolerance in layout units, as the positions are results of float
// projection and scaling.
void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A camera straight above the arena: with the orthographic size below, one arena unit is 50
// layout units on every screen of a 9:16 shape, and world (x, z) lands on layer (50x, 50z).
class PointerScene : public ca::test::HudScene {
public:
    PointerScene(int w, int h) {
        world.SetScreenSize(w, h);
        engine::GameObject& camObj = world.CreateObject("Camera3D");
        camObj.SetPosition({0.f, 50.f, 0.f});
        camObj.SetLocalEulerAngles({90.f, 0.f, 0.f});
        cam = camObj.AddComponent<engine::Camera>();
        cam->orthographic = true;
        // The orthographic size is half the view height, so 38.4 arena units fill the height. On
        // 1080 by 1920 that is 1920 / 38.4 = 50 layout units for each arena unit.
        cam->orthographicSize = 19.2f;

        layer = &world.CreateObject("Arrows", uiRoot);
        auto* rect = layer->AddComponent<engine::UIRect>();
        // The stretched rect covers the canvas, so layer positions are measured from the screen's
        // centre, where the arena's origin lands.
        rect->stretch = true;

        // The registry owns the mapping, so its fields are filled in place. This has to be done
        // before the first Step, which computes the nodes.
        Mapping3to2Direction& m = Mapping();
        m.m_transParent = engine::Handle<engine::UIRect>(rect);
        m.m_camera = engine::Handle<engine::Camera>(cam);
        m.m_UICanvas = engine::Handle<engine::Canvas>(canvas);
        m.m_picArrow = &AddSprite("arrow", 80.f, 60.f);  // margins 40 and 30
        // How far the label sits inside the arrow's limits: 20 on x and 15 on y. An arrow at x =
        // 500 has its label at 480, and one at y = 930 has it at 915.
        m.m_v3TxtOffset = {20.f, 15.f, 0.f};
    }

    Mapping3to2Direction& Mapping() { return registry->m_Mapping3to2Dir; }
    // Places the crowd first and registers it afterwards. Registering is what creates the node
    // that NodeOf looks up, and the node's values are filled by the next Step.
    Role& Ai(const std::string& name, Vec3 pos, int count = 5) {
        Role& c = Crowd(name, count, false);
        c.gameObject().SetPosition(pos);
        registry->RegRole(&c);
        return c;
    }
    Mapping3to2Direction::Node& NodeOf(const Role& c) {
        // Find gives null for a crowd without a node. Throwing turns that into a failed test with
        // a message instead of a null access.
        auto* n = Mapping().m_dicInfos.Find(&c);
        if (!n) throw std::runtime_error("no node");
        return *n;
    }

    // Adds the component that draws the pointers, with one template for the arrow and one for the
    // label. Tests that read just the nodes leave it out; those that read packs call it before
    // their first Step.
    UI_GameingArrow& Drawer() {
        engine::GameObject& pic = world.CreateTemplate("ArrowPic");
        pic.AddComponent<engine::UIRect>();
        auto* img = pic.AddComponent<engine::Image>();
        engine::GameObject& txt = world.CreateTemplate("ArrowLabel");
        txt.AddComponent<engine::UIRect>();
        auto* label = txt.AddComponent<engine::Text>();
        auto* d = layer->AddComponent<UI_GameingArrow>();
        d->m_prePic = engine::Handle<engine::Image>(img);
        d->m_preTxt = engine::Handle<engine::Text>(label);
        return *d;
    }

    engine::Camera* cam = nullptr;
    engine::GameObject* layer = nullptr;
};

// The fixed 1080 by 1920 screen gives arrow limits of 540 - 40 = 500 across and 960 - 30 = 930 up
// and down.
class Pointers : public ::testing::Test, protected PointerScene {
protected:
    Pointers() : PointerScene(1080, 1920) {}
};

// arrow and label count for rows with out = true; the others leave them empty and they are not
// compared.
struct PointCase {
    const char* name;
    int screenW, screenH;
    Vec3 player, crowd;
    bool out;
    Vec3 arrow, label;
};

TEST(PointerCases, ArrowAndLabelOnTheInnerRectangle) {
    // In the rows that are out, the arrow is the crowd's layer position cut to the limits on each
    // axis separately. The corner row has its crowd at (1000, 1100), which gives (500, 930),
    // although the straight line from the player at (0, 100) would cross the side at y = 600. The
    // label moves inward just on the axis that was cut, so the crowd straight below keeps x = 50
    // for both.
    const std::vector<PointCase> cases = {
        {"inside the view", 1080, 1920, {}, {2.f, 0.f, 3.f}, false, {}, {}},
        {"just past the left margin, level with the player",
         1080,
         1920,
         {0.f, 0.f, 2.f},
         {-10.5f, 0.f, 2.f},
         true,
         {-500.f, 100.f, 0.f},
         {-480.f, 100.f, 0.f}},
        {"up and right at 45 degrees: the corner",
         1080,
         1920,
         {0.f, 0.f, 2.f},
         {20.f, 0.f, 22.f},
         true,
         {500.f, 930.f, 0.f},
         {480.f, 915.f, 0.f}},
        {"straight down",
         1080,
         1920,
         {1.f, 0.f, 0.f},
         {1.f, 0.f, -30.f},
         true,
         {50.f, -930.f, 0.f},
         {50.f, -915.f, 0.f}},
        {"tall layout, well inside", 1080, 1920, {}, {0.f, 0.f, 7.f}, false, {}, {}},
        {"720 wide: vertical limits 330",
         720,
         1280,
         {},
         {0.f, 0.f, 7.f},
         true,
         {0.f, 330.f, 0.f},
         {0.f, 315.f, 0.f}},
        {"720 wide: horizontal limits stay 500", 720, 1280, {}, {9.f, 0.f, 0.f}, false, {}, {}},
        {"1440 wide: vertical limits 1250, inside",
         1440,
         2560,
         {},
         {0.f, 0.f, 24.f},
         false,
         {},
         {}},
        {"1440 wide: vertical limits 1250, outside",
         1440,
         2560,
         {},
         {0.f, 0.f, 26.f},
         true,
         {0.f, 1250.f, 0.f},
         {0.f, 1235.f, 0.f}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen size is a constructor argument and differs between rows, so each row gets its
        // own scene.
        PointerScene s(c.screenW, c.screenH);
        s.player->gameObject().SetPosition(c.player);
        Role& crowd = s.Ai("AI", c.crowd);
        s.world.Step(kDt);
        // Half of the 80 by 60 arrow sprite, the margin that keeps the whole picture on the layer.
        EXPECT_EQ(s.Mapping().m_v3Size, (Vec2{40.f, 30.f}));
        const Mapping3to2Direction::Node& n = s.NodeOf(crowd);
        EXPECT_EQ(n.m_isOutScreen, c.out);
        if (!c.out) continue;
        // The source position is the player's place on the layer: a player at z = 2 gives y = 100.
        ExpectVec(n.m_v3SrcPos, {c.player.x * 50.f, c.player.z * 50.f, 0.f});
        ExpectVec(n.m_v3ScreenPos, c.arrow);
        ExpectVec(n.m_v3TxtPos, c.label);
    }
}

// At x = -10.5 the crowd is at -525 on the layer, past the limit of 500; at -3 it is at -150 and
// in view. Coming back clears the flag but not the positions, so code that reads a node must check
// m_isOutScreen first.
TEST_F(Pointers, BackOnScreenHidesThePointerAndKeepsTheLastPositions) {
    Role& c = Ai("AI", {-10.5f, 0.f, 0.f});
    world.Step(kDt);
    ASSERT_TRUE(NodeOf(c).m_isOutScreen);
    const Vec3 arrow = NodeOf(c).m_v3ScreenPos;
    c.gameObject().SetPosition({-3.f, 0.f, 0.f});
    world.Step(kDt);
    EXPECT_FALSE(NodeOf(c).m_isOutScreen);
    EXPECT_EQ(NodeOf(c).m_v3ScreenPos, arrow);
}

TEST_F(Pointers, PacksShowTurnAndLabelTheOffScreenCrowds) {
    UI_GameingArrow& d = Drawer();
    SetCount(*player, 3);
    player->gameObject().SetPosition({0.f, 0.f, 2.f});
    Role& corner = Ai("Corner", {20.f, 0.f, 22.f}, 12);
    // One unit from the centre on both axes is (50, 50) on the layer, well in view.
    Role& near = Ai("Near", {1.f, 0.f, 1.f}, 4);
    world.Step(kDt);
    // The crowd in view has a pack too, so the pool follows the number of nodes and not the number
    // of visible pointers.
    ASSERT_EQ(d.m_listPacks.size(), 2u);
    EXPECT_EQ(d.m_dicNodes, &Mapping().m_dicInfos) << "the registry's nodes, not a copy";
    (void)corner;
    (void)near;

    // Corner was registered first, and its node is matched with the first pack.
    UI_GameingArrow::Pack& p = d.m_listPacks[0];
    engine::GameObject& pic = p.m_pic->gameObject();
    engine::GameObject& txt = p.m_txt->gameObject();
    EXPECT_EQ(pic.Parent(), layer);
    EXPECT_EQ(txt.Parent(), layer);
    EXPECT_TRUE(pic.ActiveSelf());
    EXPECT_TRUE(txt.ActiveSelf());
    ExpectVec(pic.LocalPosition(), {500.f, 930.f, 0.f});
    ExpectVec(txt.LocalPosition(), {480.f, 915.f, 0.f});
    EXPECT_EQ(p.m_txt->text, "12") << "the count and nothing else";
    // The arrow's up axis points back at the player's crowd.
    const Vec3 up = pic.LocalRotation() * Vec3{0.f, 1.f, 0.f};
    // From the arrow at (500, 930) to the player at (0, 100) is (-500, -830), normalized because a
    // rotated unit axis is compared with it.
    const Vec3 back = (Vec3{0.f, 100.f, 0.f} - Vec3{500.f, 930.f, 0.f}).Normalized();
    ExpectVec(up, back, 1e-5f);
    // MathAngle takes the start and then the target, and measures from the up axis: x is the first
    // argument of atan2 and y the second. Here that is about -148.9 degrees.
    EXPECT_NEAR(UI_GameingArrow::Pack::MathAngle({500.f, 930.f, 0.f}, {0.f, 100.f, 0.f}),
                std::atan2(-500.f, -830.f) * 57.295776f, 1e-4f);

    // The crowd on screen has its pack hidden.
    EXPECT_FALSE(d.m_listPacks[1].m_pic->gameObject().ActiveSelf());
    EXPECT_FALSE(d.m_listPacks[1].m_txt->gameObject().ActiveSelf());
}

TEST_F(Pointers, ThePoolGrowsOnDemandAndOnlyHidesSurplusPacks) {
    UI_GameingArrow& d = Drawer();
    std::vector<Role*> ais;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The angle and the name come from the running count, so a second call to add goes on
            // around the circle. At 40 units, or 2000 on the layer, each crowd is out of view in
            // whatever direction it lies, since even the corner of the limits is about 1056 from
            // the centre.
            const float a = static_cast<float>(ais.size()) * 0.7f;
            ais.push_back(&Ai("AI" + std::to_string(ais.size()),
                              {40.f * std::cos(a), 0.f, 40.f * std::sin(a)}));
        }
    };
    add(3);
    world.Step(kDt);
    ASSERT_EQ(d.m_listPacks.size(), 3u);
    // Remembers the first arrow object, to show that growing from 3 to 5 packs does not rebuild
    // it.
    engine::ObjectRef first(&d.m_listPacks[0].m_pic->gameObject());
    add(2);
    world.Step(kDt);
    ASSERT_EQ(d.m_listPacks.size(), 5u) << "two packs made this frame";
    EXPECT_EQ(first.Get(), &d.m_listPacks[0].m_pic->gameObject()) << "existing packs are kept";
    for (auto& p : d.m_listPacks) EXPECT_TRUE(p.m_pic->gameObject().ActiveSelf());

    // Takes away the last three crowds. Two nodes remain, so packs 0 and 1 stay visible and 2 to 4
    // are hidden on the next Step.
    for (int i = 2; i < 5; ++i) registry->UnRegRole(ais[static_cast<size_t>(i)]);
    world.Step(kDt);
    ASSERT_EQ(d.m_listPacks.size(), 5u) << "the pool never shrinks";
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d.m_listPacks[i].m_pic->gameObject().ActiveSelf(), i < 2) << i;
        EXPECT_EQ(d.m_listPacks[i].m_txt->gameObject().ActiveSelf(), i < 2) << i;
    }
}

TEST_F(Pointers, NodesFollowTheRegistryAndADuplicateIsRefusedOnce) {
    Role& a = Ai("A", {30.f, 0.f, 0.f});
    Role& b = Ai("B", {-30.f, 0.f, 0.f});
    engine::LogCapture log;
    // Registering already made a node for this crowd, so the second one is refused with one error
    // and the size stays at 2.
    Mapping().AddNode(&a);
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "Mapping3to2Direction AddNode, already has a node for A"),
              1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(Mapping().m_dicInfos.size(), 2u);
    // The refused duplicate must leave the first node working, which this Step shows.
    world.Step(kDt);
    EXPECT_TRUE(NodeOf(a).m_isOutScreen);

    registry->UnRegRole(&a);
    EXPECT_FALSE(Mapping().m_dicInfos.Contains(&a));
    Mapping().RemoveNode(&a);  // absent: ignored
    EXPECT_EQ(Mapping().m_dicInfos.size(), 1u);
    EXPECT_EQ(log.Errors().size(), 1u);
    // B is still registered at this point, so clearing the registry has to drop its node as well.
    registry->ClearAll();
    EXPECT_TRUE(Mapping().m_dicInfos.empty());
    (void)b;
}

TEST_F(Pointers, ADestroyedCrowdGetsNoPointer) {
    UI_GameingArrow& d = Drawer();
    Role& a = Ai("A", {30.f, 0.f, 0.f});
    world.Step(kDt);
    ASSERT_TRUE(d.m_listPacks.at(0).m_pic->gameObject().ActiveSelf());
    // The crowd is destroyed without being unregistered, so its node stays in the dictionary and
    // the update has to cope with a key whose object is gone. The node is read through begin()
    // below because the reference a may no longer be used.
    world.Destroy(a.gameObject());
    world.Step(kDt);
    ASSERT_EQ(Mapping().m_dicInfos.size(), 1u);
    EXPECT_FALSE(Mapping().m_dicInfos.begin()->value.m_isOutScreen);
    EXPECT_FALSE(d.m_listPacks[0].m_pic->gameObject().ActiveSelf());
}

TEST(PointerLayer, ARegistryWithoutALayerComputesNothing) {
    ca::test::HudScene s;
    Role& c = s.Crowd("AI", 3, false);
    // A distance of 500 units would be far out of view if positions were computed; the flag stays
    // false because the mapping has no layer to compute for.
    c.gameObject().SetPosition({500.f, 0.f, 0.f});
    s.registry->RegRole(&c);
    engine::LogCapture log;
    s.world.Step(kDt);
    EXPECT_FALSE(s.registry->m_Mapping3to2Dir.m_dicInfos.Find(&c)->m_isOutScreen);
    EXPECT_TRUE(log.Errors().empty());
}

// Loads the mapping the way the registry's scene data does.
class MappingOwner : public engine::Component {
    ENGINE_COMPONENT(MappingOwner)
public:
    Mapping3to2Direction m_Mapping3to2Dir;
    static void DescribeFields(engine::Fields<MappingOwner>& f) {
        f("m_Mapping3to2Dir", &MappingOwner::m_Mapping3to2Dir);
    }
    void ValidateFields(engine::LoadContext& ctx) {
        // Push puts the field's name in front of the paths reported inside, which gives
        // "m_Mapping3to2Dir.m_picArrow". Each Push needs its Pop, or later fields would be
        // reported under this name.
        ctx.Push("m_Mapping3to2Dir");
        m_Mapping3to2Dir.ValidateFields(ctx);
        ctx.Pop();
    }
};

TEST(PointerLayer, SceneGivesAllOfTheLayerOrNone) {
    // Puts the given JSON into a small scene and returns the load error's text, or "(loaded)" when
    // there was none. The component type is registered before loading because the scene names it.
    auto load = [](const std::string& mapping) {
        engine::World world;
        world.Types().Register<MappingOwner>();
        engine::SceneLoader loader(world, ".");
        try {
            loader.LoadSceneText(
                R"({"assets": {"textures": [{"name": "atlas", "width": 256, "height": 256}],
                         "sprites": [{"name": "arrow", "texture": "atlas", "rect": [0, 0, 80, 60]}]},
              "objects": [{"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIRect"}]},
                          {"name": "Cam", "components": [{"type": "Camera"}]},
                          {"name": "Reg", "components": [{"type": "MappingOwner", "m_Mapping3to2Dir": )" +
                    mapping + "}]}]}",
                "scenes/hud.json");
        } catch (const engine::SceneError& e) {
            return std::string(e.what());
        }
        return std::string("(loaded)");
    };
    EXPECT_EQ(load("{}"), "(loaded)");
    EXPECT_EQ(
        load(
            R"({"m_transParent": "/UI", "m_camera": "/Cam", "m_UICanvas": "/UI", "m_picArrow": "arrow",
                       "m_v3TxtOffset": [20, 15, 0]})"),
        "(loaded)");
    // Three of the four references are given, so loading must fail and name the one left out.
    const std::string partial =
        load(R"({"m_transParent": "/UI", "m_camera": "/Cam", "m_UICanvas": "/UI"})");
    EXPECT_NE(partial.find("field m_Mapping3to2Dir.m_picArrow: missing"), std::string::npos)
        << partial;
}

TEST(UtilHelpers, ScreenSizeAndRoundPoint) {
    // The x result stays 1080 for each width. The 720 expected for the narrow screen is what gives
    // the vertical limit 720 / 2 - 30 = 330 in the cases above, and 2560 / 2 - 30 = 1250 is the
    // one for 1440.
    for (auto [w, expectedY] :
         {std::pair{720, 720.f}, std::pair{1080, 1920.f}, std::pair{1440, 2560.f}}) {
        engine::World world;
        world.SetScreenSize(w, 2000);  // the height is never read
        auto* canvas = world.CreateObject("UI").AddComponent<engine::Canvas>();
        EXPECT_EQ(Util::MathScreenSize(*canvas, 1080.f, 1920.f), (Vec2{1080.f, expectedY})) << w;
    }
    // The point lies on a circle in the ground plane, at centre x + radius * cos and centre z +
    // radius * sin, with the angle in degrees. The centre's height of 5 is dropped and y comes out
    // as 0.
    ExpectVec(Util::MathRoundPoint({1.f, 5.f, 2.f}, 2.f, 0.f), {3.f, 0.f, 2.f}, 1e-6f);
    ExpectVec(Util::MathRoundPoint({1.f, 5.f, 2.f}, 2.f, 90.f), {1.f, 0.f, 4.f}, 1e-6f);
    ExpectVec(Util::MathRoundPoint({0.f, 0.f, 0.f}, 1.f, 225.f), {-0.70710677f, 0.f, -0.70710677f},
              1e-6f);
}

}  // namespace
