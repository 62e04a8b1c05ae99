/*
 * Drives a TriggerWorld through its public calls and checks which contact pairs Step reports. A
 * pair is expected only from the Step that first finds it overlapping and permitted by groups,
 * layers and enabled flags, so nearly every test is a sequence of moves and Steps in which each
 * Step changes what the next may report. Small hand-built scenes pin down single rules: repeat
 * contacts, forgetting, filters, shapes and errors. The last test moves hundreds of random volumes
 * in the world and in a brute-force model side by side, and compares their new pairs after each
 * Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/TriggerWorld.h"

namespace {

using engine::TriggerWorld;
using Id = TriggerWorld::VolumeId;
using ca::Quat;
using ca::Vec3;

// Each call runs one Step and so uses up the pending begins: a second call with nothing changed
// returns an empty list. Pairs keep the order in which Step wrote them, so comparing the result
// with a literal list checks order as well as content.
std::vector<std::pair<Id, Id>> Begins(TriggerWorld& w) {
    std::vector<TriggerWorld::ContactPair> out;
    w.Step(out);
    std::vector<std::pair<Id, Id>> r;
    for (const auto& c : out) r.emplace_back(c.a, c.b);
    return r;
}

using Pairs = std::vector<std::pair<Id, Id>>;

// Two spheres of radius 0.6 overlap while their centres are at most 1.2 apart. They start 5 apart,
// so a test begins with no contact and chooses when the first one happens.
class TriggerPair : public ::testing::Test {
protected:
    void SetUp() override {
        a = w.AddSphere(0.6f, 0, &userA);
        b = w.AddSphere(0.6f, 0, &userB);
        w.SetPosition(a, {0, 0, 0});
        w.SetPosition(b, {5, 0, 0});
    }
    // Squared distance 1.0 + 0.04 = 1.04, under the limit of 1.2 * 1.2 = 1.44.
    void Touch() { w.SetPosition(b, {1.0f, 0, 0.2f}); }
    // 1.3 is just over the summed radii of 1.2, so the end of a contact is tested close to the
    // limit.
    void Part() { w.SetPosition(b, {1.3f, 0, 0}); }

    TriggerWorld w;
    int userA = 0, userB = 0;
    Id a = 0, b = 0;
};

TEST_F(TriggerPair, BeginsOnceAndNotWhileOverlapping) {
    EXPECT_EQ(Begins(w), Pairs{});
    Touch();
    std::vector<TriggerWorld::ContactPair> out{{7, 8, nullptr, nullptr}};  // Step clears it
    w.Step(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].a, a);
    EXPECT_EQ(out[0].b, b);
    EXPECT_EQ(out[0].userA, &userA);
    EXPECT_EQ(out[0].userB, &userB);
    // Moving while still overlapping is no new contact.
    for (float x : {1.1f, 0.5f, 0.f, -1.1f}) {
        w.SetPosition(b, {x, 0.1f, 0});
        EXPECT_EQ(Begins(w), Pairs{}) << "x = " << x;
    }
}

TEST_F(TriggerPair, BeginsAgainAfterSeparatingAndTouching) {
    Touch();
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
    Part();
    // The end of a contact produces no entry of its own; Step just returns nothing.
    EXPECT_EQ(Begins(w), Pairs{});
    EXPECT_EQ(Begins(w), Pairs{});
    Touch();
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
    EXPECT_EQ(Begins(w), Pairs{});
}

// The overlap test has to include equality. In float the rounding errors of 0.6 and 0.65 cancel,
// so the radii sum to exactly 1.25, the distance set here. The contact also starts from a radius
// change alone, without a move.
TEST_F(TriggerPair, TouchingSurfacesCount) {
    w.SetPosition(b, {1.25f, 0, 0});  // radii 0.6 + 0.6 < 1.25
    EXPECT_EQ(Begins(w), Pairs{});
    w.SetRadius(b, 0.65f);  // exactly touching
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
}

// Disabling drops the remembered contact at once, even if no Step runs before the volume is
// enabled again. Otherwise the first case would look like an unbroken overlap and report nothing.
TEST_F(TriggerPair, DisablingForgetsThePair) {
    struct Case {
        const char* name;
        std::function<void(TriggerWorld&, Id)> toggle;  // runs between two overlapping Steps
    };
    const Case cases[] = {
        {"disable and enable before the next Step",
         [](TriggerWorld& tw, Id id) {
             tw.SetEnabled(id, false);
             tw.SetEnabled(id, true);
         }},
        {"disabled for one Step",
         [](TriggerWorld& tw, Id id) {
             tw.SetEnabled(id, false);
             EXPECT_EQ(Begins(tw), Pairs{});
             EXPECT_FALSE(tw.IsEnabled(id));
             tw.SetEnabled(id, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Toggling a and then b checks that the pair is forgotten whether the volume is its first
        // or second member.
        for (Id which : {a, b}) {
            Touch();
            // The result is ignored because it differs by round: the first reports the pair, while
            // later rounds start with it already in contact.
            Begins(w);
            c.toggle(w, which);
            EXPECT_TRUE(w.IsEnabled(which));
            EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
            EXPECT_EQ(Begins(w), Pairs{});
        }
    }
    // Enabling an enabled volume is not a toggle.
    w.SetEnabled(a, true);
    EXPECT_EQ(Begins(w), Pairs{});
}

// The new volume gets the removed one's id and overlaps the same partner. A record of (a, b)
// surviving Remove would hide this contact, so a begin carrying the new user pointer shows that
// nothing was inherited.
TEST_F(TriggerPair, RemovedIdReusedStartsFresh) {
    Touch();
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
    w.Remove(b);
    int other = 0;
    Id c = w.AddSphere(0.6f, 0, &other);
    ASSERT_EQ(c, b) << "the scenario needs the id handed out again";
    w.SetPosition(c, {1.0f, 0, 0});
    std::vector<TriggerWorld::ContactPair> out;
    w.Step(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].a, a);
    EXPECT_EQ(out[0].b, c);
    EXPECT_EQ(out[0].userB, &other);
    EXPECT_EQ(w.Size(), 2u);
}

// Equal groups suppress a contact, except group 0, which means no group. Negative values act as
// ordinary groups, so -2 against -2 is silent. Radius 1 at distance 0.5 makes each pair overlap,
// leaving the group as the only thing that decides.
TEST(TriggerWorldFilter, Groups) {
    struct Case {
        int32_t ga, gb;
        bool contact;
    };
    const Case cases[] = {{0, 0, true}, {3, 3, false}, {3, 4, true}, {0, 3, true}, {-2, -2, false}};
    for (const Case& c : cases) {
        TriggerWorld w;
        Id a = w.AddSphere(1, 0, nullptr), b = w.AddSphere(1, 0, nullptr);
        w.SetGroup(a, c.ga);
        w.SetGroup(b, c.gb);
        w.SetPosition(b, {0.5f, 0, 0});
        EXPECT_EQ(Begins(w).size(), c.contact ? 1u : 0u) << c.ga << " vs " << c.gb;
    }
}

TEST(TriggerWorldFilter, EveryoneInOneSpot) {
    // 120 volumes at one point (as when spawned before being placed): every pair overlaps,
    // and only pairs of different groups report.
    struct Case {
        int groups;  // volume i gets group i % groups + 1; 0 means no groups
        size_t begins;
    };
    // 120 volumes form 7140 pairs. One shared group silences them all. Three groups hold 40
    // volumes each, with 780 pairs inside a group, which leaves 7140 - 2340 = 4800.
    const Case cases[] = {{0, 120 * 119 / 2}, {1, 0}, {3, 120 * 119 / 2 - 3 * (40 * 39 / 2)}};
    for (const Case& c : cases) {
        TriggerWorld w;
        for (int i = 0; i < 120; ++i) {
            Id id = w.AddSphere(0.5f, 0, nullptr);
            if (c.groups > 0) w.SetGroup(id, i % c.groups + 1);
        }
        std::vector<TriggerWorld::ContactPair> out;
        w.Step(out);
        EXPECT_EQ(out.size(), c.begins) << c.groups << " groups";
        // Step's output must be ordered by first id, then second.
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const auto& x, const auto& y) {
            return std::make_pair(x.a, x.b) < std::make_pair(y.a, y.b);
        }));
        w.Step(out);
        EXPECT_EQ(out.size(), 0u);
    }
}

TEST(TriggerWorldFilter, LayerMatrix) {
    TriggerWorld w;
    // The setting is symmetric: it is written as (2, 5) and read back as (5, 2).
    w.SetLayerCollision(2, 5, false);
    EXPECT_FALSE(w.GetLayerCollision(5, 2));
    EXPECT_TRUE(w.GetLayerCollision(2, 2));
    // Each volume sits alone with one partner at its own spot.
    struct Case {
        uint32_t la, lb;
        bool contact;
    };
    const Case cases[] = {{2, 5, false}, {5, 2, false}, {2, 2, true},
                          {5, 5, true},  {2, 31, true}, {0, 5, true}};
    // Case i creates ids 2i and 2i + 1, since a new world hands them out from 0 upward. The
    // literal pairs further down rely on this, and it also puts the expected list in the order
    // Step uses.
    Pairs expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Id a = w.AddSphere(0.5f, cases[i].la, nullptr);
        Id b = w.AddSphere(0.5f, cases[i].lb, nullptr);
        // Spots are 10 apart and the radii are 0.5, so a volume can reach only its own partner.
        w.SetPosition(a, {10.f * float(i), 0, 0});
        w.SetPosition(b, {10.f * float(i) + 0.5f, 0, 0});
        if (cases[i].contact) expected.emplace_back(a, b);
    }
    EXPECT_EQ(Begins(w), expected);
    // Turning the pair back on reports the overlaps it hid.
    w.SetLayerCollision(5, 2, true);
    // Only the 2-5 and 5-2 cases appear; the other overlaps were reported before and have
    // continued.
    EXPECT_EQ(Begins(w), (Pairs{{0, 1}, {2, 3}}));
    // Moving a volume to another layer is read at the next Step.
    w.SetLayerCollision(2, 7, false);
    w.SetLayer(4, 7);  // case {2, 2}: now 7 against 2
    // This Step sees the pair filtered out and so ends it. Without it, the move to layer 7 and
    // back would go unnoticed and the next Step would report nothing.
    Begins(w);
    w.SetLayer(4, 2);
    EXPECT_EQ(Begins(w), (Pairs{{4, 5}}));
}

// A sphere is tested against the turned box itself, not against the box's bounding box.
TEST(TriggerWorldShapes, SphereAgainstRotatedBox) {
    // A long thin box turned 45 degrees about y (its long axis runs along x = -z); its
    // bounding box reaches 1.48 on x and z.
    const Quat turn = Quat::AngleAxis(45.f, {0, 1, 0});
    struct Case {
        const char* name;
        Vec3 sphere;
        float radius;
        bool contact;
    };
    // Distances are taken along the box's own axes. The point (1.2, 0, 1.2) lies 1.70 from the
    // centre, straight across the thin side of half width 0.1, so the gap is about 1.60: radius
    // 0.2 misses and 1.65 reaches. (1.7, 0, -1.7) is 2.40 along the long axis, 0.40 past the end
    // at 2, so radius 0.3 misses. A radius of 0 is valid and acts as a point.
    const Case cases[] = {
        {"inside the bounding box, off the box", {1.2f, 0, 1.2f}, 0.2f, false},
        {"same spot, a point", {1.2f, 0, 1.2f}, 0.f, false},
        {"same spot, radius reaching the box", {1.2f, 0, 1.2f}, 1.65f, true},
        {"on the box's long axis", {1.4f, 0, -1.4f}, 0.1f, true},
        {"past the box's end", {1.7f, 0, -1.7f}, 0.3f, false},
        {"above the box", {0.f, 0.55f, 0.f}, 0.1f, true},
        {"above the box, out of reach", {0.f, 0.75f, 0.f}, 0.1f, false},
    };
    for (const Case& c : cases) {
        TriggerWorld w;
        Id box = w.AddBox({2.f, 0.5f, 0.1f}, 0, nullptr);
        w.SetPose(box, {0, 0, 0}, turn);
        Id s = w.AddSphere(c.radius, 0, nullptr);
        w.SetPosition(s, c.sphere);
        EXPECT_EQ(Begins(w).size(), c.contact ? 1u : 0u) << c.name;
    }
}

// Two boxes are compared by their axis-aligned bounds, even where the boxes themselves stay apart.
// After the turn, a's face toward b is 1 from the centre while b's nearest corner is 1.70 away,
// yet the bounds meet because 1.41 + 1 exceeds 2.2.
TEST(TriggerWorldShapes, BoxesUseTheirBoundingBoxes) {
    TriggerWorld w;
    Id a = w.AddBox({1, 1, 1}, 0, nullptr);
    Id b = w.AddBox({1, 1, 1}, 0, nullptr);
    w.SetPosition(a, {0, 0, 0});
    w.SetPosition(b, {2.2f, 0, 2.2f});
    EXPECT_EQ(Begins(w), Pairs{});
    // Turned 45 degrees, a's bounds reach out to 1.41 on x and z.
    w.SetPose(a, {0, 0, 0}, Quat::AngleAxis(45.f, {0, 1, 0}));
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
    // Shrunk out of reach and back: the pair had ended.
    w.SetHalfExtents(b, {0.5f, 0.5f, 0.5f});
    // The reach is now 1.41 + 0.5 = 1.91, short of 2.2. This Step has to run for the pair to end
    // before b grows back.
    EXPECT_EQ(Begins(w), Pairs{});
    w.SetHalfExtents(b, {1, 1, 1});
    EXPECT_EQ(Begins(w), (Pairs{{a, b}}));
}

// Two kinds of bad id are tried: one that was removed and one that was never handed out. Both must
// give out_of_range with the id in the message.
TEST(TriggerWorldErrors, BadIdsThrowNamingTheId) {
    TriggerWorld w;
    for (int i = 0; i < 8; ++i) w.AddSphere(1, 0, nullptr);
    const Id kept = 5, gone = 6;
    w.Remove(gone);
    // Volume 6 was a sphere, so SetHalfExtents on it must fail for its id before its shape is
    // considered; a wrong shape gives invalid_argument, which the catch below doesn't accept.
    const std::function<void(TriggerWorld&, Id)> calls[] = {
        [](TriggerWorld& t, Id id) { t.Remove(id); },
        [](TriggerWorld& t, Id id) { t.SetEnabled(id, false); },
        [](TriggerWorld& t, Id id) { (void)t.IsEnabled(id); },
        [](TriggerWorld& t, Id id) { t.SetPose(id, {}, {}); },
        [](TriggerWorld& t, Id id) { t.SetPosition(id, {}); },
        [](TriggerWorld& t, Id id) { t.SetGroup(id, 1); },
        [](TriggerWorld& t, Id id) { t.SetRadius(id, 1); },
        [](TriggerWorld& t, Id id) {
            t.SetHalfExtents(id, {1, 1, 1});
        },
        [](TriggerWorld& t, Id id) { t.SetLayer(id, 1); },
        [](TriggerWorld& t, Id id) { (void)t.GetUser(id); },
    };
    for (Id bad : {gone, Id(12345)}) {
        for (size_t i = 0; i < std::size(calls); ++i) {
            try {
                calls[i](w, bad);
                ADD_FAILURE() << "call " << i << " accepted id " << bad;
            } catch (const std::out_of_range& e) {
                EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos)
                    << e.what();
            }
        }
    }
    // Contains answers false for a removed id instead of throwing.
    EXPECT_FALSE(w.Contains(gone));
    EXPECT_TRUE(w.Contains(kept));
    EXPECT_TRUE(w.IsEnabled(kept));
}

// Bad numbers and setters for the wrong shape give invalid_argument, while layers outside 0 to 31
// give out_of_range.
TEST(TriggerWorldErrors, BadValuesThrow) {
    TriggerWorld w;
    Id s = w.AddSphere(1, 0, nullptr);
    Id box = w.AddBox({1, 1, 1}, 0, nullptr);
    const float nan = std::nanf("");
    EXPECT_THROW(w.AddSphere(-0.1f, 0, nullptr), std::invalid_argument);
    // NaN needs its own check because a test such as radius < 0 is false for it.
    EXPECT_THROW(w.AddSphere(nan, 0, nullptr), std::invalid_argument);
    EXPECT_THROW(w.AddBox({1, -1, 1}, 0, nullptr), std::invalid_argument);
    EXPECT_THROW(w.SetRadius(s, -1), std::invalid_argument);
    EXPECT_THROW(w.SetHalfExtents(box, {1, 1, -0.5f}), std::invalid_argument);
    EXPECT_THROW(w.SetRadius(box, 1), std::invalid_argument);
    EXPECT_THROW(w.SetHalfExtents(s, {1, 1, 1}), std::invalid_argument);
    EXPECT_THROW(w.SetPosition(s, {nan, 0, 0}), std::invalid_argument);
    EXPECT_THROW(w.SetPose(box, {0, 0, 0}, {nan, 0, 0, 1}), std::invalid_argument);
    EXPECT_THROW(w.AddSphere(1, 32, nullptr), std::out_of_range);
    EXPECT_THROW(w.SetLayer(s, 40), std::out_of_range);
    EXPECT_THROW(w.SetLayerCollision(0, 32, false), std::out_of_range);
    // Failed calls leave nothing behind.
    EXPECT_EQ(w.Size(), 2u);
    // Both volumes still share the spot they were added at. A stored NaN position or a changed
    // size could have broken this contact.
    EXPECT_EQ(Begins(w), (Pairs{{s, box}}));
}

// ---------------------------------------------------------------------------------------
// Cross-check against an all-pairs model written from the contract, not from the grid.

struct ModelVolume {
    // The model keeps these in a vector indexed by volume id. A slot with alive false belongs to
    // an id that is not in use at the moment.
    bool alive = false, enabled = true, box = false;
    Vec3 center, half;  // a sphere's radius is half.x
    Quat rot;
    int32_t group = 0;
    uint32_t layer = 0;
    // Added to center once per step; the world is only given the resulting position.
    Vec3 velocity;
};

// Two boxes compare bounds, two spheres compare centre distance, and a mixed pair measures from
// the sphere to the turned box. All three use <=, so touching counts as overlap.
bool ModelOverlap(const ModelVolume& p, const ModelVolume& q) {
    auto bounds = [](const ModelVolume& v, Vec3& lo, Vec3& hi) {
        if (!v.box) {
            lo = v.center - Vec3{v.half.x, v.half.x, v.half.x};
            hi = v.center + Vec3{v.half.x, v.half.x, v.half.x};
            return;
        }
        // Starts both limits at a real corner, so the loop only has to widen them.
        lo = hi = v.center + v.rot * v.half;
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the signs: i = 5 is binary 101 and gives +x, -y, +z.
            Vec3 corner{i & 1 ? v.half.x : -v.half.x, i & 2 ? v.half.y : -v.half.y,
                        i & 4 ? v.half.z : -v.half.z};
            Vec3 c = v.center + v.rot * corner;
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
    };
    if (p.box && q.box) {
        Vec3 l1, h1, l2, h2;
        bounds(p, l1, h1);
        bounds(q, l2, h2);
        return l1.x <= h2.x && l2.x <= h1.x && l1.y <= h2.y && l2.y <= h1.y && l1.z <= h2.z &&
               l2.z <= h1.z;
    }
    if (!p.box && !q.box) {
        Vec3 d = p.center - q.center;
        float r = p.half.x + q.half.x;
        return d.x * d.x + d.y * d.y + d.z * d.z <= r * r;
    }
    const ModelVolume& s = p.box ? q : p;
    const ModelVolume& b = p.box ? p : q;
    // In the box's own frame, clamping the sphere's centre to the half extents yields the nearest
    // point of the box. A centre inside the box is its own nearest point, so the distance is 0 and
    // any radius makes contact.
    Vec3 local = b.rot.Inverse() * (s.center - b.center);
    Vec3 nearest{std::clamp(local.x, -b.half.x, b.half.x), std::clamp(local.y, -b.half.y, b.half.y),
                 std::clamp(local.z, -b.half.z, b.half.z)};
    return (local - nearest).SqrLength() <= s.half.x * s.half.x;
}

struct RandomCase {
    const char* name;
    float heightSpread;  // 0 keeps every volume on the ground plane
    int volumes;
    int steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RandomCase. Failure messages then show the case name rather than raw bytes.
void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerWorldRandom : public ::testing::TestWithParam<RandomCase> {};

// Each step applies the same changes to the world and the model, derives the pairs that are new
// since the previous step, and only then calls Step and compares.
TEST_P(TriggerWorldRandom, MatchesAllPairsModel) {
    const RandomCase& rc = GetParam();
    // The fixed seed makes a failure repeatable, though the distributions may give other values
    // with another standard library.
    std::mt19937 rng(1234);
    // Positions, sizes and speeds are multiples of 1/16 so that sphere distances are exact
    // and exactly touching spheres come up often.
    auto grid = [&](float lo, float hi) {
        // The bounds are truncated to whole sixteenths: grid(0.1f, 0.9f) draws from 1/16 to 14/16,
        // so a size is never 0.
        std::uniform_int_distribution<int> d(int(lo * 16), int(hi * 16));
        return float(d(rng)) / 16.f;
    };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const float arena = 12.f;

    TriggerWorld world;
    std::vector<ModelVolume> model;
    // Holds all pairs in contact after the previous step, not just those that began in it.
    std::set<std::pair<Id, Id>> prev;
    // Mirrors the world's rule that removing or disabling a volume forgets its contacts. Without
    // it, a reused id touching the same partner would wrongly be expected to stay silent.
    auto forget = [&](Id id) {
        for (auto it = prev.begin(); it != prev.end();)
            it = (it->first == id || it->second == id) ? prev.erase(it) : std::next(it);
    };
    auto randomizePose = [&](Id id) {
        ModelVolume& v = model[id];
        v.center = {grid(-arena, arena), grid(-rc.heightSpread, rc.heightSpread),
                    grid(-arena, arena)};
        v.velocity = {grid(-0.25f, 0.25f), grid(-rc.heightSpread, rc.heightSpread) / 8.f,
                      grid(-0.25f, 0.25f)};
        // Dividing by 8 leaves the 1/16 grid, so the speed is rounded back: 1.0625 / 8 = 0.1328
        // becomes 0.125. Otherwise sphere distances would stop being exact.
        v.velocity.y = std::round(v.velocity.y * 16.f) / 16.f;
        if (v.box) {
            // With y fixed at 1, the random axis cannot have zero length.
            v.rot = Quat::AngleAxis(grid(0, 360), {grid(-1, 1), 1, grid(-1, 1)});
            world.SetPose(id, v.center, v.rot);
        } else {
            world.SetPosition(id, v.center);
        }
    };
    auto add = [&]() {
        ModelVolume v;
        v.alive = true;
        v.box = chance(0.1);
        // A few volumes much larger than the rest go through the large-volume path.
        float scale = chance(0.03) ? 6.f : 1.f;
        if (v.box) {
            v.half = Vec3{grid(0.1f, 1), grid(0.1f, 1), grid(0.1f, 1)} * scale;
        } else {
            float r = grid(0.1f, 0.9f) * scale;
            v.half = {r, r, r};
        }
        v.layer = uint32_t(std::uniform_int_distribution<int>(0, 3)(rng));
        v.group = std::uniform_int_distribution<int>(0, 4)(rng);
        Id id = v.box ? world.AddBox(v.half, v.layer, nullptr)
                      : world.AddSphere(v.half.x, v.layer, nullptr);
        // The id may be new or reused, so the slot is grown if needed and then overwritten whole.
        // Growing can move the elements, so no reference into model may be held across add.
        if (id >= model.size()) model.resize(id + 1);
        model[id] = v;
        world.SetGroup(id, v.group);
        randomizePose(id);
    };
    for (int i = 0; i < rc.volumes; ++i) add();
    world.SetLayerCollision(1, 2, false);
    world.SetLayerCollision(3, 3, false);
    // Must repeat the two SetLayerCollision calls above, in both orders, or the model and the
    // world would filter differently.
    auto layersCollide = [](uint32_t x, uint32_t y) {
        return !((x == 1 && y == 2) || (x == 2 && y == 1) || (x == 3 && y == 3));
    };

    size_t totalBegins = 0;
    std::vector<TriggerWorld::ContactPair> got;
    for (int step = 0; step < rc.steps; ++step) {
        for (Id id = 0; id < model.size(); ++id) {
            ModelVolume& v = model[id];
            if (!v.alive) continue;
            if (chance(0.01)) {
                world.Remove(id);
                v.alive = false;
                forget(id);
                continue;
            }
            if (chance(0.02)) {
                bool was = v.enabled;
                v.enabled = !v.enabled;
                world.SetEnabled(id, v.enabled);
                if (was) forget(id);
            }
            // Changing the group forgets nothing: a pair still allowed afterwards counts as
            // continuing, and one now filtered out ends at the next Step.
            if (chance(0.005)) {
                v.group = std::uniform_int_distribution<int>(0, 4)(rng);
                world.SetGroup(id, v.group);
            }
            v.center += v.velocity;
            for (float* c : {&v.center.x, &v.center.z})
                if (std::fabs(*c) > arena) *c = -*c;  // wrap through the arena
            // Only the speed is reversed, so a volume may sit just outside the limit for one step
            // before it returns.
            if (std::fabs(v.center.y) > rc.heightSpread) v.velocity.y = -v.velocity.y;
            if (v.box) {
                // Renormalizing keeps rounding errors from building up over hundreds of turns and
                // changing the rotation's length. Disabled volumes keep moving too, so enabling
                // one must use its current pose.
                v.rot = (v.rot * Quat::AngleAxis(7.f, {0, 1, 0})).Normalized();
                world.SetPose(id, v.center, v.rot);
            } else {
                world.SetPosition(id, v.center);
            }
        }
        while (world.Size() < size_t(rc.volumes)) add();

        std::set<std::pair<Id, Id>> now;
        for (Id i = 0; i < model.size(); ++i) {
            // Starting j above i visits each pair once, smaller id first, as Step reports it.
            for (Id j = i + 1; j < model.size(); ++j) {
                const ModelVolume &p = model[i], &q = model[j];
                if (!p.alive || !q.alive || !p.enabled || !q.enabled) continue;
                if (p.group != 0 && p.group == q.group) continue;
                if (!layersCollide(p.layer, q.layer)) continue;
                if (ModelOverlap(p, q)) now.emplace(i, j);
            }
        }
        // The set iterates in order of first id, then second, so the comparison below also checks
        // the order of Step's output.
        Pairs expected;
        for (const auto& pr : now)
            if (!prev.count(pr)) expected.push_back(pr);
        prev = std::move(now);

        world.Step(got);
        Pairs actual;
        for (const auto& c : got) actual.emplace_back(c.a, c.b);
        ASSERT_EQ(actual, expected) << "step " << step;
        totalBegins += expected.size();
    }
    // The run must actually exercise contacts.
    EXPECT_GT(totalBegins, size_t(rc.steps));
}

// The name becomes part of the test's name, so each case needs a unique one made of letters,
// digits or underscores.
std::string RandomCaseName(const ::testing::TestParamInfo<RandomCase>& param) {
    return param.param.name;
}

// Flat crowds all the volumes onto one plane, while Volume spreads them over heights from -3 to 3,
// so contacts also depend on y.
INSTANTIATE_TEST_SUITE_P(Layouts, TriggerWorldRandom,
                         ::testing::Values(RandomCase{"Flat", 0.f, 300, 300},
                                           RandomCase{"Volume", 3.f, 300, 300}),
                         RandomCaseName);

}  // namespace
