// Particle systems: bursts and steady emission, stopping and ending, the particles' motion,
// their own random generator and a buffer that does not grow once warm.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Quat.h"
#include "engine/Particles.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Frame times that add up exactly in float.
constexpr float kDt = 0.125f;

// A quiet one-shot system (no steady rate, particles that stand still and live long),
// configured before its object becomes active, as a scene or a clone would be.
ParticleSystem& Make(World& w, const std::function<void(ParticleSystem&)>& setup) {
    GameObject& o = w.CreateObject("Effect");
    // Activation starts an effect that has playOnAwake set, so the object is kept inactive until
    // every field is in place.
    o.SetActive(false);
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->duration = 1.f;
    ps->looping = false;
    ps->emissionRate = 0.f;
    // Ranges are min and max; equal ends give every particle the same value and make the counts
    // predictable.
    ps->startLifetime = {10.f, 10.f};
    ps->startSpeed = {0.f, 0.f};
    // Runs after the quiet values, so a test states only what it changes, and before activation,
    // which reserves the particle buffer.
    setup(*ps);
    o.SetActive(true);
    // The component belongs to the world, so the reference must not be used after w is gone.
    return *ps;
}

void RunFor(World& w, float seconds) {
    // Rounds to whole frames, so 0.375 s is 3 steps. Durations should be multiples of kDt to mean
    // what they say.
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) w.Step(kDt);
}

TEST(ParticleSystem, BurstsEmitTheirCountAtTheirTime) {
    struct Case {
        const char* what;
        std::vector<ParticleBurst> bursts;
        float duration;
        bool looping;
        int maxParticles;
        float seconds;
        int expected;
    };
    // Particles live 10 s here, longer than any case runs, so the live count equals the number
    // emitted. In the looping case, cycles begin at 0, 0.5 and 1 s within 1.25 s, which gives 3 *
    // 3 = 9. With a limit of 20, the first burst of 30 already fills the system and the second
    // adds nothing.
    const std::vector<Case> cases = {
        {"burst at the start, first frame", {{0.f, 30}}, 1.f, false, 1000, 0.125f, 30},
        {"second burst not yet", {{0.f, 30}, {0.5f, 5}}, 1.f, false, 1000, 0.375f, 30},
        {"second burst in its frame", {{0.f, 30}, {0.5f, 5}}, 1.f, false, 1000, 0.625f, 35},
        {"capped by maxParticles", {{0.f, 30}, {0.5f, 30}}, 1.f, false, 20, 1.f, 20},
        {"burst at the very end of a one-shot", {{1.f, 4}}, 1.f, false, 1000, 1.f, 4},
        {"every cycle of a loop", {{0.f, 3}}, 0.5f, true, 1000, 1.25f, 9},
        {"once for a one-shot", {{0.f, 3}}, 0.5f, false, 1000, 1.25f, 3},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps earlier effects and their time out of the count.
        World w;
        ParticleSystem& ps = Make(w, [&](ParticleSystem& p) {
            p.bursts = c.bursts;
            p.duration = c.duration;
            p.looping = c.looping;
            p.maxParticles = c.maxParticles;
        });
        RunFor(w, c.seconds);
        EXPECT_EQ(ps.ParticleCount(), c.expected) << c.what;
    }
}

