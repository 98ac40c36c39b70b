// The key-value store: loading 200 keys, one commit without and with the disk syncs, and a menu
// purchase committed once at the end of its frame beside the same purchase committed at every
// flush (what a flush did before commits waited for the end of the step).
#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/FaultyFiles.h"
#include "tests/engine/storage/ScratchDir.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

using Call = engine::test::FaultyFiles::Call;

// Roughly the profile's mix: mostly integers, some flags, a few strings and floats.
void fill(engine::KeyValueStore& store, int seed) {
    for (int i = 0; i < 200; ++i) {
        const std::string key = "Weapon" + std::to_string(i) + "Level";
        switch (i % 10) {
        case 0: store.setBoolForKey(key, (i + seed) % 2 == 0); break;
        case 1: store.setStringForKey(key, "jewel-" + std::to_string(i + seed)); break;
        case 2: store.setFloatForKey(key, static_cast<float>(i + seed) * 0.5f); break;
        default: store.setIntegerForKey(key, i * 1000 + seed); break;
        }
    }
}

void BM_LoadStoreOf200Keys(benchmark::State& state) {
    engine::test::ScratchDir dir;
    {
        engine::KeyValueStore store(dir.path());
        fill(store, 1);
        store.commit();
    }
    for (auto _ : state) {
        engine::KeyValueStore store(dir.path());
        benchmark::DoNotOptimize(store.getIntegerForKey("Weapon5Level", 0));
    }
}
BENCHMARK(BM_LoadStoreOf200Keys)->Unit(benchmark::kMicrosecond);

void commitLoop(benchmark::State& state, bool sync) {
    engine::test::ScratchDir dir;
    engine::KeyValueStore store(dir.path());
    store.setSyncEnabled(sync);
    fill(store, 0);
    store.commit();
    int coin = 0;
    for (auto _ : state) {
        store.setIntegerForKey("Coin", ++coin); // one change, as a purchase makes
        benchmark::DoNotOptimize(store.commit());
    }
}

void BM_CommitStoreOf200KeysWithoutSync(benchmark::State& state) { commitLoop(state, false); }
BENCHMARK(BM_CommitStoreOf200KeysWithoutSync)->Unit(benchmark::kMicrosecond);

// The same commit with the syncs, for comparison: what the game pays on this disk.
void BM_CommitStoreOf200KeysWithSync(benchmark::State& state) { commitLoop(state, true); }
BENCHMARK(BM_CommitStoreOf200KeysWithSync)->Unit(benchmark::kMicrosecond);

// An upgrade in the skill tab writes three times, each followed by a flush: the price, the
// skill's new level, and the achievement that counts skills. Then the frame ends.
void menuPurchase(benchmark::State& state, bool commitAtEveryFlush) {
    engine::test::ScratchDir dir;
    engine::test::FaultyFiles files; // nothing fails: it counts the calls
    engine::EngineConfig config{{}, dir.path(), &files};
    engine::Engine engine(config, engine::Backends{});
    engine::Director& director = engine.service<engine::Director>();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    fill(store, 0);
    store.commit();
    files.resetCounts();
    auto flush = [&] {
        store.flush();
        if (commitAtEveryFlush) store.commit();
    };
    int n = 0;
    for (auto _ : state) {
        ++n;
        store.setIntegerForKey("Coin", 1000000 - n);
        store.setIntegerForKey("Crystal", 10);
        flush();
        store.setIntegerForKey("Gatling_Gun", n);
        flush();
        store.setIntegerForKey("Achieve_AllSkill", n);
        flush();
        director.step(1.f / 60.f);
    }
    const auto perPurchase = benchmark::Counter::kAvgIterations;
    state.counters["commits"] = benchmark::Counter(files.count(Call::CreateForWriting), perPurchase);
    state.counters["syncs"] = benchmark::Counter(files.count(Call::Sync), perPurchase);
}

void BM_MenuPurchaseOneCommitAtTheEndOfTheFrame(benchmark::State& state) { menuPurchase(state, false); }
BENCHMARK(BM_MenuPurchaseOneCommitAtTheEndOfTheFrame)->Unit(benchmark::kMicrosecond);

// The baseline: every flush committed on the spot.
void BM_MenuPurchaseCommittedAtEveryFlush(benchmark::State& state) { menuPurchase(state, true); }
BENCHMARK(BM_MenuPurchaseCommittedAtEveryFlush)->Unit(benchmark::kMicrosecond);

} // namespace
