// Trigger contacts for crowds: our TriggerWorld against Box2D sensors doing the same work.
//
// Eight crowds run back and forth along spokes through a shared arena, so they cross each
// other now and then. Each crowd's members sit on concentric rings one unit apart (ring k
// holds 6k members), so every member overlaps its neighbours all the time; members of one
// crowd share a group and never report each other. Every frame moves every member and
// steps the world; begin events are counted.
//
// Allocations are counted per frame: operator new is replaced, and malloc is interposed too
// because Box2D allocates through malloc.
//
// Usage: bench_triggers [--frames N] [--warmup N] [--sizes 1000,5000,20000] [--no-box2d]

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/physics/TriggerWorld.h"

// ---------------------------------------------------------------------------------------
// Allocation counting: malloc and friends forward to glibc's own entry points and count;
// operator new is replaced and counts too (it allocates through malloc, so the malloc count
// covers everything).

namespace {
std::atomic<uint64_t> g_news{0};
std::atomic<uint64_t> g_mallocs{0};
}  // namespace

// AddressSanitizer brings its own malloc; under it only operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
#define CA_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CA_COUNT_MALLOC 0
#endif
#endif
#ifndef CA_COUNT_MALLOC
#define CA_COUNT_MALLOC 1
#endif

#if CA_COUNT_MALLOC
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) noexcept {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    __libc_free(p);
}
}
#endif

