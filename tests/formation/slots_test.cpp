/*
 * Exercises the slot table on small round layouts: handing out slots, freeing them, moving members
 * inwards and reporting errors. A slot key is (ring, index), the flags in m_arrUsing say which
 * slots are taken, and m_nCount is kept separately. Where a slot is drawn at random, the test
 * copies the shared generator just before the call and replays the draws on the copy, which gives
 * the expected key without disturbing the real sequence. Tables may share one layout, but each has
 * its own flags and count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "FormationScene.h"
#include "engine/Errors.h"
#include "engine/Random.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

using namespace ca;
using ca::test::FormationScene;
using engine::Random;

namespace {

using Flags = std::vector<std::vector<bool>>;

// Values that no slot or point here can have, so an output that a failed call wrote to is noticed.
const Vec3 kUnsetPos{99, 99, 99};
const Vec2Int kUnsetKey{-7, -7};

Vec2Int Add(PointCtrl& table) {
    Vec3 from, target;
    return table.MathNew(from, target);
}

// Freeing a slot takes both calls: EnablePos clears the flag and RemoveCount lowers the count.
// With only one of them, the count and the flags drift apart.
void Remove(PointCtrl& table, Vec2Int key) {
    table.EnablePos(key, false);
    table.RemoveCount();
}

// Keys come in index order; the compaction test relies on this when it uses a replayed draw as an
// index into the list.
std::vector<Vec2Int> Taken(const PointCtrl& table, int ring) {
    std::vector<Vec2Int> keys;
    const auto& flags = table.m_arrUsing[static_cast<size_t>(ring)];
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) keys.emplace_back(ring, static_cast<int>(i));
    return keys;
}

class SlotTable : public ::testing::Test {
protected:
    // A fixed seed before each test makes its draws repeatable whatever ran earlier.
    void SetUp() override { Random::Shared().Seed(1234); }
    // Must be declared before round: members are initialised in declaration order, and round is
    // created from this scene.
    FormationScene scene;
    PointHelperBase& round = scene.Layout({false, 3, 1.f, 0, 0.f});
};

TEST_F(SlotTable, FirstSlotIsTheCentre) {
    PointCtrl& table = scene.Table(round, 0.5f);
    Vec3 from = kUnsetPos, target = kUnsetPos;
    EXPECT_EQ(table.MathNew(from, target), (Vec2Int{0, 0}));
    EXPECT_EQ(target, (Vec3{0, 0, 0}));
    EXPECT_EQ(from, (Vec3{0, 0, 0}));
    EXPECT_EQ(table.m_nCount, 1);
    EXPECT_EQ(table.m_arrUsing, (Flags{{true}}));
    EXPECT_EQ(round.m_nLineCount, 1);
}

TEST_F(SlotTable, SecondSlotIsAUniformDrawOverRingOne) {
    PointCtrl& table = scene.Table(round);
    std::array<int, 3> seen{};
    for (int trial = 0; trial < 600; ++trial) {
        table.ClearAll();
        EXPECT_EQ(Add(table), (Vec2Int{0, 0}));
        // Copied after the centre is taken, so the copy starts exactly where the draw for ring 1
        // will. The upper bound is exclusive, giving 0, 1 or 2.
        Random probe = Random::Shared();
        const int expected = probe.Range(0, 3);
        const Vec2Int key = Add(table);
        ASSERT_EQ(key, (Vec2Int{1, expected}));
        ++seen[static_cast<size_t>(key.y)];
    }
    EXPECT_EQ(round.m_nLineCount, 2);
    // 600 draws over three slots average 200 each; 150 leaves room for chance.
    for (int n : seen) EXPECT_GT(n, 150);
}

// The start is the slot moved towards the centre by pct, limited to 0..1. For the slot at x = 2,
// 0.25 gives 2 * 0.75 = 1.5, while 1.5 acts as 1 and gives 0, and -0.5 acts as 0 and gives 2.
TEST_F(SlotTable, StartPositionLiesBetweenSlotAndCentre) {
    struct Case {
        float pct;
        Vec3 from;
    };
    const Case cases[] = {{0.5f, {1, 0, 0}}, {0.f, {2, 0, 0}},   {1.f, {0, 0, 0}},
                          {1.5f, {0, 0, 0}}, {-0.5f, {2, 0, 0}}, {0.25f, {1.5f, 0, 0}}};
    for (const Case& c : cases) {
        FormationScene s;
        PointHelperBase& layout = s.Layout({false, 3, 2.f, 0, 0.f});
        layout.SetCount(4);
        PointCtrl& table = s.Table(layout, c.pct);
        // Because ring 1 already exists, this call also gives the table its flags for that ring;
        // without them, the EnablePos calls below would be index errors.
        Add(table);
        // Leave only (1, 0), at (2, 0, 0), free.
        table.EnablePos({1, 1}, true);
        table.EnablePos({1, 2}, true);
        Vec3 from, target;
        ASSERT_EQ(table.MathNew(from, target), (Vec2Int{1, 0}));
        EXPECT_EQ(target, (Vec3{2, 0, 0})) << c.pct;
        EXPECT_EQ(from, c.from) << c.pct;
    }
}

TEST_F(SlotTable, CompactionMovesAnOuterMemberIntoTheInnermostHole) {
    PointCtrl& table = scene.Table(round);
    for (int i = 0; i < 7; ++i) Add(table);  // rings 0 and 1 full, 3 of ring 2's 6 taken
    ASSERT_EQ(table.m_arrUsing.size(), 3u);
    const std::vector<Vec2Int> outer = Taken(table, 2);
    ASSERT_EQ(outer.size(), 3u);
    Remove(table, {1, 1});

    Random probe = Random::Shared();
    // The hole is drawn first and the member to move second. This draw can only be 0, but it is
    // replayed so that the next one starts from the same state.
    probe.Range(0, 1);  // the only hole of ring 1
    const Vec2Int expectedFrom = outer[static_cast<size_t>(probe.Range(0, 3))];

    Vec3 v3From = kUnsetPos, v3To = kUnsetPos;
    Vec2Int posFrom = kUnsetKey, posTo = kUnsetKey;
    ASSERT_TRUE(table.MathEmptyMove(v3From, v3To, posFrom, posTo));
    EXPECT_EQ(posTo, (Vec2Int{1, 1}));
    EXPECT_EQ(posFrom, expectedFrom);
    EXPECT_EQ(v3From, round.m_listPoints[2][static_cast<size_t>(posFrom.y)]);
    EXPECT_EQ(v3To, round.m_listPoints[1][1]);
    EXPECT_TRUE(table.m_arrUsing[1][1]);
    EXPECT_FALSE(table.m_arrUsing[2][static_cast<size_t>(posFrom.y)]);
    // A move frees one slot and takes another, so the count stays at 7 - 1 = 6.
    EXPECT_EQ(table.m_nCount, 6);
    EXPECT_EQ(table.UsedCount(), 6);

    // Every hole is now in ring 2, the outermost ring: nothing may move.
    const Flags before = table.m_arrUsing;
    v3From = v3To = kUnsetPos;
    posFrom = posTo = kUnsetKey;
    EXPECT_FALSE(table.MathEmptyMove(v3From, v3To, posFrom, posTo));
    EXPECT_EQ(table.m_arrUsing, before);
    EXPECT_EQ(v3From, kUnsetPos);
    EXPECT_EQ(v3To, kUnsetPos);
    EXPECT_EQ(posFrom, kUnsetKey);
    EXPECT_EQ(posTo, kUnsetKey);
}

TEST_F(SlotTable, NoCompactionWhenOuterRingsAreEmpty) {
    round.SetCount(19);  // rings 0..3 exist, the crowd only fills 0 and 1
    PointCtrl& table = scene.Table(round);
    for (int i = 0; i < 4; ++i) Add(table);
    // The hole is in ring 1 and nobody stands further out, so there is no member to bring in.
    Remove(table, {1, 0});
    const Flags before = table.m_arrUsing;
    Vec3 v3From = kUnsetPos, v3To = kUnsetPos;
    Vec2Int posFrom = kUnsetKey, posTo = kUnsetKey;
    EXPECT_FALSE(table.MathEmptyMove(v3From, v3To, posFrom, posTo));
    EXPECT_EQ(table.m_arrUsing, before);
    EXPECT_EQ(posFrom, kUnsetKey);
    EXPECT_EQ(v3To, kUnsetPos);
}

TEST_F(SlotTable, FullTable) {
    PointCtrl& table = scene.Table(round);
    for (int i = 0; i < 4; ++i) Add(table);
    ASSERT_EQ(table.m_arrUsing, (Flags{{true}, {true, true, true}}));

    // Kept to show that neither failed search below uses up a random number.
    Random before = Random::Shared();
    EXPECT_EQ(table.GetEmptyPos(), PointCtrl::V2INULL);
    Vec3 v3From = kUnsetPos, v3To = kUnsetPos;
    Vec2Int posFrom = kUnsetKey, posTo = kUnsetKey;
    EXPECT_FALSE(table.MathEmptyMove(v3From, v3To, posFrom, posTo));
    EXPECT_EQ(posFrom, kUnsetKey);
    EXPECT_EQ(v3From, kUnsetPos);
    EXPECT_EQ(Random::Shared().NextU32(), before.NextU32()) << "a full table draws nothing";

    // A count that lost track of a taken slot: the layout grows a ring rather than fail.
    table.RemoveCount();
    // The count says 3 although all four slots are taken. Going by the count a fourth member fits,
    // so only the flags reveal that ring 2 is needed.
    const Vec2Int key = Add(table);
    EXPECT_EQ(key.x, 2);
    EXPECT_EQ(round.m_nLineCount, 3);
    EXPECT_EQ(table.m_arrUsing.size(), 3u);
    EXPECT_TRUE(table.m_arrUsing[2][static_cast<size_t>(key.y)]);
}

TEST_F(SlotTable, ClearAllFreesEverySlotAndKeepsTheArrays) {
    PointCtrl& table = scene.Table(round);
    // Thirty members need five rings: 1 + 3 + 6 + 9 is 19, and ring 4 brings it to 31.
    for (int i = 0; i < 30; ++i) Add(table);
    const Flags before = table.m_arrUsing;
    const int rings = round.m_nLineCount;
    table.ClearAll();
    EXPECT_EQ(table.m_nCount, 0);
    EXPECT_EQ(table.UsedCount(), 0);
    EXPECT_EQ(table.FirstEmptyRing(), 0);
    ASSERT_EQ(table.m_arrUsing.size(), before.size());
    for (size_t r = 0; r < before.size(); ++r) {
        EXPECT_EQ(table.m_arrUsing[r], std::vector<bool>(before[r].size(), false)) << r;
    }
    // Clearing concerns only the table; the layout, which other tables may share, keeps its rings.
    EXPECT_EQ(round.m_nLineCount, rings);
    EXPECT_EQ(Add(table), (Vec2Int{0, 0}));
    EXPECT_EQ(Add(table).x, 1);
    EXPECT_EQ(table.m_arrUsing.size(), before.size());
}

TEST_F(SlotTable, TableCatchesUpWithRingsAnotherTableBuilt) {
    PointCtrl& big = scene.Table(round);
    PointCtrl& small = scene.Table(round);
    for (int i = 0; i < 30; ++i) Add(big);
    ASSERT_EQ(round.m_nLineCount, 5);
    const Flags bigFlags = big.m_arrUsing;

    // The first call on the empty table brings its flags up to all five rings, yet it still hands
    // out the centre first.
    EXPECT_EQ(Add(small), (Vec2Int{0, 0}));
    ASSERT_EQ(small.m_arrUsing.size(), 5u);
    for (size_t r = 0; r < 5; ++r)
        EXPECT_EQ(small.m_arrUsing[r].size(), round.m_listPoints[r].size()) << r;
    EXPECT_EQ(Add(small).x, 1);
    EXPECT_EQ(big.m_arrUsing, bigFlags);
    EXPECT_EQ(round.m_nLineCount, 5);
}

TEST_F(SlotTable, FirstEmptyRingFollowsRemovals) {
    PointCtrl& table = scene.Table(round);
    EXPECT_EQ(table.FirstEmptyRing(), 0);
    for (int i = 0; i < 10; ++i) Add(table);  // rings 0..2 full
    // With no empty ring among the three, the result is the number of rings.
    EXPECT_EQ(table.FirstEmptyRing(), 3);
    // Taken returns a separate list, so clearing flags inside the loop does not disturb the
    // iteration.
    for (Vec2Int key : Taken(table, 1)) Remove(table, key);
    EXPECT_EQ(table.FirstEmptyRing(), 1);
    // One member in ring 1 is enough: empty means nobody on the ring, not merely a free slot.
    Add(table);
    EXPECT_EQ(table.FirstEmptyRing(), 3);
    Remove(table, {0, 0});
    EXPECT_EQ(table.FirstEmptyRing(), 0);
    round.m_nRadiusSpace = 1.5f;
    EXPECT_EQ(table.GetRadiusDis(0), 1.5f);
    // The distance is (ring + 1) * spacing, so ring 2 gives 3 * 1.5, read from the layout's
    // current spacing.
    EXPECT_EQ(table.GetRadiusDis(2), 4.5f);
}

TEST_F(SlotTable, BadKeysAreIndexErrors) {
    PointCtrl& table = scene.Table(round);
    for (int i = 0; i < 4; ++i) Add(table);
    const Flags before = table.m_arrUsing;
    // The table has rings of 1 and 3 slots. The keys go below and beyond the rings, just past the
    // end of each ring, and below index 0.
    const Vec2Int bad[] = {{-1, 0}, {2, 0}, {0, 1}, {1, 3}, {1, -1}, {0, -1}, {-1, -1}};
    for (Vec2Int key : bad) {
        for (bool on : {false, true}) {
            try {
                table.EnablePos(key, on);
                ADD_FAILURE() << "no error for (" << key.x << ", " << key.y << ")";
            } catch (const engine::IndexError& e) {
                const std::string text =
                    "(" + std::to_string(key.x) + ", " + std::to_string(key.y) + ")";
                EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
            }
        }
    }
    // A bad key must be rejected before any flag changes, whether it was to be set or cleared.
    EXPECT_EQ(table.m_arrUsing, before);
}

TEST_F(SlotTable, MissingLayoutIsAMissingReference) {
    PointCtrl& none = scene.Add<PointCtrl>("no layout");
    Vec3 from, target;
    EXPECT_THROW(none.MathNew(from, target), engine::MissingReferenceError);
    EXPECT_THROW(none.GetRadiusDis(1), engine::MissingReferenceError);
    EXPECT_EQ(none.m_nCount, 0);

    FormationScene s;
    PointHelperBase& layout = s.Layout({false, 3, 1.f, 0, 0.f});
    PointCtrl& table = s.Table(layout);
    for (int i = 0; i < 5; ++i) Add(table);
    // Five members put one in ring 2, so a hole in ring 1 gives compaction a real move for which
    // it needs the layout's points.
    Remove(table, Taken(table, 1)[0]);
    // A reference to a destroyed layout must fail in the same way as one that was never set.
    s.world.Destroy(layout.gameObject());
    EXPECT_THROW(table.MathNew(from, target), engine::MissingReferenceError);
    Vec2Int a, b;
    EXPECT_THROW(table.MathEmptyMove(from, target, a, b), engine::MissingReferenceError);
}

TEST_F(SlotTable, LayoutErrorLeavesTheCountAlone) {
    // Ring 0 does not use the bone count, so the first member still fits and the error comes only
    // when ring 1 has to be built.
    round.m_nBoneCount = 0;
    PointCtrl& table = scene.Table(round);
    EXPECT_EQ(Add(table), (Vec2Int{0, 0}));
    EXPECT_THROW(Add(table), std::invalid_argument);
    // The failed call must not count a member, or the count would be 2 with only one slot taken.
    EXPECT_EQ(table.m_nCount, 1);
    EXPECT_EQ(table.UsedCount(), 1);
}

}  // namespace
