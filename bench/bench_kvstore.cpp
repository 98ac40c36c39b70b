// Loading a store of 200 keys, and one flush without the disk syncs.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/ScratchDir.h"

namespace {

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
        store.flush();
    }
    for (auto _ : state) {
        engine::KeyValueStore store(dir.path());
        benchmark::DoNotOptimize(store.getIntegerForKey("Weapon5Level", 0));
    }
}
BENCHMARK(BM_LoadStoreOf200Keys)->Unit(benchmark::kMicrosecond);

void BM_FlushStoreOf200KeysWithoutSync(benchmark::State& state) {
    engine::test::ScratchDir dir;
    engine::KeyValueStore store(dir.path());
    store.setSyncEnabled(false);
    fill(store, 0);
    store.flush();
    int coin = 0;
    for (auto _ : state) {
        store.setIntegerForKey("Coin", ++coin);  // one change, as a purchase makes
        benchmark::DoNotOptimize(store.flush());
    }
}
BENCHMARK(BM_FlushStoreOf200KeysWithoutSync)->Unit(benchmark::kMicrosecond);

// The same flush with the syncs, for comparison: what the game pays on this disk.
void BM_FlushStoreOf200KeysWithSync(benchmark::State& state) {
    engine::test::ScratchDir dir;
    engine::KeyValueStore store(dir.path());
    fill(store, 0);
    store.flush();
    int coin = 0;
    for (auto _ : state) {
        store.setIntegerForKey("Coin", ++coin);
        benchmark::DoNotOptimize(store.flush());
    }
}
BENCHMARK(BM_FlushStoreOf200KeysWithSync)->Unit(benchmark::kMicrosecond);

} // namespace
