// The real game headless, crowded: the player's crowd at 3,000 members and ten computer
// crowds of 300 in one arena, fighting. Prints nanoseconds per member per frame (median over
// the measured frames) and heap allocations per frame once warm.
//
//   bench_game [--frames N] [--warmup N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "arena/EffectManage.h"
#include "crowd/AIPlayer.h"
#include "crowd/BattleLogic.h"
#include "crowd/Player.h"
#include "crowd/RoleManage.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "flow/GameMain.h"
#include "flow/Screens.h"
#include "flow/UIManage.h"

namespace {
// Atomic because any thread may allocate. Relaxed order is enough, since the value is only a tally
// and guards no other data.
std::atomic<long long> g_allocs{0};
}

// malloc(0) may return null, which would look like a failure, so an empty request asks for one
// byte. Direct malloc calls bypass this operator and are not counted.
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced operators new hand out malloc memory, so every matching delete must go to free. The
// sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A path that finds no object counts as inactive, so the waiting loops in main can poll for
// screens that do not exist yet.
bool Active(engine::World& w, const char* path) {
    engine::GameObject* o = w.FindObject(path);
    return o && o->ActiveInHierarchy();
}

int Members(ca::Player& p, const std::vector<ca::AIPlayer*>& enemies) {
    int n = p.Count();
    for (auto* e : enemies) n += e->Count();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, warmup = 120;
    // Options are read as name and value pairs: an unknown pair is skipped and a lone last
    // argument is ignored. Text that is not a number reads as 0 and is then raised to the minimum,
    // 10 measured frames or 0 warm-up frames.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
        if (a == "--warmup") warmup = std::max(0, std::atoi(argv[i + 1]));
    }
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    ca::RegisterGameComponents(world.Types());
    // Seeded before the scene loads, so anything drawn during loading also repeats from run to
    // run.
    world.Rand().Seed(12345);
    engine::SceneLoader loader(world, engine::SceneLoader::FindContentDir(argv[0]));
    loader.LoadScene("scenes/main.json");
    const float dt = 1.f / 60.f;
    // To the ready screen, tap, to play.
    for (int i = 0; i < 600 && !Active(world, "UI/Ready"); ++i) world.Step(dt);
    for (int i = 0; i < 60; ++i) world.Step(dt);
    // The press is held across one step so that a frame sees it. The release is picked up by the
    // first step of the loop that follows, which waits at most 120 frames, two simulated seconds.
    world.Input().PressPointer({540, 960});
    world.Step(dt);
    world.Input().ReleasePointer({540, 960});
    for (int i = 0; i < 120 && !Active(world, "UI/Gaming"); ++i) world.Step(dt);
    if (!Active(world, "UI/Gaming")) {
        std::fprintf(stderr, "bench_game: play did not start\n");
        return 1;
    }
    ca::GameMain& game = *ca::GameMain::Instance();
    ca::Player& player = *ca::Player::Instance();
    engine::GameObject& level = game.m_objCurLevel.Deref();
    std::vector<ca::AIPlayer*> enemies;
    level.GetComponentsInChildren<ca::AIPlayer>(enemies, true);
    if (enemies.empty()) return 1;
    // Ten computer crowds of 300, made from the level template's first crowd, on a ring
    // around the player, all chasing. The level's own crowds step aside.
    for (auto* e : enemies) e->gameObject().SetActive(false);
    // Only the battle: no gates, and a round that does not run out.
    if (engine::GameObject* gates = level.Find("Gates")) gates->SetActive(false);
    engine::GameObject* gaming = world.FindObject("UI/Gaming");
    auto* countdown = gaming ? gaming->GetComponent<ca::UI_Gameing>() : nullptr;
    if (!countdown) return 1;
    countdown->m_nCount = 1e9f;
    // The model comes from the level template, not from the level being played, whose crowds were
    // just switched off. Its default count is changed before any clone is made, so each clone
    // starts with 300.
    engine::GameObject* model = game.m_Levels[0]->Find("Crowd1");
    if (!model || !model->GetComponent<ca::AIPlayer>()) return 1;
    model->GetComponent<ca::AIPlayer>()->m_nDefaultCount = 300;
    std::vector<engine::GameObject*> clones;
    // Runs once to fill the pools and once for the measurement. The order matters: the clones need
    // one step to start before they are tuned, and the player is topped up only after that step.
    auto setUp = [&] {
        enemies.clear();
        clones.clear();
        for (int i = 0; i < 10; ++i) {
            engine::GameObject& c = world.Instantiate(*model, &level);
            // 0.6283 is about a tenth of a full turn in radians, so ten clones close the ring.
            // Clone 0 stands at (11, 0, 0) and clone 5 near (-11, 0, 0); the ring is an ellipse,
            // 18 units deep along z.
            float a = static_cast<float>(i) * 0.6283f;
            c.SetPosition({std::cos(a) * 11.f, 0, std::sin(a) * 18.f});
            enemies.push_back(c.GetComponent<ca::AIPlayer>());
            clones.push_back(&c);
        }
        world.Step(dt);  // the clones start: 300 members each, registered
        ca::RoleManage::Instance()->StopAllMove(false);
        for (auto* e : enemies) {
            e->m_nCheckTimeLen = 0.2f;
            e->m_nSpeed = 2.5f;
        }
        player.gameObject().SetActive(true);
        player.gameObject().SetPosition({0, 0, 0});
        // Adds only the difference, so a player left with 40 members gets 2,960 and both passes
        // start from 3,000.
        player.AddItem(3000 - player.Count());
        player.m_nSpeed = 0.f;
        player.IsStopUpdate = false;
    };
    // A first pass of the same battle grows the pools (members, fights, death effects) to
    // what it needs; the measured pass runs on warm pools.
    setUp();
    // As long as the warm-up and the measured frames together, so the pools meet the same span of
    // battle beforehand.
    for (int i = 0; i < warmup + frames; ++i) world.Step(dt);
    // Empties each crowd through RemoveOne before its object is destroyed. The loop ends only
    // because each call lowers Count().
    for (auto* e : enemies) {
        while (e->Count() > 0) e->RemoveOne(e->m_listItems.back().Get());
    }
    for (engine::GameObject* c : clones) world.Destroy(*c);
    // Pools take back one finished effect per frame each: let them catch up.
    for (int i = 0; i < 1200; ++i) world.Step(dt);
    game.m_isReady2Play = true;
    setUp();
    const int startMembers = Members(player, enemies);

    for (int i = 0; i < warmup; ++i) world.Step(dt);
    std::vector<double> nsPerMember;
    nsPerMember.reserve(static_cast<size_t>(frames));
    long long allocs = 0;
    long long framesWithAllocs = 0;
    // The minimum starts far above any crowd size here, so the first measured frame sets both
    // bounds.
    int minMembers = 1 << 30, maxMembers = 0;
    const long long fightsBefore = ca::BattleLogic::Instance()->m_nBattleCount;
    for (int i = 0; i < frames; ++i) {
        // Counted before the step, so members lost during a frame still belong to that frame's
        // divisor.
        int members = Members(player, enemies);
        minMembers = std::min(minMembers, members);
        maxMembers = std::max(maxMembers, members);
        // The counter and clock readings enclose the step alone. Storing the sample comes later,
        // so the benchmark's own bookkeeping is in neither figure.
        long long a0 = g_allocs.load();
        auto t0 = std::chrono::steady_clock::now();
        world.Step(dt);
        auto t1 = std::chrono::steady_clock::now();
        long long da = g_allocs.load() - a0;
        allocs += da;
        // The comparison adds 0 or 1: a frame with five allocations adds 5 to allocs but 1 here.
        framesWithAllocs += da > 0;
        double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        // The floor of 1 avoids a division by zero if both sides have been wiped out.
        nsPerMember.push_back(ns / std::max(1, members));
    }
    std::sort(nsPerMember.begin(), nsPerMember.end());
    // For an even count this is the upper of the two middle values: index 150 of 300. The minimum
    // of 10 frames keeps the list from being empty.
    const double median = nsPerMember[nsPerMember.size() / 2];
    std::printf("whole frame: %d members at the start (player %d + %zu computer crowds), %d..%d while measured\n",
                startMembers, 3000, enemies.size(), minMembers, maxMembers);
    std::printf("fights started while measured: %lld\n", ca::BattleLogic::Instance()->m_nBattleCount - fightsBefore);
    std::printf("median ns per member per frame: %.1f (target <= 250) over %d frames after %d warm-up frames\n",
                median, frames, warmup);
    std::printf("heap allocations per frame: %.2f (%lld frames of %d allocated; target 0)\n",
                static_cast<double>(allocs) / frames, framesWithAllocs, frames);
    // An effect can finish playing and still sit in the using list until its pool takes it back,
    // so the two counts can differ. Empty handles are skipped when counting those still playing.
    size_t effectsUsing = 0, effectsIdle = 0, stillPlaying = 0;
    for (auto& pool : ca::EffectManage::Instance()->m_effectDestory.m_effs) {
        effectsUsing += pool.m_listUsing.size();
        for (auto& h : pool.m_listUsing)
            if (h && h->isPlaying()) ++stillPlaying;
        effectsIdle += pool.m_queueEffects.size();
    }
    std::printf("death effects at the end: %zu handed out (%zu still playing), %zu idle\n", effectsUsing, stillPlaying, effectsIdle);
    return 0;
}