TEST(ParticleSystem, EmissionRateOverTime) {
    struct Case {
        float rate;
        float duration;
        bool looping;
        float seconds;
        int expected;
    };
    // At rate 8 a frame of 0.125 s owes exactly one particle, so 3 s of looping give 24. At rate 4
    // it owes half a particle, and the fraction has to be carried over to the next frame instead
    // of being dropped.
    const std::vector<Case> cases = {
        {8.f, 5.f, false, 1.f, 8},   {8.f, 1.f, true, 3.f, 24},  // across cycles
        {8.f, 1.f, false, 3.f, 8},                               // a one-shot stops at its duration
        {4.f, 1.f, true, 0.125f, 0},                             // half a particle owed...
        {4.f, 1.f, true, 0.25f, 1},                              // ...comes in the next frame
        {0.f, 1.f, true, 2.f, 0},
    };
    for (const Case& c : cases) {
        World w;
        ParticleSystem& ps = Make(w, [&](ParticleSystem& p) {
            p.emissionRate = c.rate;
            p.duration = c.duration;
            p.looping = c.looping;
        });
        RunFor(w, c.seconds);
        EXPECT_EQ(ps.ParticleCount(), c.expected)
            << "rate " << c.rate << ", duration " << c.duration << ", looping " << c.looping << ", "
            << c.seconds << " s";
    }
}

TEST(ParticleSystem, StopLetsLiveParticlesFinish) {
    World w;
    ParticleSystem& ps = Make(w, [](ParticleSystem& p) {
        p.looping = true;
        p.emissionRate = 8.f;
        p.startLifetime = {0.5f, 0.5f};
    });
    RunFor(w, 1.f);
    ASSERT_EQ(ps.ParticleCount(), 4);  // one a frame, each living four frames
    // Stopping ends emission at once but leaves the live particles, so the system counts as
    // playing until the last one dies.
    ps.Stop();
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());
    // The youngest was emitted in the last frame: it dies four frames later.
    for (int frame = 1; frame <= 3; ++frame) {
        w.Step(kDt);
        // One particle was emitted in each frame, so one expires in each: 3, 2, 1 and then 0 in
        // the step after the loop.
        EXPECT_EQ(ps.ParticleCount(), 4 - frame);
        EXPECT_TRUE(ps.IsPlaying()) << frame;
    }
    w.Step(kDt);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST(ParticleSystem, OneShotEndsByItselfAndALoopDoesNot) {
    World w;
    ParticleSystem& once = Make(w, [](ParticleSystem& p) {
        p.duration = 0.5f;
        p.bursts = {{0.f, 5}};
        p.startLifetime = {0.25f, 0.25f};
    });
    // Has neither a rate nor bursts, so it stays playing because of its loop alone, without a
    // single live particle.
    ParticleSystem& loop = Make(w, [](ParticleSystem& p) {
        p.duration = 0.5f;
        p.looping = true;
        p.startLifetime = {0.25f, 0.25f};
    });
    EXPECT_TRUE(once.IsPlaying());  // from the moment it is played
    // The burst comes out in the first frame and lives two more, so it is gone after the third,
    // one frame before the 0.5 s cycle ends.
    RunFor(w, 0.375f);
    EXPECT_EQ(once.ParticleCount(), 0);  // particles gone, but the cycle still runs
    EXPECT_TRUE(once.IsPlaying());
    RunFor(w, 0.125f);
    EXPECT_FALSE(once.IsEmitting());
    EXPECT_FALSE(once.IsPlaying());
    // A finished one-shot must not start again by itself, however long the world runs on.
    RunFor(w, 10.f);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_TRUE(loop.IsEmitting());
}

TEST(ParticleSystem, PlayStartsANewCycleOnlyWhenNotEmitting) {
    World w;
    ParticleSystem& ps = Make(w, [](ParticleSystem& p) {
        p.duration = 0.5f;
        p.bursts = {{0.f, 3}};
        // A life of one frame makes each burst vanish in the step after it appears, so a later
        // count shows new particles alone.
        p.startLifetime = {0.125f, 0.125f};
    });
    RunFor(w, 0.5f);
    ASSERT_FALSE(ps.IsPlaying());
    ps.Play();  // a finished effect taken again from its pool
    EXPECT_TRUE(ps.IsPlaying());
    w.Step(kDt);
    // The burst at time 0 fires again, which shows that Play set the cycle back to its start.
    EXPECT_EQ(ps.ParticleCount(), 3);
    ps.Play();                        // still emitting: goes on, the burst does not repeat
    ps.startLifetime = {10.f, 10.f};  // a repeated burst would stay alive
    w.Step(kDt);
    // The three live particles die although startLifetime is now 10: a lifetime is fixed at
    // emission, and the new range applies to later particles.
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsEmitting());
}