void* operator new(size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    g_news.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCrowds = 8;
constexpr float kMemberRadius = 0.6f;
constexpr float kDt = 1.f / 60.f;
constexpr double kRunSpeed = 6.0;    // peak crowd speed, units per second
constexpr double kTurnSpeed = 0.15;  // formation spin, radians per second
constexpr double kPi = 3.14159265358979323846;

struct Scenario {
    int members = 0;
    std::vector<int> crowdOf;
    std::vector<float> offX, offZ;  // ring offsets in the crowd's frame
    double reach = 0;               // half length of each crowd's spoke

    explicit Scenario(int count) : members(count) {
        float crowdRadius = 0;
        for (int c = 0; c < kCrowds; ++c) {
            int size = count / kCrowds + (c < count % kCrowds ? 1 : 0);
            // Ring 0 is the leader; ring k holds 6k members at radius k.
            int placed = 0;
            for (int ring = 0; placed < size; ++ring) {
                int slots = ring == 0 ? 1 : 6 * ring;
                for (int s = 0; s < slots && placed < size; ++s, ++placed) {
                    double a = 2.0 * kPi * s / slots + 0.3 * ring;
                    crowdOf.push_back(c);
                    offX.push_back(float(ring * std::cos(a)));
                    offZ.push_back(float(ring * std::sin(a)));
                    crowdRadius = std::max(crowdRadius, float(ring));
                }
            }
        }
        reach = 3.0 * double(crowdRadius) + 10.0;
    }

    // Crowd centres and spins at time t; spokes all cross the arena's centre.
    void Crowds(double t, float* cx, float* cz, float* cosA, float* sinA) const {
        double omega = kRunSpeed / reach;
        for (int c = 0; c < kCrowds; ++c) {
            double dir = kPi * c / kCrowds;
            double s = reach * std::sin(omega * t + 2.0 * kPi * 0.37 * c);
            cx[c] = float(s * std::cos(dir));
            cz[c] = float(s * std::sin(dir));
            double spin = kTurnSpeed * t * (c % 2 ? -1.0 : 1.0);
            cosA[c] = float(std::cos(spin));
            sinA[c] = float(std::sin(spin));
        }
    }

    void Positions(int frame, std::vector<float>& x, std::vector<float>& z) const {
        float cx[kCrowds], cz[kCrowds], ca[kCrowds], sa[kCrowds];
        Crowds(double(frame) * double(kDt), cx, cz, ca, sa);
        for (int i = 0; i < members; ++i) {
            int c = crowdOf[size_t(i)];
            float ox = offX[size_t(i)], oz = offZ[size_t(i)];
            x[size_t(i)] = cx[c] + ca[c] * ox - sa[c] * oz;
            z[size_t(i)] = cz[c] + sa[c] * ox + ca[c] * oz;
        }
    }
};

struct Result {
    double medianNs = 0;  // per member per frame
    double meanNs = 0;
    double p90Ns = 0;
    uint64_t news = 0, mallocs = 0;  // over the timed frames
    int framesAllocating = 0;
    uint64_t begins = 0;                                     // over the timed frames
    uint64_t warmBegins = 0, warmNews = 0, warmMallocs = 0;  // over the warm-up
};

// Plays the first `warmup` frames of the trajectory untimed, then frames [0, frames) again
// timed. Replaying the same frames means "warm" includes the run's peak of overlapping pairs,
// so buffers that grow by doubling have reached their size. The timed pass's first frame
// jumps back to the start of the trajectory; it is one frame of hundreds.
template <class Engine>
Result Run(const Scenario& sc, Engine& engine, int warmup, int frames) {
    std::vector<float> x(size_t(sc.members)), z(size_t(sc.members));
    std::vector<double> times;
    times.reserve(size_t(frames));
    Result r;
    for (int f = 0; f < warmup + frames; ++f) {
        const bool timed = f >= warmup;
        sc.Positions(timed ? f - warmup : f, x, z);
        uint64_t news0 = g_news.load(), mallocs0 = g_mallocs.load();
        auto t0 = Clock::now();
        engine.Move(x, z);
        uint64_t begins = engine.Step();
        auto t1 = Clock::now();
        uint64_t dNew = g_news.load() - news0, dMalloc = g_mallocs.load() - mallocs0;
        if (!timed) {
            r.warmBegins += begins;
            r.warmNews += dNew;
            r.warmMallocs += dMalloc;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / sc.members);
        r.news += dNew;
        r.mallocs += dMalloc;
        if (dNew + dMalloc > 0) ++r.framesAllocating;
        r.begins += begins;
    }
    double sum = 0;
    for (double t : times) sum += t;
    r.meanNs = sum / double(times.size());
    std::sort(times.begin(), times.end());
    r.medianNs = times[times.size() / 2];
    r.p90Ns = times[times.size() * 9 / 10];
    return r;
}

class OurEngine {
public:
    explicit OurEngine(const Scenario& sc) {
        for (int i = 0; i < sc.members; ++i) {
            auto id = m_world.AddSphere(kMemberRadius, 0, nullptr);
            m_world.SetGroup(id, sc.crowdOf[size_t(i)] + 1);
            m_ids.push_back(id);
        }
    }
    void Move(const std::vector<float>& x, const std::vector<float>& z) {
        for (size_t i = 0; i < m_ids.size(); ++i) m_world.SetPosition(m_ids[i], {x[i], 0.f, z[i]});
    }
    uint64_t Step() {
        m_world.Step(m_begins);
        return m_begins.size();
    }

private:
    engine::TriggerWorld m_world;
    std::vector<engine::TriggerWorld::VolumeId> m_ids;
    std::vector<engine::TriggerWorld::ContactPair> m_begins;
};

class Box2DEngine : public b2ContactListener {
public:
    explicit Box2DEngine(const Scenario& sc) : m_world(b2Vec2(0.f, 0.f)) {
        m_world.SetContactListener(this);
        b2CircleShape circle;
        circle.m_radius = kMemberRadius;
        for (int i = 0; i < sc.members; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;  // sensors on other body types report nothing
            def.gravityScale = 0.f;
            def.allowSleep = false;
            def.awake = true;
            b2Body* body = m_world.CreateBody(&def);
            b2FixtureDef fix;
            fix.shape = &circle;
            fix.isSensor = true;
            fix.filter.groupIndex = int16(-(sc.crowdOf[size_t(i)] + 1));
            body->CreateFixture(&fix);
            m_bodies.push_back(body);
        }
    }
    void Move(const std::vector<float>& x, const std::vector<float>& z) {
        for (size_t i = 0; i < m_bodies.size(); ++i) m_bodies[i]->SetTransform({x[i], z[i]}, 0.f);
    }
    uint64_t Step() {
        m_count = 0;
        m_world.Step(kDt, 8, 3);
        return m_count;
    }
    void BeginContact(b2Contact*) override { ++m_count; }

private:
    b2World m_world;
    std::vector<b2Body*> m_bodies;
    uint64_t m_count = 0;
};

void Print(const char* name, int frames, const Result& r) {
    std::printf("  %-12s %9.1f %9.1f %9.1f %8.2f %8.2f %6d %9llu   %llu/%llu/%llu\n", name,
                r.medianNs, r.p90Ns, r.meanNs, double(r.news) / frames, double(r.mallocs) / frames,
                r.framesAllocating, static_cast<unsigned long long>(r.begins),
                static_cast<unsigned long long>(r.warmNews),
                static_cast<unsigned long long>(r.warmMallocs),
                static_cast<unsigned long long>(r.warmBegins));
}

std::vector<int> ParseSizes(const char* s) {
    std::vector<int> out;
    for (const char* p = s; *p;) {
        out.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, warmup = -1;
    bool box2d = true;
    std::vector<int> sizes = {1000, 5000, 20000};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--warmup" && i + 1 < argc) {
            warmup = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--sizes" && i + 1 < argc) {
            sizes = ParseSizes(argv[++i]);
        } else if (a == "--no-box2d") {
            box2d = false;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--warmup N] [--sizes a,b,c] [--no-box2d]\n"
                         "  --warmup defaults to --frames: the timed frames are played once "
                         "before\n",
                         argv[0]);
            return 2;
        }
    }
    if (warmup < 0) warmup = frames;

    std::printf(
        "%d crowds on rings, member radius %.1f, same crowd = same group; %d warm-up + "
        "%d timed frames at 60 Hz.\n"
        "Time per member per frame covers moving every member and one world step.\n",
        kCrowds, double(kMemberRadius), warmup, frames);
    std::printf("  %-12s %9s %9s %9s %8s %8s %6s %9s   %s\n", "engine", "median", "p90", "mean",
                "new/fr", "malloc/fr", "allocF", "begins", "warm-up new/malloc/begins");
    for (int n : sizes) {
        if (n <= 0) continue;
        Scenario sc(n);
        std::printf("%d members (spokes %.0f units each way)\n", n, sc.reach);
        Result ours, theirs;
        {
            OurEngine e(sc);
            ours = Run(sc, e, warmup, frames);
        }
        Print("TriggerWorld", frames, ours);
        if (box2d) {
            Box2DEngine e(sc);
            theirs = Run(sc, e, warmup, frames);
            Print("Box2D 2.4", frames, theirs);
            std::printf("  Box2D/ours (median) %.1fx; per frame ours %.3f ms, Box2D %.3f ms%s\n",
                        theirs.medianNs / ours.medianNs, ours.medianNs * n * 1e-6,
                        theirs.medianNs * n * 1e-6,
                        ours.begins == theirs.begins ? "; same begin count" : "");
        }
        std::fflush(stdout);
    }
    std::printf("ns = nanoseconds per member per frame; allocF = timed frames that allocated.\n");
    return 0;
}
