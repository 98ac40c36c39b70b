// The hero's armatures: made once per hero, then only shown, hidden, started and stopped. Measures
// making the menu hero (nine armatures, thirty gun pictures hung), dressing it for battle (six
// more), a pose change, and one battle frame of a running, firing hero; the baseline beside the
// pose change is what making one pose's armature would cost instead.
#include "backends/headless/HeadlessPlatform.h"
#include "battle/Hero.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

#ifndef GRAVOK_ASSET_DIR
#define GRAVOK_ASSET_DIR ""
#endif

namespace {

constexpr float FRAME = 1.f / 60.f;

struct Stage {
    std::unique_ptr<engine::HeadlessPlatform> platform;
    engine::Layer* layer = nullptr;

    Stage() {
        engine::HeadlessConfig config;
        config.engine.writableDir = std::filesystem::temp_directory_path().string() + "/";
        config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
        platform = std::make_unique<engine::HeadlessPlatform>(config);
        Player::getInstance()->Deserialize();
        for (const char* sheet : {"Weapon/Weapon.plist", "Battle/common_effect.plist"})
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        engine::Scene* scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        platform->director().runWithScene(scene);
        // The first hero reads every armature file; the game's loading screen does that once.
        engine::RefPtr<Hero> warm(Hero::create());
        warm->initHeroArmatureInBattle();
        platform->stepFrame(FRAME);
    }
    ~Stage() {
        layer->removeAllChildren();
        platform->stepFrame(FRAME);
        GameStatics::resetAll();
    }
};

void BM_MakeTheMenuHero(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        engine::RefPtr<Hero> hero(Hero::create());
        benchmark::DoNotOptimize(hero.get());
        stage.platform->stepFrame(FRAME);
    }
}

void BM_DressTheHeroForBattle(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        state.PauseTiming();
        engine::RefPtr<Hero> hero(Hero::create());
        state.ResumeTiming();
        hero->initInBattle();
        benchmark::DoNotOptimize(hero.get());
        state.PauseTiming();
        hero->unscheduleUpdate();
        hero.reset();
        stage.platform->stepFrame(FRAME);
        state.ResumeTiming();
    }
}

void BM_ChangePose(benchmark::State& state) {
    Stage stage;
    engine::RefPtr<Hero> hero(Hero::create());
    stage.layer->addChild(hero.get());
    bool ui1 = false;
    for (auto _ : state) {
        ui1 = !ui1;
        hero->setHeroState(ui1 ? Hero::ARMATURE_UI_1 : Hero::ARMATURE_UI_2);
    }
}

void BM_MakeOnePoseArmatureBaseline(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        engine::RefPtr<engine::Armature> armature(engine::Armature::create("ui1"));
        benchmark::DoNotOptimize(armature.get());
    }
    stage.platform->stepFrame(FRAME);
}

// A frame of the whole scene with the hero running and its shot pose playing.
void BM_FrameOfARunningFiringHero(benchmark::State& state) {
    Stage stage;
    engine::RefPtr<Hero> hero(Hero::create());
    hero->initHeroArmatureInBattle();
    stage.layer->addChild(hero.get());
    hero->setPosition(600.f, 150.f);
    hero->scheduleUpdate();
    float direction = 1.f;
    for (auto _ : state) {
        if (hero->getPositionX() > 1900.f) direction = -1.f;
        if (hero->getPositionX() < 150.f) direction = 1.f;
        hero->setHeroState(Hero::ARMATURE_RUN_SHOOT);
        hero->Run({direction, 0.f}, FRAME);
        stage.platform->stepFrame(FRAME);
    }
}

} // namespace

BENCHMARK(BM_MakeTheMenuHero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DressTheHeroForBattle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangePose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeOnePoseArmatureBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfARunningFiringHero)->Unit(benchmark::kMicrosecond);
