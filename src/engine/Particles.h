#pragma once
// CPU-simulated particle systems. The renderer draws the live particles as instanced
// billboards from Particles() (WorldPosition for where each one is).
//
// A system emits while playing (bursts at set times of its cycle plus a steady rate) for
// `duration` seconds, then starts the next cycle when looping or stops emitting. Particles
// already emitted always live out their lifetime, so IsPlaying() stays true until the last
// one has died after Stop() or after the end of a non-looping cycle.
//
// Randomness comes from the system's own generator, seeded from `seed` and the object's
// instance id, so that effects never change the draws of the game's shared generator.
// The particle buffer holds maxParticles from the first Play on: a warm system does not
// allocate.

#include <cstdint>
#include <utility>
#include <vector>

#include "common/Vec.h"
#include "engine/Curve.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Random.h"

namespace engine {

// A value drawn between min and max (both included). Scene files give a number (min = max)
// or [min, max].
struct FloatRange {
    float min = 0.f;
    float max = 0.f;
    float Pick(Random& rng) const { return rng.Range(min, max); }
};

template <>
struct FieldCodec<FloatRange> {
    static void Load(FloatRange& out, const Json& v, LoadContext& ctx);
    static void Copy(FloatRange& d, const FloatRange& s, CloneContext&) { d = s; }
};

struct ParticleBurst {
    float time = 0.f;  // seconds into the cycle, within the duration
    int count = 0;

    static void DescribeFields(Fields<ParticleBurst>& f);
};

struct Particle {
    ca::Vec3 position;  // world space, or the object's own space without worldSpace
    ca::Vec3 velocity;
    ca::Rgba color;
    float size = 0.f;
    float startSize = 0.f;
    float age = 0.f;  // seconds since emission
    float lifetime = 0.f;
};

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem)
public:
    enum class Shape { Sphere, Cone };

    float duration = 5.f;  // seconds of one cycle; > 0
    bool looping = true;
    bool playOnAwake = true;  // plays whenever the object becomes active
    FloatRange startLifetime{5.f, 5.f};
    FloatRange startSpeed{5.f, 5.f};
    FloatRange startSize{1.f, 1.f};
    ca::Rgba startColor{1, 1, 1, 1};
    ca::Rgba endColor{1, 1, 1, 1};  // colour at the end of a particle's life, blended linearly
    // Size multiplier over a particle's life (0 to 1); an empty curve keeps the start size.
    Curve sizeOverLifetime;
    ca::Vec3 gravity{};         // world-space acceleration, units per second squared
    float emissionRate = 10.f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    // Sphere: from inside a sphere of `radius`, moving outward. Cone: from a disc of `radius`
    // facing the object's forward axis (+z), moving forward within `angle` degrees of it.
    Shape shape = Shape::Cone;
    float radius = 1.f;
    float angle = 25.f;
    bool worldSpace = true;  // particles stay where they were emitted when the object moves
    int seed = 0;

    void Play();   // starts a new cycle unless already emitting
    void Stop();   // stops emitting; live particles go on
    void Clear();  // removes every live particle

    bool IsPlaying() const { return m_emitting || !m_particles.empty(); }
    bool IsEmitting() const { return m_emitting; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& Particles() const { return m_particles; }
    ca::Vec3 WorldPosition(const Particle& p) const;
    // Seconds into the current cycle.
    float CycleTime() const { return m_time; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    static void DescribeFields(Fields<ParticleSystem>& f);
    void ValidateFields(LoadContext& ctx);

private:
    void Reserve();
    void Simulate(float dt);
    void Emit(float dt);
    void EmitBursts(float from, float to, bool closed);
    void Spawn(int count);

    std::vector<Particle> m_particles;
    Random m_rng;
    bool m_seeded = false;
    bool m_emitting = false;
    float m_time = 0.f;
    float m_rateCarry = 0.f;  // fraction of a particle owed by the steady rate
};

template <>
struct EnumNames<ParticleSystem::Shape> {
    static constexpr std::pair<const char*, ParticleSystem::Shape> kValues[] = {
        {"sphere", ParticleSystem::Shape::Sphere}, {"cone", ParticleSystem::Shape::Cone}};
};

}  // namespace engine