TEST(ParticleSystem, BufferDoesNotGrowOnceWarm) {
    World w;
    ParticleSystem& ps = Make(w, [](ParticleSystem& p) {
        p.looping = true;
        p.maxParticles = 64;
        // 1000 a second is 125 a frame, well above the limit of 64, so emission pushes against the
        // limit throughout the run.
        p.emissionRate = 1000.f;
        p.startLifetime = {0.2f, 0.4f};
        p.startSpeed = {1.f, 3.f};
    });
    const size_t capacity = ps.Particles().capacity();
    // The address is compared as well as the capacity, since a buffer could be reallocated at the
    // same size.
    const Particle* data = ps.Particles().data();
    EXPECT_GE(capacity, 64u);  // reserved when played
    for (int frame = 0; frame < 200; ++frame) {
        w.Step(kDt);
        ASSERT_LE(ps.ParticleCount(), 64);
        ASSERT_EQ(ps.Particles().capacity(), capacity) << frame;
        ASSERT_EQ(ps.Particles().data(), data) << frame;
    }
    // Places freed by expired particles are filled again, so the system is full at the end as well
    // as within its limit.
    EXPECT_EQ(ps.ParticleCount(), 64);
}

TEST(ParticleSystem, ParticlesAgeMoveAndChangeColourAndSize) {
    World w;
    ParticleSystem& ps = Make(w, [](ParticleSystem& p) {
        p.bursts = {{0.f, 1}};
        p.startLifetime = {1.f, 1.f};
        p.startSpeed = {2.f, 2.f};
        p.startSize = {2.f, 2.f};
        // The curve is a factor on the start size: at half the lifetime it gives 0.5, so size 2
        // becomes 1.
        p.sizeOverLifetime = Curve::Linear(0, 1, 1, 0);
        p.startColor = {1, 0, 0, 1};
        p.endColor = {0, 0, 1, 0};
        p.shape = ParticleSystem::Shape::Cone;
        // With no angle and no radius the cone shrinks to a single line, so the particle starts at
        // the origin and heads straight along the forward axis.
        p.angle = 0.f;
        p.radius = 0.f;
        p.gravity = {0, -4, 0};
    });
    // The particle has age 0 after the step that emits it, so the following 0.5 s is its whole
    // age.
    w.Step(kDt);  // emitted
    ASSERT_EQ(ps.ParticleCount(), 1);
    EXPECT_EQ(ps.Particles()[0].size, 2.f);
    RunFor(w, 0.5f);
    const Particle& p = ps.Particles()[0];
    EXPECT_FLOAT_EQ(p.age, 0.5f);
    EXPECT_NEAR(p.size, 1.f, 1e-5f);
    // Halfway between the start colour (1, 0, 0, 1) and the end colour (0, 0, 1, 0), so red, blue
    // and alpha all come to 0.5.
    EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(p.position.z, 1.f, 1e-5f);  // along the forward axis at 2 per second
    EXPECT_NEAR(p.velocity.y, -2.f, 1e-5f);
    // The exact fall is 4 * 0.5 * 0.5 / 2 = 0.5. Stepping velocity before position in four frames
    // gives 0.125 * (0.5 + 1 + 1.5 + 2) = 0.625, which the bounds allow.
    EXPECT_LT(p.position.y, -0.4f);  // falling: about -0.5 after half a second
    EXPECT_GT(p.position.y, -0.7f);
    EXPECT_NEAR(p.position.x, 0.f, 1e-5f);
}

