// The fast slot table against the plain one: two crowds per side share a layout, and a long
// mix of additions, removals, compaction steps and formation changes must give the same keys,
// positions, flags and random draws on both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormationScene.h"
#include "PlainPointCtrl.h"
#include "engine/Random.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

using namespace ca;
using ca::test::FormationScene;
using ca::test::LayoutParams;
using ca::test::PlainPointCtrl;
using engine::Random;

namespace {

struct Case {
    const char* name;
    LayoutParams layout;
    int maxCrowd;  // a crowd stops growing here
    int steps;
    int minRings;  // the run must reach this many rings
    uint64_t seed;
};

bool SameState(Random a, Random b) {
    for (int i = 0; i < 3; ++i)
        if (a.NextU32() != b.NextU32()) return false;
    return true;
}

struct Crowd {
    PlainPointCtrl* plain;
    PointCtrl* fast;
    std::vector<Vec2Int> keys;  // members in joining order
};

class Equivalence : public ::testing::TestWithParam<Case> {
protected:
    // Runs the plain side, then the fast side from the same generator state; both must leave
    // the generator in the same state.
    template <class P, class F>
    void Both(P plainOp, F fastOp) {
        const Random start = Random::Shared();
        plainOp();
        const Random afterPlain = Random::Shared();
        Random::Shared() = start;
        fastOp();
        ASSERT_TRUE(SameState(Random::Shared(), afterPlain)) << "different draws";
    }

    void Add(Crowd& c) {
        Vec3 pf, pt, ff, ft;
        Vec2Int pk, fk;
        Both([&] { pk = c.plain->MathNew(pf, pt); }, [&] { fk = c.fast->MathNew(ff, ft); });
        ASSERT_EQ(pk, fk);
        ASSERT_EQ(pf, ff);
        ASSERT_EQ(pt, ft);
        c.keys.push_back(fk);
    }

    void Remove(Crowd& c, size_t i) {
        const Vec2Int key = c.keys[i];
        Both(
            [&] {
                c.plain->EnablePos(key, false);
                c.plain->RemoveCount();
            },
            [&] {
                c.fast->EnablePos(key, false);
                c.fast->RemoveCount();
            });
        c.keys.erase(c.keys.begin() + static_cast<long>(i));
    }

    void Compact(Crowd& c) {
        Vec3 pf{9, 9, 9}, pt{9, 9, 9}, ff{9, 9, 9}, ft{9, 9, 9};
        Vec2Int pkf{-5, -5}, pkt{-5, -5}, fkf{-5, -5}, fkt{-5, -5};
        bool pm = false, fm = false;
        Both([&] { pm = c.plain->MathEmptyMove(pf, pt, pkf, pkt); },
             [&] { fm = c.fast->MathEmptyMove(ff, ft, fkf, fkt); });
        ASSERT_EQ(pm, fm);
        ASSERT_EQ(pf, ff);
        ASSERT_EQ(pt, ft);
        ASSERT_EQ(pkf, fkf);
        ASSERT_EQ(pkt, fkt);
        if (fm) {
            auto it = std::find(c.keys.begin(), c.keys.end(), fkf);
            ASSERT_NE(it, c.keys.end()) << "moved a slot no member stands on";
            *it = fkt;
            ++moves;
        }
    }

    void ChangeFormation(Crowd& c) {
        Both([&] { c.plain->ClearAll(); }, [&] { c.fast->ClearAll(); });
        std::vector<Vec2Int> old;
        old.swap(c.keys);
        for (size_t i = 0; i < old.size(); ++i) {
            Add(c);
            if (HasFatalFailure()) return;
        }
    }

    void Probe(Crowd& c) {
        Vec2Int p, f;
        Both([&] { p = c.plain->GetEmptyPos(); }, [&] { f = c.fast->GetEmptyPos(); });
        ASSERT_EQ(p, f);
    }

    static int FirstEmptyRing(const PlainPointCtrl& t) {
        for (size_t r = 0; r < t.m_arrUsing.size(); ++r) {
            if (std::none_of(t.m_arrUsing[r].begin(), t.m_arrUsing[r].end(),
                             [](bool b) { return b; }))
                return static_cast<int>(r);
        }
        return static_cast<int>(t.m_arrUsing.size());
    }

