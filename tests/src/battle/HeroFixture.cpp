/*
 * Runs a booted game for each test and puts the profile's hero into a plain scene, the real main
 * menu or a battle field. The fixture's handle and the profile each hold a reference to the hero,
 * and adopt() swaps both together. A hero made here goes through adopt() before its scene is
 * built, while the main menu makes its own and the handle follows it. After a scene is replaced,
 * frames are stepped before the hero is handed to the test.
 */
#include "tests/src/battle/HeroFixture.h"

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "catalogue/Weapon.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"

namespace gravok::test {

void HeroFixture::SetUp() {
    m_game = std::make_unique<GameHarness>();
    // What the loading screen brings in for a battle and the hero's pictures use.
    for (const char* sheet : {"Battle/common_effect.plist", "Weapon/grenade_explode.plist",
                              "Weapon/Weapon.plist", "Hero/Buff/BuffEffect.plist"})
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
}

void HeroFixture::TearDown() {
    // The hero goes first, while the game that the profile belongs to still stands.
    adopt(nullptr);
    m_game.reset();
}

void HeroFixture::adopt(Hero* hero) {
    // The profile holds one reference to its hero, as the menu and the battle do.
    if (m_hero) m_hero->removeFromParentAndCleanup(true);
    if (Hero* old = player().m_ptrHero) {
        // Cleared before the release, so that the profile does not point at a hero this release
        // may destroy.
        player().m_ptrHero = nullptr;
        old->release();
    }
    m_hero = hero;
    if (hero) {
        hero->retain();
        player().m_ptrHero = hero;
    }
}

std::string HeroFixture::stored(const char* key) const {
    // The default text tells a missing key from one stored with an empty value.
    return engine::KeyValueStore::getInstance().getStringForKey(key, "<absent>");
}

void HeroFixture::store(const char* key, const std::string& value) {
    engine::KeyValueStore::getInstance().setStringForKey(key, value);
}

Hero* HeroFixture::menuHero() {
    adopt(Hero::create());
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* menu = engine::Layer::create();
    scene->addChild(menu);
    menu->addChild(m_hero.get());
    engine::Director::getInstance().replaceScene(scene);
    frames(1);
    return m_hero.get();
}

Hero* HeroFixture::heroInTheMenu() {
    adopt(nullptr);
    engine::Director::getInstance().replaceScene(MainMenu::createScene());
    frames(2);
    // The profile already holds the menu's hero; the fixture's handle only follows it.
    m_hero = player().m_ptrHero;
    return m_hero.get();
}

Hero* HeroFixture::battleHero(int gunPosition) {
    adopt(Hero::create());
    // The gun is equipped and put in hand before the field is created, because the battle poses
    // are dressed for the gun held when they are built.
    m_hero->equipWeapon(gun(gunPosition));
    m_hero->change2Weapon(gun(gunPosition));
    engine::Director::getInstance().replaceScene(BattleField::createScene());
    frames(1);
    // A quiet field: no arrivals, no decisions, none of the preset team; the test places and
    // drives the monsters it needs.
    if (BattleLayer* layer = battleLayer()) {
        layer->unscheduleUpdate();
        layer->unscheduleAllCallbacks();
        // A copy, since removing a child may change the layer's own list during the loop.
        const std::vector<Monster*> preset = layer->getMonsters();
        for (Monster* monster : preset)
            layer->removeChild(monster, true);
    }
    frames(1);
    return m_hero.get();
}

BattleLayer* HeroFixture::battleLayer() const {
    return BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
}

Monster* HeroFixture::addMonster(Monster::MonsterType kind, const engine::Vec2& at) {
    Monster* monster = Monster::create(kind, false);
    // Gives null when the monster cannot be made or no battle is running.
    if (!monster || !battleLayer()) return nullptr;
    battleLayer()->addMonster(monster, at);
    monster->setFacingRight(m_hero && m_hero->getPositionX() > at.x);
    return monster;
}

// Writes the slots directly, so the stored equipment text stays as it was. The types fill the
// slots from 0 in the given order, and there may be at most SKILL_SLOTS of them.
void HeroFixture::queueGroup(int group, std::initializer_list<Skill::SkillType> types) {
    for (int g = 0; g < Hero::SKILL_GROUPS; ++g)
        for (int s = 0; s < Hero::SKILL_SLOTS; ++s)
            m_hero->m_equipedSkills[g][s] = nullptr;
    int slot = 0;
    m_hero->m_stateQueue.clear();
    for (Skill::SkillType type : types) {
        m_hero->m_equipedSkills[group][slot++] = skill(type);
        m_hero->m_stateQueue.push_back(static_cast<Hero::ArmatureState>(skill(type)->getHeroState()));
    }
    m_hero->m_nUsingSkillGroup = group;
}

} // namespace gravok::test