TEST(ParticleSystem, WorldSpaceParticlesStayAndLocalOnesFollow) {
    World w;
    auto still = [](bool worldSpace) {
        // Captures by value, because the returned setup runs after the parameter of the outer
        // lambda has gone.
        return [worldSpace](ParticleSystem& p) {
            p.bursts = {{0.f, 1}};
            p.radius = 0.f;
            p.angle = 0.f;
            p.worldSpace = worldSpace;
        };
    };
    ParticleSystem& world = Make(w, still(true));
    ParticleSystem& local = Make(w, still(false));
    // Moved before the first step, so both particles are emitted at (1, 2, 3).
    for (ParticleSystem* ps : {&world, &local}) ps->gameObject().SetPosition({1, 2, 3});
    w.Step(kDt);
    // Moved after emission: the world-space particle stays behind, while the local one is carried
    // along.
    for (ParticleSystem* ps : {&world, &local}) ps->gameObject().SetPosition({5, 2, 3});
    w.Step(kDt);
    ASSERT_EQ(world.ParticleCount(), 1);
    ASSERT_EQ(local.ParticleCount(), 1);
    // WorldPosition hides the difference in storage: it gives world coordinates in both modes, so
    // callers need not look at worldSpace.
    EXPECT_EQ(world.WorldPosition(world.Particles()[0]), (ca::Vec3{1, 2, 3}));
    EXPECT_EQ(local.WorldPosition(local.Particles()[0]), (ca::Vec3{5, 2, 3}));
}

TEST(ParticleSystem, EmissionFollowsTheObjectsTurnAndGravityStaysDown) {
    // Both modes must reach the same world position. For local particles this means that
    // world-down gravity has to act correctly although the object's axes are turned.
    for (bool worldSpace : {true, false}) {
        World w;
        ParticleSystem& ps = Make(w, [&](ParticleSystem& p) {
            p.bursts = {{0.f, 1}};
            p.radius = 0.f;
            p.angle = 0.f;
            p.startSpeed = {2.f, 2.f};
            p.gravity = {0, -8, 0};
            p.worldSpace = worldSpace;
        });
        // Rolled, then turned: forward goes to +x, the object's own x axis points up.
        ps.gameObject().SetRotation(ca::Quat::Euler({0, 90, 90}));
        // This step just emits; the motion below comes from the two frames after it.
        w.Step(kDt);
        RunFor(w, 0.25f);
        ca::Vec3 at = ps.WorldPosition(ps.Particles()[0]);
        EXPECT_NEAR(at.x, 0.5f, 1e-5f) << "forward is +x; world space " << worldSpace;
        // Velocity is updated before position: after two frames it has been -1 and then -2, so the
        // fall is 0.125 * 3 = 0.375. Updating position first would give 0.125.
        EXPECT_NEAR(at.y, -0.375f, 1e-5f) << "gravity is world down; world space " << worldSpace;
        EXPECT_NEAR(at.z, 0.f, 1e-5f) << worldSpace;
    }
}

