/*
 * Grows ring layouts of known shape with AddRound or SetCount and compares ring sizes, point
 * positions and the two totals, m_nLineCount and m_nAllCount, with values worked out by hand.
 * Growth goes ring by ring, so a test picks a count that ends in the ring it wants to look at.
 * Further tests cover bad parameters and requests that need no growth. The last one loads layouts
 * and slot tables from scene text and checks their fields and references.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormationScene.h"
#include "engine/Fields.h"
#include "engine/SceneLoader.h"
#include "formation/Formation.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

using namespace ca;
using ca::test::FormationScene;
using ca::test::LayoutParams;

namespace {

// Points come out of float trigonometry and interpolation, so x and z get a small tolerance; y
// must be exactly 0 because the layouts are flat.
constexpr float kTol = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_EQ(actual.y, 0.f) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// The index in the result is the ring number, so a whole shape can be compared with one list.
std::vector<int> RingSizes(const PointHelperBase& layout) {
    std::vector<int> sizes;
    for (const auto& ring : layout.m_listPoints) sizes.push_back(static_cast<int>(ring.size()));
    return sizes;
}

TEST(RingLayout, FirstRoundIsTheCentreWhateverTheParameters) {
    const LayoutParams cases[] = {
        {false, 3, 1.f, 0, 0.f},
        {true, 4, 2.5f, 2, 45.f},
        {false, 0, -3.f, 7, 90.f},  // a bad bone count only matters from ring 1 on
    };
    for (const LayoutParams& p : cases) {
        FormationScene scene;
        PointHelperBase& layout = scene.Layout(p);
        layout.AddRound();
        ASSERT_EQ(layout.m_listPoints.size(), 1u);
        ASSERT_EQ(layout.m_listPoints[0].size(), 1u);
        EXPECT_EQ(layout.m_listPoints[0][0], (Vec3{0, 0, 0}));
        EXPECT_EQ(layout.m_nLineCount, 1);
        EXPECT_EQ(layout.m_nAllCount, 1);
    }
}

// Round ring k holds bones * k points. The polygon sizes fit bones * max(1, k * plus - 1): B4 plus
// 2 has 4 * 3 = 12 in ring 2, while B3 plus 1 stays at 3 * 1 = 3 there and reaches 3 * 2 = 6 in
// ring 3.
TEST(RingLayout, RingSizesPerShape) {
    struct Case {
        const char* name;
        LayoutParams params;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"round B3", {false, 3, 1.f, 0, 0.f}, {1, 3, 6, 9}},
        {"round B5", {false, 5, 0.5f, 0, 30.f}, {1, 5, 10, 15, 20}},
        {"polygon B4 plus 2", {true, 4, 1.f, 2, 0.f}, {1, 4, 12, 20, 28}},
        {"polygon B3 plus 1", {true, 3, 1.f, 1, 0.f}, {1, 3, 3, 6, 9}},
        {"polygon B4 plus 0", {true, 4, 1.f, 0, 0.f}, {1, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        FormationScene scene;
        PointHelperBase& layout = scene.Layout(c.params);
        int total = 0;
        for (size_t k = 0; k < c.sizes.size(); ++k) {
            layout.AddRound();
            total += c.sizes[k];
            EXPECT_EQ(layout.m_nAllCount, total) << c.name << " ring " << k;
        }
        EXPECT_EQ(RingSizes(layout), c.sizes) << c.name;
        EXPECT_EQ(layout.m_nLineCount, static_cast<int>(c.sizes.size())) << c.name;
    }
}

TEST(RingLayout, RoundPointsSitEvenlyOnTheirCircles) {
    FormationScene scene;
    PointHelperBase& layout = scene.Layout({false, 3, 1.f, 0, 0.f});
    const int totals[] = {1, 4, 10, 19};
    for (int k = 0; k < 4; ++k) {
        // Each total is exactly the sum of rings 0 to k (1 + 3 + 6 = 10), so a request that is met
        // exactly must not start another ring.
        layout.SetCount(totals[k]);
        EXPECT_EQ(layout.m_nAllCount, totals[k]);
    }
    const auto& ring1 = layout.m_listPoints[1];
    ExpectNear(ring1[0], {1, 0, 0}, "ring 1 point 0");
    ExpectNear(ring1[1], {-0.5f, 0, 0.8660254f}, "ring 1 point 1");
    ExpectNear(ring1[2], {-0.5f, 0, -0.8660254f}, "ring 1 point 2");
    const auto& ring2 = layout.m_listPoints[2];
    ASSERT_EQ(ring2.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Six points are 60 degrees apart, and the radius is ring number times spacing, 2 * 1.
        const float a = static_cast<float>(i) * 60.f * 3.14159265f / 180.f;
        ExpectNear(ring2[static_cast<size_t>(i)], {2 * std::cos(a), 0, 2 * std::sin(a)},
                   "ring 2 point " + std::to_string(i));
    }
}

TEST(RingLayout, PolygonEdgesInterpolateBetweenCorners) {
    FormationScene scene;
    PointHelperBase& layout = scene.Layout({true, 4, 1.f, 2, 0.f});
    // 1 + 4 + 12 = 17 ends exactly at ring 2.
    layout.SetCount(17);
    const auto& ring2 = layout.m_listPoints[2];
    ASSERT_EQ(ring2.size(), 12u);
    ExpectNear(ring2[0], {2, 0, 0}, "corner 0");
    // Ring 2 has three steps per edge. One third of the way from (2, 0, 0) to (0, 0, 2) is x = 2 *
    // 2/3 and z = 2 * 1/3, on the straight edge and not on the circle.
    ExpectNear(ring2[1], {1.3333333f, 0, 0.6666667f}, "edge 0, 1/3");
    ExpectNear(ring2[2], {0.6666667f, 0, 1.3333333f}, "edge 0, 2/3");
    ExpectNear(ring2[3], {0, 0, 2}, "corner 1");
    ExpectNear(ring2[6], {-2, 0, 0}, "corner 2");
    ExpectNear(ring2[9], {0, 0, -2}, "corner 3");
    ExpectNear(ring2[11], {1.3333333f, 0, -0.6666667f}, "edge 3 closes on corner 0");
}

TEST(RingLayout, AngleOffsetTurnsEveryRing) {
    for (bool polygon : {false, true}) {
        FormationScene scene;
        PointHelperBase& layout = scene.Layout({polygon, 4, 1.5f, 2, 90.f});
        // 60 points take six rings of the round shape (1 + 4 + 8 + 12 + 16 + 20 = 61) and five of
        // the polygon (1 + 4 + 12 + 20 + 28 = 65), so the loop below sees several rings in both.
        layout.SetCount(60);
        ASSERT_GE(layout.m_nLineCount, 4);
        for (int k = 1; k < layout.m_nLineCount; ++k) {
            ExpectNear(layout.m_listPoints[static_cast<size_t>(k)][0],
                       {0, 0, 1.5f * static_cast<float>(k)},
                       (polygon ? "polygon ring " : "round ring ") + std::to_string(k));
        }
    }
}

// The angles are a running float sum; i * 360 / n lands on other floats for some n.
TEST(RingLayout, AnglesAreAccumulatedInSinglePrecision) {
    FormationScene scene;
    PointHelperBase& layout = scene.Layout({false, 13, 1.f, 0, 0.f});
    // Two points already need ring 1, and a ring is built whole, so all 13 points appear.
    layout.SetCount(2);
    const auto& ring = layout.m_listPoints[1];
    ASSERT_EQ(ring.size(), 13u);
    float a = 0.f;
    int differsFromProduct = 0;
    for (int i = 0; i < 13; ++i) {
        // Compared with == and not within kTol, because the tolerance would hide the tiny gap
        // between a running sum and a product.
        EXPECT_EQ(ring[static_cast<size_t>(i)], layout.MathAnglePoint({}, 1.f, a)) << "point " << i;
        const float product = static_cast<float>(i) * 360.f / 13.f;
        if (layout.MathAnglePoint({}, 1.f, product) != ring[static_cast<size_t>(i)])
            ++differsFromProduct;
        a = a + 360.f / 13.f;
    }
    EXPECT_GT(differsFromProduct, 0) << "this ring cannot tell the two ways apart";
}

TEST(RingLayout, GrowsOnlyOnDemandAndNeverRebuilds) {
    FormationScene scene;
    PointHelperBase& layout = scene.Layout({false, 3, 1.f, 0, 0.f});
    layout.SetCount(4);
    // A copy, so that the later comparison shows whether growth touched the points already built.
    const auto ring1 = layout.m_listPoints[1];
    // An equal, smaller, zero or negative request must neither shrink nor extend the layout.
    for (int n : {4, 1, 0, -5}) {
        layout.SetCount(n);
        EXPECT_EQ(layout.m_nLineCount, 2) << n;
        EXPECT_EQ(layout.m_nAllCount, 4) << n;
    }
    // Parameters are read when a ring is built: later rings only.
    layout.m_nRadiusSpace = 3.f;
    // One more than the four existing points forces ring 2, which lands at 2 * 3 = 6 while ring 1
    // keeps the old spacing of 1.
    layout.SetCount(5);
    EXPECT_EQ(layout.m_nLineCount, 3);
    EXPECT_EQ(layout.m_listPoints[1], ring1);
    ExpectNear(layout.m_listPoints[2][0], {6, 0, 0}, "ring 2 at the new spacing");
}

// A ring without points would never bring the total up to the requested count, so growth has to
// stop with an error.
TEST(RingLayout, BadBoneCountOrBaseShapeThrowsInsteadOfLoopingForever) {
    for (int bone : {0, -2}) {
        for (bool polygon : {false, true}) {
            FormationScene scene;
            PointHelperBase& layout = scene.Layout({polygon, bone, 1.f, 2, 0.f});
            // Caught by hand because the message must name the offending field, which EXPECT_THROW
            // cannot check.
            try {
                layout.SetCount(5);
                ADD_FAILURE() << "no error for m_nBoneCount " << bone;
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("m_nBoneCount"), std::string::npos)
                    << e.what();
            }
            // Ring 0 was built before the failure and stays; the failed ring must not show up in
            // either total.
            EXPECT_EQ(layout.m_nLineCount, 1);
            EXPECT_EQ(layout.m_nAllCount, 1);
        }
    }
    // The base class can place the centre but has no shape for further rings, so the second point
    // is the first to fail.
    FormationScene scene;
    PointHelperBase& base = scene.Add<PointHelperBase>("base");
    base.m_nRadiusSpace = 1.f;
    EXPECT_THROW(base.SetCount(2), std::logic_error);
    EXPECT_EQ(base.m_nLineCount, 1);
    EXPECT_EQ(base.m_listPoints.size(), 1u);
}

TEST(FormationComponents, SceneFieldsLoadThroughTheRegistry) {
    engine::World world;
    // The types must be registered before loading, since the scene text names its components by
    // type string.
    RegisterFormationComponents(world.Types());
    engine::SceneLoader loader(world, ".");
    loader.LoadSceneText(R"({
        "objects": [
            { "name": "Square", "components": [ { "type": "PointHelper_Bone", "m_nBoneCount": 4,
                "m_nRadiusSpace": 1.25, "m_nRoundPlusCount": 2, "m_nDefaultAngleOffset": 45 } ] },
            { "name": "Circle", "components": [ { "type": "PointHelper_Round", "m_nBoneCount": 6,
                "m_nRadiusSpace": 0.75, "m_nDefaultAngleOffset": 90 } ] },
            { "name": "Crowd", "components": [
                { "type": "PointCtrl", "m_phb": "/Square", "m_nAniFromDisPct": 0.4 },
                { "type": "PointCtrl", "m_phb": "/Circle" } ] }
        ]
    })",
                         "formation.json");
    auto* square = world.FindObject("Square")->GetComponent<PointHelper_Bone>();
    auto* circle = world.FindObject("Circle")->GetComponent<PointHelper_Round>();
    ASSERT_NE(square, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(square->m_nBoneCount, 4);
    EXPECT_EQ(square->m_nRadiusSpace, 1.25f);
    EXPECT_EQ(square->m_nRoundPlusCount, 2);
    EXPECT_EQ(square->m_nDefaultAngleOffset, 45.f);
    EXPECT_EQ(circle->m_nBoneCount, 6);
    EXPECT_EQ(circle->m_nRadiusSpace, 0.75f);
    EXPECT_EQ(circle->m_nDefaultAngleOffset, 90.f);

    std::vector<PointCtrl*> tables;
    // Both tables sit on one object, so they are collected into a list; the checks below expect
    // them in the order of the scene text.
    world.FindObject("Crowd")->GetComponentsInChildren(tables);
    ASSERT_EQ(tables.size(), 2u);
    // A path to an object must resolve to the layout component on it, whichever of the two shapes
    // that is.
    EXPECT_EQ(tables[0]->m_phb.Get(), square);
    EXPECT_EQ(tables[0]->m_nAniFromDisPct, 0.4f);
    EXPECT_EQ(tables[1]->m_phb.Get(), circle);
    // The second table leaves this field out of the scene text, so it keeps its default of 0.
    EXPECT_EQ(tables[1]->m_nAniFromDisPct, 0.f);
}

}  // namespace
