// Slot table cost: the game's PointCtrl against the plain flag-scanning table, same layout
// shape, same shared-generator seed.
//
//   PlusTimes/<table>/n : a crowd of n passes a times-2 gate, i.e. 2n MathNew calls on a table
//                         already holding n.
//   RemoveBurst/<table>/n : a tenth of a crowd of n lost at random (EnablePos false +
//                           RemoveCount), then as many compaction steps (MathEmptyMove).
//
// per_op is the time of one table call. Run the Release build:
//   bench_formation --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/Vec.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "formation/PlainPointCtrl.h"
#include "formation/PointCtrl.h"
#include "formation/PointHelperBase.h"

namespace {

using ca::PointCtrl;
using ca::PointHelper_Round;
using ca::Vec2Int;
using ca::Vec3;
using ca::test::PlainPointCtrl;

// Built on the first call and kept until the process exits, so every benchmark shares this one
// world. Objects made for one run are still in it when the next run starts.
engine::World& TheWorld() {
    static engine::World world;
    return world;
}

// Each call adds another object to the shared world, so each side works with a layout of its own.
// Both sides get the same two settings here, which keeps the slot geometry equal between them.
PointHelper_Round& NewLayout() {
    auto& layout = *TheWorld().CreateObject("layout").AddComponent<PointHelper_Round>();
    layout.m_nBoneCount = 3;
    layout.m_nRadiusSpace = 1.f;
    return layout;
}

// Fast and Plain expose the same member names, layout and table, so the templates below can drive
// either one. Here the table is a component created through the world, so the raw pointer is not
// deleted.
struct Fast {
    static const char* Name() { return "fast"; }
    Fast() : layout(NewLayout()) {
        table = TheWorld().CreateObject("table").AddComponent<PointCtrl>();
        table->m_phb = &layout;
        table->m_nAniFromDisPct = 0.5f;
    }
    PointHelper_Round& layout;
    PointCtrl* table;
};

// Unlike Fast, this side owns its table and frees it when the benchmark function returns. Only its
// layout stays behind in the world.
struct Plain {
    static const char* Name() { return "plain"; }
    Plain() : layout(NewLayout()) {
        table = std::make_unique<PlainPointCtrl>();
        table->m_phb = &layout;
        table->m_nAniFromDisPct = 0.5f;
    }
    PointHelper_Round& layout;
    std::unique_ptr<PlainPointCtrl> table;
};

// Brings the table to exactly n entries and leaves their keys in call order. It reseeds before the
// first MathNew, so each iteration starts from the same generator state whatever the last one
// drew.
template <class Side>
void Fill(Side& side, int n, std::vector<Vec2Int>& keys) {
    engine::Random::Shared().Seed(42);
    side.table->ClearAll();
    keys.clear();
    Vec3 from, target;
    for (int i = 0; i < n; ++i) keys.push_back(side.table->MathNew(from, target));
}

// Call this after the timed loop, because iterations() is still zero before it. The rate flag
// gives operations per second and kInvert turns that into seconds per operation: 2,000 operations
// in a 1 ms iteration show as 500 ns.
void PerOp(benchmark::State& state, int opsPerIteration) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * opsPerIteration);
    state.counters["per_op"] = benchmark::Counter(
        static_cast<double>(opsPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Side>
void PlusTimes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Side side;
    side.layout.SetCount(3 * n);  // the shared layout has usually grown already
    std::vector<Vec2Int> keys;
    Vec3 from, target;
    for (auto _ : state) {
        // The timed part leaves the table at 3n entries, so it must be refilled for each
        // iteration, off the clock. With n = 100, the timed loop makes 200 calls and takes the
        // table from 100 to 300.
        state.PauseTiming();
        Fill(side, n, keys);
        state.ResumeTiming();
        for (int i = 0; i < 2 * n; ++i) {
            benchmark::DoNotOptimize(side.table->MathNew(from, target));
        }
        benchmark::ClobberMemory();
    }
    PerOp(state, 2 * n);
}

template <class Side>
void RemoveBurst(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int lost = n / 10;
    Side side;
    std::vector<Vec2Int> keys;
    std::vector<Vec2Int> victims;
    // Declared outside the loop, so successive iterations lose different members, yet the fixed
    // seed repeats the same picks in the next run.
    engine::Random pick(7);  // chooses the victims; not the shared generator
    Vec3 v3From, v3To;
    Vec2Int posFrom, posTo;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(side, n, keys);
        victims.clear();
        for (int i = 0; i < lost; ++i) {
            const int at = pick.Range(0, static_cast<int>(keys.size()));
            victims.push_back(keys[static_cast<size_t>(at)]);
            // Overwriting the pick with the last key and dropping the tail removes it in constant
            // time, so no key is lost twice. For n = 100 the candidates shrink from 100 to 91 over
            // ten picks.
            keys[static_cast<size_t>(at)] = keys.back();
            keys.pop_back();
        }
        state.ResumeTiming();
        for (Vec2Int key : victims) {
            side.table->EnablePos(key, false);
            side.table->RemoveCount();
        }
        for (int i = 0; i < lost; ++i) {
            benchmark::DoNotOptimize(side.table->MathEmptyMove(v3From, v3To, posFrom, posTo));
        }
        benchmark::ClobberMemory();
    }
    // An EnablePos and RemoveCount pair counts as one operation and each MathEmptyMove as another,
    // so n = 100 loses 10 and reports 20.
    PerOp(state, 2 * lost);
}

BENCHMARK_TEMPLATE(PlusTimes, Fast)
    ->Name("PlusTimes/fast")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(PlusTimes, Plain)
    ->Name("PlusTimes/plain")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RemoveBurst, Fast)
    ->Name("RemoveBurst/fast")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RemoveBurst, Plain)
    ->Name("RemoveBurst/plain")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
