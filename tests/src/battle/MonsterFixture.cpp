/*
 * Sets up and clears away the battle that the monster tests run in. SetUp captures the battle log
 * in a string, startBattle puts a hero and a battle scene into the director, and the spawn and
 * script helpers then place monsters and queue random draws. The field, layer and hero accessors
 * read what startBattle made, so a test calls it before it spawns anything.
 */
#include "MonsterFixture.h"

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <vector>

namespace gravok::test {

// Type and damage are written after init, so nothing init does can overwrite them. The bullet
// comes back autoreleased: add it to a node or retain it, or the pool frees it.
TestBullet* TestBullet::create(BulletType type, int damage) {
    auto* bullet = new TestBullet();
    if (!bullet->init()) {
        delete bullet;
        return nullptr;
    }
    bullet->m_eBulletType = type;
    bullet->m_nDamage = damage;
    bullet->autorelease();
    return bullet;
}

void MonsterFixture::SetUp() {
    CatalogueFixture::SetUp();
    BattleLog::setSink(&m_log);
}

void MonsterFixture::TearDown() {
    // The sink is a member of this fixture, so the log must let go of it before the fixture is
    // destroyed.
    BattleLog::setSink(nullptr);
    m_hero.reset();
    CatalogueFixture::TearDown();
}

void MonsterFixture::startBattle(int stage, bool started, bool decisions) {
    atStage(stage);
    auto& sheets = engine::SpriteFrameCache::getInstance();
    for (const char* plist :
         {"Monster/zombie/zombie.plist", "Monster/goblin/goblin.plist", "Monster/ghost/monster_ghost.plist",
          "Monster/vampire/monster_vampire.plist", "Monster/naga/monster_naga.plist",
          "Monster/naga/naga_effect.plist", "Monster/laser/monster_laser1.plist",
          "Monster/laser/monster_laser2.plist", "Monster/boss/monster_boss1.plist",
          "Monster/boss/monster_boss2.plist", "Monster/dragon/monster_dragon1.plist",
          "Monster/dragon/monster_dragon2.plist", "Monster/dragon/dragon_effect.plist",
          "Monster/iceDragon/ice_effect.plist", "Battle/bleeding.plist", "Battle/monster_coin.plist",
          "Battle/common_effect.plist"})
        sheets.addSpriteFramesWithFile(plist);
    engine::ArmatureCache::getInstance().addArmatureFile("Monster/boss/dyem_gj.ExportJson");
    m_hero = Hero::create();
    ASSERT_TRUE(m_hero);
    player().m_ptrHero = m_hero.get();
    engine::Scene* scene = BattleField::createScene();
    ASSERT_NE(scene, nullptr);
    harness().director().replaceScene(scene);
    frames(1);
    ASSERT_NE(field(), nullptr);
    ASSERT_NE(layer(), nullptr);
    // The tests place their own monsters and, unless they ask for it, make every decision
    // themselves: the preset team goes and the layer's decision loop stays off.
    const std::vector<Monster*> preset = layer()->getMonsters();
    // The loop walks a copy, so a removal that shortens the layer's own list cannot upset the
    // iteration.
    for (Monster* monster : preset)
        monster->removeFromParent();
    if (!decisions) layer()->unscheduleUpdate();
    if (started && decisions) {
        // Nothing arrives on its own: the test's monsters are the whole battle.
        field()->startBattleProcess();
        layer()->unschedule("comingMonsterCheck");
    } else if (started) {
        field()->m_bBattleStarted = true;
    }
}

// EXPECT is used because gtest's ASSERT macros need a void function. After a failed creation the
// test goes on with a null monster.
Monster* MonsterFixture::spawn(Monster::MonsterType kind, const engine::Vec2& position, bool boss) {
    Monster* monster = Monster::createMonster(kind, boss);
    EXPECT_NE(monster, nullptr);
    if (monster) {
        EXPECT_TRUE(layer()->addMonster(monster, position));
    }
    return monster;
}

// Offsets are queued in the order given. They must not be negative, as the cast would turn -1 into
// 4294967295.
void MonsterFixture::script(std::initializer_list<int> offsets) {
    for (int offset : offsets)
        game().scripted().push(static_cast<uint32_t>(offset));
}

BattleField* MonsterFixture::field() const {
    return BattleField::s_ptrBattleField;
}
BattleLayer* MonsterFixture::layer() const {
    return field() ? field()->m_ptrBattleLayer : nullptr;
}
Hero* MonsterFixture::hero() const {
    return m_hero.get();
}

} // namespace gravok::test