TEST(ParticleSystem, ShapesPlaceAndAimParticles) {
    World w;
    ParticleSystem& sphere = Make(w, [](ParticleSystem& p) {
        p.shape = ParticleSystem::Shape::Sphere;
        p.radius = 2.f;
        p.bursts = {{0.f, 300}};
        p.startSpeed = {1.f, 1.f};
    });
    ParticleSystem& cone = Make(w, [](ParticleSystem& p) {
        p.shape = ParticleSystem::Shape::Cone;
        p.radius = 0.5f;
        p.angle = 30.f;
        p.bursts = {{0.f, 300}};
        p.startSpeed = {1.f, 1.f};
    });
    // One step emits the bursts without moving them, so the positions read below are the starting
    // points. Both objects sit unturned at the origin, so no conversion is needed.
    w.Step(kDt);
    ASSERT_EQ(sphere.ParticleCount(), 300);
    ASSERT_EQ(cone.ParticleCount(), 300);
    float farthest = 0.f;
    for (const Particle& p : sphere.Particles()) {
        farthest = std::max(farthest, p.position.Length());
        EXPECT_LE(p.position.Length(), 2.f + 1e-5f);
        EXPECT_NEAR(p.velocity.Length(), 1.f, 1e-5f);
        // A dot product of zero or more means that the particle does not head back towards the
        // centre.
        EXPECT_GE(ca::Vec3::Dot(p.velocity, p.position), 0.f);  // outward
    }
    EXPECT_GT(farthest, 1.5f);  // the whole volume, not only its middle
    // At speed 1 the z part of the velocity is the cosine of its angle to forward, so staying
    // within 30 degrees means z of at least about 0.866.
    const float cos30 = std::cos(30.f * ca::kDegToRad);
    float widest = 1.f;
    for (const Particle& p : cone.Particles()) {
        EXPECT_EQ(p.position.z, 0.f);
        EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.5f + 1e-5f);
        EXPECT_GE(p.velocity.z, cos30 - 1e-5f);  // within 30 degrees of forward
        // The smallest z belongs to the widest angle; below 0.9 means that at least one particle
        // leaves at more than about 25 degrees.
        widest = std::min(widest, p.velocity.z);
    }
    EXPECT_LT(widest, 0.9f);  // and spread over the angle
}

// Emits one burst in a world of its own and returns copies of the positions, as the particles go
// away with that world. Nothing but the seed differs between calls.
std::vector<ca::Vec3> BurstPositions(int seed) {
    World w;
    ParticleSystem& ps = Make(w, [seed](ParticleSystem& p) {
        p.seed = seed;
        p.shape = ParticleSystem::Shape::Sphere;
        p.bursts = {{0.f, 20}};
    });
    w.Step(kDt);
    std::vector<ca::Vec3> r;
    for (const Particle& p : ps.Particles()) r.push_back(p.position);
    return r;
}

TEST(ParticleSystem, OwnDeterministicRandomness) {
    EXPECT_EQ(BurstPositions(3), BurstPositions(3));
    EXPECT_NE(BurstPositions(3), BurstPositions(4));

    // Effects leave the game's shared draws alone.
    World w;
    Random::Shared().Seed(77);
    // Taken from a separate generator with the same seed, so the shared one is not advanced by
    // working out the expected value.
    const uint32_t expected = Random(77).NextU32();
    ParticleSystem& ps = Make(w, [](ParticleSystem& p) {
        p.looping = true;
        p.emissionRate = 100.f;
        // Real ranges for lifetime and speed make the effect draw many random numbers, along with
        // those for placing and aiming.
        p.startLifetime = {0.1f, 1.f};
        p.startSpeed = {0.f, 5.f};
        p.bursts = {{0.f, 50}};
    });
    RunFor(w, 1.f);
    // Without live particles the next check would pass without proving anything.
    ASSERT_GT(ps.ParticleCount(), 0);
    // The first shared draw must still be the first of its sequence; a single draw by the effect
    // would have moved it on.
    EXPECT_EQ(Random::Shared().NextU32(), expected);
}

TEST(ParticleSystem, ActivationPlaysAndDeactivationClears) {
    World w;
    ParticleSystem& auto_ = Make(w, [](ParticleSystem& p) { p.bursts = {{0.f, 5}}; });
    ParticleSystem& manual = Make(w, [](ParticleSystem& p) {
        p.bursts = {{0.f, 5}};
        p.playOnAwake = false;
    });
    // Activation alone starts emission, but the burst particles appear in the next step.
    EXPECT_TRUE(auto_.IsEmitting());
    EXPECT_FALSE(manual.IsPlaying());
    w.Step(kDt);
    EXPECT_EQ(auto_.ParticleCount(), 5);
    EXPECT_EQ(manual.ParticleCount(), 0);

    auto_.gameObject().SetActive(false);
    EXPECT_FALSE(auto_.IsPlaying());
    // Deactivating clears the particles at once, with no step in between, unlike Stop, which lets
    // them finish.
    EXPECT_EQ(auto_.ParticleCount(), 0);
    auto_.gameObject().SetActive(true);  // plays again from the start
    w.Step(kDt);
    EXPECT_EQ(auto_.ParticleCount(), 5);
}

