// One battle frame at stage 100 with 150 monsters and 300 projectiles alive: the logic (updates,
// decisions, hit tests) and the drawing apart, beside a plain loop of the same rectangle tests.
#include "backends/headless/HeadlessPlatform.h"
#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "battle/ScriptedPlayer.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/storage/KeyValueStore.h"
#include "bench/BattleRig.h"
#include "tests/engine/storage/ScratchDir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::BattleRig;
using bench::FRAME;
using bench::MONSTERS;
using bench::PROJECTILES;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BattleFrameLogic(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField();
    BattleLayer* layer = rig.field()->m_ptrBattleLayer;
    for (auto _ : state) {
        rig.keepHeroStanding();
        rig.platform().director().step(FRAME);
    }
    state.counters["monsters"] = static_cast<double>(layer->getMonsters().size());
    state.counters["projectiles"] = static_cast<double>(layer->getBullets().size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_BattleFrameLogic)->Unit(benchmark::kMicrosecond);

// The hit tests alone, from the battle layer's own loop.
void BM_BattleHitTests(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField();
    BattleLayer* layer = rig.field()->m_ptrBattleLayer;
    for (auto _ : state)
        layer->checkBulletsAttackMonsters(FRAME);
    state.counters["pairs"] = static_cast<double>(layer->getMonsters().size() * layer->getBullets().size());
}
BENCHMARK(BM_BattleHitTests)->Unit(benchmark::kMicrosecond);

// The hit tests of crowds: 500 and 1,500 monsters against 3,000 projectiles; beside it the plain
// loop of the same pairs below.
void BM_BattleHitTestsCrowd(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BattleLayer* layer = rig.field()->m_ptrBattleLayer;
    for (auto _ : state)
        layer->checkBulletsAttackMonsters(FRAME);
    state.counters["pairs"] = static_cast<double>(layer->getMonsters().size() * layer->getBullets().size());
}
BENCHMARK(BM_BattleHitTestsCrowd)->Args({500, 3000})->Args({1500, 3000})->Unit(benchmark::kMicrosecond);

// What a monster costs a frame outside the hit tests: a field of monsters and no projectile,
// warmed up for ten seconds (every monster has walked, waited and found its animations), then
// the logic of one frame divided among them; beside it a plain loop over plain structs doing a
// monster's part of a frame: a timer and a pick of the next move, a step towards the hero, the
// frame of its animation, its depth, and where its shadow, life bar and radar dot go.
void BM_MonsterFrame(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField(static_cast<int>(state.range(0)), 0);
    for (int i = 0; i < 600; ++i) {
        rig.keepHeroStanding();
        rig.platform().director().step(FRAME);
    }
    BattleLayer* layer = rig.field()->m_ptrBattleLayer;
    for (auto _ : state) {
        rig.keepHeroStanding();
        rig.platform().director().step(FRAME);
    }
    const double monsters = static_cast<double>(layer->getMonsters().size());
    state.counters["monsters"] = monsters;
    state.counters["ns_per_monster"] =
        benchmark::Counter(monsters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_MonsterFrame)->Arg(150)->Unit(benchmark::kMicrosecond);

struct PlainMonster {
    float x, y, speed, timer, elapsed;
    int hp, state, depth, frame;
    bool facingRight;
    float shadowX, shadowY, barX, barY, radarX, radarY;
};

void BM_PlainMonsterFrame(benchmark::State& state) {
    std::vector<PlainMonster> monsters;
    for (int i = 0; i < state.range(0); ++i)
        monsters.push_back({150.f + static_cast<float>(i % 30) * 58.f, static_cast<float>(i / 30 % 5) * 60.f,
                            40.f + static_cast<float>(i % 7), 0.1f * static_cast<float>(i % 11), 0.f, 300, 0, 0, 0,
                            false, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f});
    uint32_t seed = 1;
    const float heroX = 1000.f, heroY = 120.f;
    for (auto _ : state) {
        for (PlainMonster& m : monsters) {
            m.timer -= FRAME;
            m.elapsed += FRAME;
            if (m.timer <= 0.f) {
                seed = seed * 1664525u + 1013904223u;
                m.state = static_cast<int>(seed >> 30) & 1;
                m.timer = 0.5f + static_cast<float>(seed >> 24) / 256.f;
                m.facingRight = m.x < heroX;
                m.elapsed = 0.f;
            }
            if (m.state == 1) {
                m.x += (m.facingRight ? m.speed : -m.speed) * FRAME;
                m.y += (heroY > m.y ? 0.3f : -0.3f) * m.speed * FRAME;
            }
            m.frame = static_cast<int>(m.elapsed / 0.083f) % 12;
            m.depth = static_cast<int>((300.f - std::round(m.y)) / 3.f);
            m.shadowX = m.x;
            m.shadowY = m.y;
            m.barX = m.x + (m.facingRight ? 20.f : -20.f);
            m.barY = m.y + 120.f;
            m.radarX = std::clamp(m.x, 0.f, 2046.f) / 8.f;
            m.radarY = m.y / 8.f;
        }
        benchmark::DoNotOptimize(monsters.data());
    }
    state.counters["ns_per_monster"] =
        benchmark::Counter(static_cast<double>(monsters.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PlainMonsterFrame)->Arg(150)->Unit(benchmark::kMicrosecond);

// The same frame drawn into the null renderer, counted apart from the logic.
void BM_BattleFrameDraw(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField();
    rig.platform().director().step(FRAME);
    for (auto _ : state)
        rig.platform().director().drawScene(rig.platform().renderer());
}
BENCHMARK(BM_BattleFrameDraw)->Unit(benchmark::kMicrosecond);

// A whole seeded battle, headless (logic and drawing into the null renderer), played by the
// scripted player from the start sequence to the result panel: simulated seconds per second of
// wall time and of CPU time (the machine is shared). With `standing` the hero cannot die, so the
// battle runs its whole arrival period however the fight goes (a stage-100 battle of a new
// profile would otherwise end within seconds), up to `maxSeconds`.
void wholeBattle(benchmark::State& state, int stage, bool standing, float maxSeconds) {
    double simulated = 0.0, wall = 0.0, cpu = 0.0;
    int won = 0, battles = 0;
    size_t mostMonsters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<BattleRig>(stage);
        ScriptedPlayer::Options options;
        options.skill = 1.f;
        ScriptedPlayer::attachToBattle(options);
        BattleField* field = rig->field();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        int frames = 0;
        const int maxFrames = static_cast<int>(maxSeconds * 60.f);
        while (frames < maxFrames &&
               !(field->m_ptrBattleComplete && field->m_ptrBattleComplete->isVisible())) {
            if (standing) rig->keepHeroStanding();
            rig->platform().stepFrame(FRAME);
            mostMonsters = std::max(mostMonsters, field->m_ptrBattleLayer->getMonsters().size());
            ++frames;
        }
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames * static_cast<double>(FRAME);
        won += BattleField::s_bBattleWin ? 1 : 0;
        ++battles;
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["times_real_time"] = simulated / wall;
    state.counters["times_real_time_cpu"] = simulated / cpu;
    state.counters["most_monsters"] = static_cast<double>(mostMonsters);
    state.counters["battle_s"] = simulated / battles;
    state.counters["won"] = won;
    state.counters["peak_MB"] = peakMegabytes();
}

// Ten minutes is a stuck battle.
void BM_WholeBattleStage1(benchmark::State& state) {
    wholeBattle(state, 1, false, 600.f);
}
BENCHMARK(BM_WholeBattleStage1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The arrival period (180 s) and a minute after it.
void BM_WholeBattleStage100(benchmark::State& state) {
    wholeBattle(state, 100, true, 240.f);
}
BENCHMARK(BM_WholeBattleStage100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the same number of rectangle tests (with the gun bullets' centre test) on plain
// structs in plain arrays.
struct PlainBox {
    float minX, minY, maxX, maxY;
};

void BM_PlainRectangleTests(benchmark::State& state) {
    std::vector<PlainBox> bodies, shots;
    for (int i = 0; i < state.range(0); ++i) {
        const float x = 150.f + static_cast<float>(i % 30) * 58.f, y = static_cast<float>(i / 30 % 5) * 60.f;
        bodies.push_back({x - 60.f, y + 5.f, x + 60.f, y + 95.f});
    }
    for (int i = 0; i < state.range(1); ++i) {
        const float x = static_cast<float>(i % 100) * 20.f, y = 900.f + static_cast<float>(i / 100) * 20.f;
        shots.push_back({x - 10.f, y - 3.f, x + 10.f, y + 3.f});
    }
    for (auto _ : state) {
        int hits = 0;
        for (const PlainBox& s : shots)
            for (const PlainBox& b : bodies) {
                if (s.maxX < b.minX || b.maxX < s.minX || s.maxY < b.minY || b.maxY < s.minY) continue;
                const float cy = (s.minY + s.maxY) * 0.5f;
                if (cy >= b.minY && cy <= b.maxY) ++hits;
            }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainRectangleTests)
    ->Args({MONSTERS, PROJECTILES})
    ->Args({500, 3000})
    ->Args({1500, 3000})
    ->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A veteran's profile at a stage (strong enough to live through a late battle), for the desktop
// run of bench/battle_memory.sh, which measures the heaviest battle with its textures drawn.
int writeVeteranProfile(const std::string& folder, int stage) {
    engine::KeyValueStore store(folder);
    store.setIntegerForKey(Player::STAGE, stage);
    store.setIntegerForKey("Strength", 200);
    store.setIntegerForKey("HP", 200);
    store.setIntegerForKey("MP", 40);
    store.setIntegerForKey("Critical", 40);
    store.setIntegerForKey(Player::CRYSTAL, 500);
    return store.commit() ? 0 : 1;
}

} // namespace

// `bench_battle --write-profile DIR STAGE` writes that profile and exits; anything else runs the
// benchmarks.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-profile")
        return writeVeteranProfile(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
