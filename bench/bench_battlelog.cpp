// One battle event through BATTLE_LOG: off (every game run but the tests' and gravok-sim's), on
// into a string, and the bare loop beside them.
#include <benchmark/benchmark.h>

#include <string>

#include "backends/headless/HeadlessPlatform.h"
#include "core/BattleLog.h"

namespace {

// A kill as the battle writes it: four fields, one of them a text.
void logKill(int monster, int coins, float x) {
    BATTLE_LOG("monster_died", {{"monster", monster}, {"kind", "zombie"}, {"coins", coins}, {"x", x}});
}

void BM_EventLogOff(benchmark::State& state) {
    BattleLog::setSink(nullptr);
    int i = 0;
    for (auto _ : state) {
        logKill(i, i * 3, static_cast<float>(i) * 0.5f);
        benchmark::DoNotOptimize(++i);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventLogOff);

void BM_EventLogOn(benchmark::State& state) {
    engine::HeadlessPlatform platform(engine::HeadlessConfig{});  // the director's frame number
    BattleLog::StringSink sink;
    BattleLog::setSink(&sink);
    int i = 0;
    for (auto _ : state) {
        logKill(i, i * 3, static_cast<float>(i) * 0.5f);
        if ((++i & 1023) == 0) sink.clear();
    }
    BattleLog::setSink(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventLogOn);

// The baseline: the same loop with no event at all.
void BM_NoEvent(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoEvent);

} // namespace
