// One battle frame at stage 100 with 150 monsters and 300 projectiles alive: the logic (updates,
// decisions, hit tests) and the drawing apart, beside a plain loop of the same rectangle tests.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/ScratchDir.h"

namespace {

constexpr float FRAME = 1.f / 60.f;
constexpr int MONSTERS = 150;
constexpr int PROJECTILES = 300;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A battle scene at a stage, on the headless engine over the built asset pack.
class BattleRig {
public:
    explicit BattleRig(int stage) : m_platform(config(m_folder.path())) {
        auto& store = engine::KeyValueStore::getInstance();
        store.setIntegerForKey(Player::STAGE, stage);
        Player* player = Player::getInstance();
        player->Deserialize();
        Hero* hero = Hero::create();
        hero->retain();
        player->m_ptrHero = hero;
        m_platform.director().runWithScene(BattleField::createScene());
        m_field = BattleField::s_ptrBattleField;
        for (int i = 0; i < 600 && !m_field->m_bBattleStarted; ++i) m_platform.stepFrame(FRAME);
    }
    ~BattleRig() {
        m_platform.director().purge();
        engine::AutoreleasePool::current().clear();
        Player* player = Player::getInstance();
        if (Hero* hero = player->m_ptrHero) {
            player->m_ptrHero = nullptr;
            hero->release();
        }
        GameStatics::resetAll();
    }

    // The crowd the frame is measured with: a fixed set of monsters spread over the field and
    // projectiles in flight above them (tested against every monster, hitting none), arrivals
    // stopped so the count stays.
    void fillField() {
        BattleLayer* layer = m_field->m_ptrBattleLayer;
        layer->unschedule("comingMonsterCheck");
        for (Monster* monster : std::vector<Monster*>(layer->getMonsters())) monster->removeFromParent();
        for (int i = 0; i < MONSTERS; ++i) {
            const auto kind = static_cast<Monster::MonsterType>(i % 6);
            const float x = 150.f + static_cast<float>(i % 30) * 58.f;
            const float y = static_cast<float>(i / 30) * 60.f;
            layer->addMonster(Monster::createMonster(kind, i % 25 == 0), {x, y});
        }
        auto& frames = engine::SpriteFrameCache::getInstance();
        if (!frames.getSpriteFrameByName(Bullet::getSpriteFrameName(Bullet::Hand_Gun_Bullet))) {
            engine::Texture* texture = engine::TextureCache::getInstance().addImage("Battle/dmg_num.png");
            frames.addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect{0, 0, 20, 6}, false, engine::Vec2{},
                                                              engine::Size{20, 6}),
                                  Bullet::getSpriteFrameName(Bullet::Hand_Gun_Bullet));
        }
        for (int i = 0; i < PROJECTILES; ++i) {
            Bullet* bullet = Bullet::create(Bullet::Hand_Gun_Bullet, nullptr, nullptr);
            bullet->setPosition(static_cast<float>(i % 100) * 20.f, 900.f + static_cast<float>(i / 100) * 20.f);
            layer->addChild(bullet);
            layer->addBullet(bullet);
        }
    }

    void keepHeroStanding() {
        if (Hero* hero = Player::getInstance()->m_ptrHero) {
            hero->m_bImmortal = true;
            hero->m_nHP = hero->m_nMaxHP;
        }
    }

    engine::HeadlessPlatform& platform() { return m_platform; }
    BattleField* field() const { return m_field; }

private:
    static engine::HeadlessConfig config(const std::string& writable) {
        engine::HeadlessConfig c;
        c.engine.assetRoots = {GRAVOK_ASSET_DIR};
        c.engine.writableDir = writable;
        return c;
    }

    engine::test::ScratchDir m_folder;
    engine::HeadlessPlatform m_platform;
    BattleField* m_field = nullptr;
};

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
    for (auto _ : state) layer->checkBulletsAttackMonsters(FRAME);
    state.counters["pairs"] = static_cast<double>(layer->getMonsters().size() * layer->getBullets().size());
}
BENCHMARK(BM_BattleHitTests)->Unit(benchmark::kMicrosecond);

// The same frame drawn into the null renderer, counted apart from the logic.
void BM_BattleFrameDraw(benchmark::State& state) {
    BattleRig rig(100);
    rig.fillField();
    rig.platform().director().step(FRAME);
    for (auto _ : state) rig.platform().director().drawScene(rig.platform().renderer());
}
BENCHMARK(BM_BattleFrameDraw)->Unit(benchmark::kMicrosecond);

// Baseline: the same number of rectangle tests (with the gun bullets' centre test) on plain
// structs in plain arrays.
struct PlainBox {
    float minX, minY, maxX, maxY;
};

void BM_PlainRectangleTests(benchmark::State& state) {
    std::vector<PlainBox> bodies, shots;
    for (int i = 0; i < MONSTERS; ++i) {
        const float x = 150.f + static_cast<float>(i % 30) * 58.f, y = static_cast<float>(i / 30) * 60.f;
        bodies.push_back({x - 60.f, y + 5.f, x + 60.f, y + 95.f});
    }
    for (int i = 0; i < PROJECTILES; ++i) {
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
BENCHMARK(BM_PlainRectangleTests)->Unit(benchmark::kMicrosecond);

} // namespace