    void Check(const Crowd& c, bool full) {
        ASSERT_EQ(c.plain->m_nCount, c.fast->m_nCount);
        ASSERT_EQ(c.plain->m_arrUsing, c.fast->m_arrUsing);
        ASSERT_EQ(FirstEmptyRing(*c.plain), c.fast->FirstEmptyRing());
        if (!full) return;
        // The members' keys are exactly the taken slots.
        std::vector<Vec2Int> taken;
        for (size_t r = 0; r < c.fast->m_arrUsing.size(); ++r)
            for (size_t i = 0; i < c.fast->m_arrUsing[r].size(); ++i)
                if (c.fast->m_arrUsing[r][i])
                    taken.emplace_back(static_cast<int>(r), static_cast<int>(i));
        std::vector<Vec2Int> keys = c.keys;
        auto less = [](Vec2Int a, Vec2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
        std::sort(keys.begin(), keys.end(), less);
        ASSERT_EQ(keys, taken);
        ASSERT_EQ(c.fast->UsedCount(), static_cast<int>(taken.size()));
    }

    int moves = 0;
};

TEST_P(Equivalence, FastTableMatchesThePlainOne) {
    const Case& tc = GetParam();
    FormationScene scene;
    PointHelperBase& plainLayout = scene.Layout(tc.layout);
    PointHelperBase& fastLayout = scene.Layout(tc.layout);
    PlainPointCtrl plain[2];
    Crowd crowds[2];
    for (int i = 0; i < 2; ++i) {
        plain[i].m_phb = &plainLayout;
        plain[i].m_nAniFromDisPct = 0.3f * static_cast<float>(i + 1);
        crowds[i].plain = &plain[i];
        crowds[i].fast = &scene.Table(fastLayout, plain[i].m_nAniFromDisPct);
    }

    Random::Shared().Seed(tc.seed);
    Random driver(tc.seed * 7919 + 1);  // picks operations; never the shared generator
    int formationChanges = 0, drifts = 0;
    for (int step = 0; step < tc.steps; ++step) {
        Crowd& c = crowds[driver.Range(0, 2)];
        const int size = static_cast<int>(c.keys.size());
        const int op = driver.Range(0, 100);
        if (op < 30) {
            // A gate: one member or a burst.
            const int room = tc.maxCrowd - size;
            const int n =
                std::min(room, driver.Range(0, 4) == 0 ? driver.Range(1, size / 2 + 2) : 1);
            for (int i = 0; i < n && !HasFatalFailure(); ++i) Add(c);
        } else if (op < 58) {
            if (size > 0) Remove(c, static_cast<size_t>(driver.Range(0, size)));
        } else if (op < 62) {
            // A lost fight: a tenth of the crowd at once.
            for (int i = 0; i < size / 10 && !c.keys.empty(); ++i)
                Remove(c, static_cast<size_t>(driver.Range(0, static_cast<int>(c.keys.size()))));
        } else if (op < 94) {
            Compact(c);
        } else if (op < 96) {
            ChangeFormation(c);
            ++formationChanges;
        } else if (op < 99) {
            Probe(c);
        } else {
            // A caller that forgets to free a slot: the count falls behind the flags until the
            // next formation change, and MathNew may meet a full layout.
            Both([&] { c.plain->RemoveCount(); }, [&] { c.fast->RemoveCount(); });
            ++drifts;
        }
        ASSERT_FALSE(HasFatalFailure()) << tc.name << " step " << step;
        ASSERT_EQ(plainLayout.m_nLineCount, fastLayout.m_nLineCount) << step;
        ASSERT_EQ(plainLayout.m_nAllCount, fastLayout.m_nAllCount) << step;
        for (const Crowd& k : crowds) {
            Check(k, step % 25 == 0);
            ASSERT_FALSE(HasFatalFailure()) << tc.name << " step " << step;
        }
    }
    // The run must have gone through every kind of step on a sizeable formation.
    EXPECT_GT(moves, tc.steps / 20);
    EXPECT_GT(formationChanges, 10);
    EXPECT_GT(drifts, 3);
    EXPECT_GE(fastLayout.m_nLineCount, tc.minRings);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Equivalence,
    ::testing::Values(Case{"round B3", {false, 3, 1.f, 0, 0.f}, 300, 6000, 10, 11},
                      Case{"square plus 2", {true, 4, 1.5f, 2, 45.f}, 300, 6000, 6, 22},
                      Case{"triangle plus 1", {true, 3, 1.f, 1, 0.f}, 250, 6000, 8, 33},
                      // one point per ring: more than 64 rings
                      Case{"line", {true, 1, 0.5f, 0, 90.f}, 200, 6000, 65, 44}),
    [](const ::testing::TestParamInfo<Case>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
