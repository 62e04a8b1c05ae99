/*
 * Loads, checks and runs particle effects on the CPU. Each Update ages and moves the live
 * particles, then, while emitting, walks the elapsed time through the cycle and turns bursts and
 * the steady rate into Spawn calls. Spawn fills the shared particle buffer up to its cap, drawing
 * every random value from the system's own generator. Disabling the component stops emission and
 * empties the buffer.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/Quat.h"
#include "engine/Builtins.h"
#include "engine/World.h"

namespace engine {

namespace {
// Upper bound for maxParticles, so that bad data cannot reserve without limit.
constexpr int kParticleLimit = 100000;
// A huge frame against a tiny cycle: cycles beyond this many in one frame are dropped.
constexpr int kMaxCyclesPerFrame = 64;
constexpr float kTwoPi = 6.28318530717958647692f;
}  // namespace

// A plain 3 gives min and max both 3, and [1, 3] gives that range; [3, 1] is reported as a
// failure.
void FieldCodec<FloatRange>::Load(FloatRange& out, const Json& v, LoadContext& ctx) {
    if (v.is_number()) {
        out.min = out.max = detail::ReadFloat(v, ctx);
        return;
    }
    if (!v.is_array() || v.size() != 2) detail::WrongType(ctx, "a number or [min, max]", v);
    float f[2];
    detail::ReadFloats(v, ctx, f, 2, "[min, max]");
    if (f[0] > f[1]) ctx.Fail("a range's min must not be above its max");
    out = {f[0], f[1]};
}

void ParticleBurst::DescribeFields(Fields<ParticleBurst>& f) {
    f("time", &ParticleBurst::time);
    f("count", &ParticleBurst::count).Required();
}

void ParticleSystem::DescribeFields(Fields<ParticleSystem>& f) {
    f("duration", &ParticleSystem::duration);
    f("looping", &ParticleSystem::looping);
    f("playOnAwake", &ParticleSystem::playOnAwake);
    f("startLifetime", &ParticleSystem::startLifetime);
    f("startSpeed", &ParticleSystem::startSpeed);
    f("startSize", &ParticleSystem::startSize);
    f("startColor", &ParticleSystem::startColor);
    f("endColor", &ParticleSystem::endColor);
    f("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    f("gravity", &ParticleSystem::gravity);
    f("emissionRate", &ParticleSystem::emissionRate);
    f("bursts", &ParticleSystem::bursts);
    f("maxParticles", &ParticleSystem::maxParticles);
    f("shape", &ParticleSystem::shape);
    f("radius", &ParticleSystem::radius);
    f("angle", &ParticleSystem::angle);
    f("worldSpace", &ParticleSystem::worldSpace);
    f("seed", &ParticleSystem::seed);
}

void ParticleSystem::ValidateFields(LoadContext& ctx) {
    auto check = [&](bool ok, const char* field, const char* problem) {
        if (ok) return;
        ctx.Push(field);
        ctx.Fail(problem);
    };
    check(duration > 0.f, "duration", "must be above 0 seconds");
    check(startLifetime.min >= 0.f, "startLifetime", "must not be negative");
    check(startSize.min >= 0.f, "startSize", "must not be negative");
    check(emissionRate >= 0.f, "emissionRate", "must not be negative");
    check(maxParticles >= 0 && maxParticles <= kParticleLimit, "maxParticles",
          "must be between 0 and 100000");
    check(radius >= 0.f, "radius", "must not be negative");
    check(angle >= 0.f && angle <= 90.f, "angle", "must be between 0 and 90 degrees");
    // The list name and index go on the context before the checks, so a problem in the second
    // burst is reported under bursts, [1] and the field.
    for (size_t i = 0; i < bursts.size(); ++i) {
        ctx.Push("bursts");
        ctx.Push("[" + std::to_string(i) + "]");
        check(bursts[i].count >= 0, "count", "must not be negative");
        check(bursts[i].time >= 0.f && bursts[i].time <= duration, "time",
              "must be within the duration");
        ctx.Pop();
        ctx.Pop();
    }
}

// Clamps again because maxParticles is a public field that code can change after validation. The
// buffer only grows; lowering the maximum keeps the memory.
void ParticleSystem::Reserve() {
    auto n = static_cast<size_t>(std::clamp(maxParticles, 0, kParticleLimit));
    if (m_particles.capacity() < n) m_particles.reserve(n);
}

// Calling this while emitting leaves the cycle time and the rate carry alone. Particles still
// alive from an earlier run are kept.
void ParticleSystem::Play() {
    Reserve();
    if (m_emitting) return;
    m_emitting = true;
    m_time = 0.f;
    m_rateCarry = 0.f;
}

void ParticleSystem::Stop() {
    m_emitting = false;
}

void ParticleSystem::Clear() {
    m_particles.clear();
}

ca::Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return worldSpace ? p.position : gameObject().TransformPoint(p.position);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // A hidden effect shows nothing when it comes back.
    Stop();
    Clear();
}

void ParticleSystem::Update() {
    float dt = GetWorld().DeltaTime();
    Reserve();
    // Simulating before emitting means new particles are shown at age 0 where they spawned, and
    // first move in the next Update.
    Simulate(dt);
    if (m_emitting) Emit(dt);
}

void ParticleSystem::Simulate(float dt) {
    ca::Vec3 g = gravity;
    // Gravity is given in world space, while these particles live in the object's space, so it is
    // turned back by the object's rotation.
    if (!worldSpace) g = gameObject().Rotation().Inverse() * g;
    const bool sized = !sizeOverLifetime.Empty();
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put because the moved particle has not been simulated
            // yet.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float u = p.lifetime > 0.f ? p.age / p.lifetime : 1.f;
        p.color = ca::Rgba::Lerp(startColor, endColor, u);
        p.size = sized ? p.startSize * sizeOverLifetime.Evaluate(u) : p.startSize;
        ++i;
    }
}

// The window includes its start but not its end, so a burst at 0.5 s between frames 0 to 0.5 and
// 0.5 to 1 fires once, in the second. A closed window also takes its end, as no later window
// would.
void ParticleSystem::EmitBursts(float from, float to, bool closed) {
    for (const ParticleBurst& b : bursts) {
        if (b.time >= from && (b.time < to || (closed && b.time == to))) Spawn(b.count);
    }
}

void ParticleSystem::Emit(float dt) {
    if (!(duration > 0.f)) {
        // No cycle to speak of: every burst once, then done.
        EmitBursts(0.f, 0.f, true);
        m_emitting = false;
        return;
    }
    // With a looping duration of 5, a time of 4.8 and a dt of 0.5, end is 5.3: the first pass
    // covers 4.8 to 5, the second 0 to 0.3.
    float end = m_time + dt;
    for (int cycles = 0; cycles < kMaxCyclesPerFrame; ++cycles) {
        float windowEnd = std::min(end, duration);
        bool last = !looping && windowEnd >= duration;
        EmitBursts(m_time, windowEnd, last);
        // Carries the fraction between frames: at 10 per second and 0.016 s frames, 0.16 is added
        // each time, so the seventh reaches 1.12, spawns one and keeps 0.12.
        m_rateCarry += emissionRate * (windowEnd - m_time);
        if (m_rateCarry >= 1.f) {
            float whole = std::floor(m_rateCarry);
            m_rateCarry -= whole;
            // The cap is applied before the cast, since converting a float too large for int is
            // undefined.
            Spawn(static_cast<int>(std::min(whole, static_cast<float>(kParticleLimit))));
        }
        m_time = windowEnd;
        if (end < duration) return;
        if (!looping) {
            m_emitting = false;
            return;
        }
        m_time = 0.f;
        end -= duration;
    }
    m_time = 0.f;  // the rest of an absurdly long frame is dropped
}

void ParticleSystem::Spawn(int count) {
    if (!m_seeded) {
        // The seed fills the upper 32 bits and the instance id the lower. Going through uint32_t
        // keeps a negative value from sign-extending over the other half. This happens once, so
        // changing the seed after the first spawn has no effect.
        m_rng.Seed((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 32) |
                   static_cast<uint32_t>(gameObject().InstanceId()));
        m_seeded = true;
    }
    const auto capacity = static_cast<int>(std::clamp(maxParticles, 0, kParticleLimit));
    // With a maximum of 1000 and 990 alive, a burst of 30 spawns 10 and the rest are lost. If the
    // maximum was lowered below the live count, the result is negative and nothing spawns.
    count = std::min(count, capacity - ParticleCount());
    if (count <= 0) return;
    const GameObject& obj = gameObject();
    const ca::Quat rot = obj.Rotation();
    for (int i = 0; i < count; ++i) {
        ca::Vec3 pos;
        ca::Vec3 dir;
        if (shape == Shape::Sphere) {
            ca::Vec3 p = m_rng.InsideUnitSphere();
            dir = p.Normalized();
            // A point at the very centre has no outward direction, so it goes up instead.
            if (dir.SqrLength() == 0.f) dir = {0, 1, 0};
            pos = p * radius;
        } else {
            float phi = m_rng.Range(0.f, kTwoPi);
            // The square root spreads points evenly over the disc: a draw of 0.25 gives half the
            // radius, and that inner disc holds a quarter of the area.
            float r = radius * std::sqrt(m_rng.Range(0.f, 1.f));
            pos = {r * std::cos(phi), r * std::sin(phi), 0.f};
            // Evenly over the cap of directions within the angle.
            float cosMax = std::cos(angle * ca::kDegToRad);
            // Cap area grows linearly with the cosine, so drawing the cosine evenly avoids
            // crowding around the axis. At 60 degrees it runs from 0.5 to 1.
            float c = m_rng.Range(cosMax, 1.f);
            float s = std::sqrt(std::max(0.f, 1.f - c * c));
            float psi = m_rng.Range(0.f, kTwoPi);
            dir = {s * std::cos(psi), s * std::sin(psi), c};
        }
        Particle p;
        float speed = startSpeed.Pick(m_rng);
        if (worldSpace) {
            p.position = obj.TransformPoint(pos);
            // Velocity takes the rotation only, so the object's scale does not change the speed.
            p.velocity = rot * dir * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        p.lifetime = startLifetime.Pick(m_rng);
        p.startSize = startSize.Pick(m_rng);
        // Set here because Simulate will not touch this particle before the next Update, and it
        // would otherwise be drawn at the wrong size until then.
        p.size =
            sizeOverLifetime.Empty() ? p.startSize : p.startSize * sizeOverLifetime.Evaluate(0.f);
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void RegisterParticleComponents(TypeRegistry& r) {
    r.Register<ParticleSystem>();
}

}  // namespace engine