// Loads a scene holding one ParticleSystem and turns the outcome into a string that tests can
// compare.
class ParticleScene : public ::testing::Test {
protected:
    // Takes the component's fields as JSON members without the outer braces. They are put in after
    // the type and its comma, so the text must not be empty. Returns the error message, or an
    // empty string on success.
    std::string Load(const std::string& fields) {
        try {
            loader.LoadSceneText(
                R"({"objects": [{"name": "Puff", "components": [{"type": "ParticleSystem", )" +
                    fields + "}]}]}",
                "scenes/puff.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    World world;
    // Declared after the world because it is built from it.
    SceneLoader loader{world, std::filesystem::temp_directory_path().string()};
};

TEST_F(ParticleScene, FieldsLoadFromSceneData) {
    ASSERT_EQ(Load(R"("duration": 0.5, "looping": false, "startLifetime": [0.5, 1], "startSpeed": 3,
        "startColor": "#ff0000", "endColor": [1, 1, 1, 0], "bursts": [{"time": 0, "count": 12}],
        "maxParticles": 50, "shape": "sphere", "radius": 0.3, "worldSpace": false, "seed": 9,
        "sizeOverLifetime": [[0, 1], [1, 0]], "gravity": [0, -9.8, 0], "emissionRate": 0)"),
              "");
    // The result of FindObject is used without a check, relying on the successful load asserted
    // just above.
    auto* ps = world.FindObject("Puff")->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->startLifetime.min, 0.5f);
    EXPECT_EQ(ps->startLifetime.max, 1.f);
    // A single number in the scene fills both ends of a range, so 3 becomes 3 to 3.
    EXPECT_EQ(ps->startSpeed.min, 3.f);
    EXPECT_EQ(ps->startSpeed.max, 3.f);
    EXPECT_EQ(ps->shape, ParticleSystem::Shape::Sphere);
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->bursts[0].count, 12);
    EXPECT_TRUE(ps->IsEmitting());  // played on activation
    world.Step(kDt);
    // The burst of 12 is under the limit of 50, and the rate of 0 adds nothing to it.
    EXPECT_EQ(ps->ParticleCount(), 12);
}

TEST_F(ParticleScene, BadFieldsGiveOneErrorLine) {
    struct Case {
        const char* fields;
        const char* fragment;
    };
    // Fragments give the path down to the element, such as bursts[0].time, so that an author can
    // find the entry. The burst at 3 s is judged against the duration of 1 in the same component,
    // a check that involves two fields.
    const std::vector<Case> cases = {
        {R"("startLifetime": [2, 1])",
         "field startLifetime: a range's min must not be above its max"},
        {R"("startSize": [1, 2, 3])",
         "field startSize: expected a number or [min, max], got an array"},
        {R"("duration": 1, "bursts": [{"time": 3, "count": 1}])",
         "field bursts[0].time: must be within the duration"},
        {R"("bursts": [{"time": 0}])", "field bursts[0].count: missing required value"},
        {R"("shape": "cube")",
         "field shape: unknown value \"cube\" (expected one of sphere, cone)"},
        {R"("maxParticles": -1)", "field maxParticles: must be between 0 and 100000"},
        {R"("duration": 0)", "field duration: must be above 0 seconds"},
        {R"("sizeOverLifetime": [[1, 0], [0, 1]])",
         "field sizeOverLifetime[1]: curve keys must be in increasing"},
    };
    for (const Case& c : cases) {
        std::string error = Load(c.fields);
        // A load that wrongly succeeds returns an empty string, which contains neither the file
        // name nor the fragment, so it fails here too.
        EXPECT_NE(error.find("scenes/puff.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.fields << " gave: " << error;
    }
}

}  // namespace
