// BattleRig: a battle scene at a stage on the headless engine over the built asset pack, for the benchmarks.
#pragma once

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

#include <string>
#include <vector>

namespace bench {

constexpr float FRAME = 1.f / 60.f;
constexpr int MONSTERS = 150;
constexpr int PROJECTILES = 300;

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
        for (int i = 0; i < 600 && !m_field->m_bBattleStarted; ++i)
            m_platform.stepFrame(FRAME);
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

    // The crowd the frame is measured with: a fixed set of monsters spread over the field (30
    // columns of five rows, a crowd of more stacked on the same places) and projectiles in
    // flight above them (tested against every monster, hitting none), arrivals stopped so the
    // count stays.
    void fillField(int monsters = MONSTERS, int projectiles = PROJECTILES) {
        BattleLayer* layer = m_field->m_ptrBattleLayer;
        layer->unschedule("comingMonsterCheck");
        for (Monster* monster : std::vector<Monster*>(layer->getMonsters()))
            monster->removeFromParent();
        for (int i = 0; i < monsters; ++i) {
            const auto kind = static_cast<Monster::MonsterType>(i % 6);
            const float x = 150.f + static_cast<float>(i % 30) * 58.f;
            const float y = static_cast<float>(i / 30 % 5) * 60.f;
            layer->addMonster(Monster::createMonster(kind, i % 25 == 0), {x, y});
        }
        auto& frames = engine::SpriteFrameCache::getInstance();
        if (!frames.getSpriteFrameByName(Bullet::getSpriteFrameName(Bullet::Hand_Gun_Bullet))) {
            engine::Texture* texture = engine::TextureCache::getInstance().addImage("Battle/dmg_num.png");
            frames.addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect{0, 0, 20, 6}, false,
                                                              engine::Vec2{}, engine::Size{20, 6}),
                                  Bullet::getSpriteFrameName(Bullet::Hand_Gun_Bullet));
        }
        for (int i = 0; i < projectiles; ++i) {
            Bullet* bullet = Bullet::create(Bullet::Hand_Gun_Bullet, nullptr, nullptr);
            bullet->setPosition(static_cast<float>(i % 100) * 20.f,
                                900.f + static_cast<float>(i / 100) * 20.f);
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

} // namespace bench
