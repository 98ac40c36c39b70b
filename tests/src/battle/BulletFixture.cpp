/*
 * Boots a fresh game for each projectile test, loads the sheets and the laser armature that
 * bullets and monsters draw on, and takes it all down again. After SetUp a test calls
 * startBattle() or standInMenu(), which create the hero, arm it and hand it to the player; the
 * other helpers rely on that. Those that use layer() also need the battle scene, while
 * bulletsOnLayer() works in either place.
 */
#include "BulletFixture.h"

#include "engine/armature/ArmatureCache.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace gravok::test {

void BulletFixture::SetUp() {
    m_game = std::make_unique<GameHarness>();
    ASSERT_TRUE(m_game->isBooted());
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"Weapon/Weapon.plist", "Battle/atom_effect.plist", "Battle/common_effect.plist",
                              "Battle/bleeding.plist", "Monster/zombie/zombie.plist"})
        ASSERT_TRUE(frames.addSpriteFramesWithFile(sheet)) << sheet;
    ASSERT_TRUE(engine::ArmatureCache::getInstance().addArmatureFile("Weapon/LaserBullet.ExportJson"));
}

void BulletFixture::TearDown() {
    // The pool is emptied while the game still stands, so that objects waiting for release go
    // before the harness does.
    engine::AutoreleasePool::current().clear();
    // The player lets go of the hero before the fixture drops its own reference, so its pointer
    // does not outlive the hero.
    player().m_ptrHero = nullptr;
    m_hero.reset();
    m_menu = nullptr;
    m_game.reset();
}

void BulletFixture::runScene(engine::Scene* scene) {
    m_game->director().replaceScene(scene);
    frames(1);
}

void BulletFixture::startBattle(int gunPosition) {
    m_hero = Hero::create();
    m_hero->m_ptrWeapon = player().m_vWeapons[static_cast<size_t>(gunPosition)];
    player().m_ptrHero = m_hero.get();
    runScene(BattleField::createScene());
    ASSERT_NE(BattleField::s_ptrBattleField, nullptr);
    ASSERT_EQ(m_hero->getParent(), &layer());
    // The battle may have set the hero up already; the running-shot armature shows whether it did,
    // which avoids a second set-up.
    if (!m_hero->getArmature(Hero::ARMATURE_RUN_SHOOT)) m_hero->initInBattle();
    // The loop walks a copy, because removing a monster may change the layer's own list.
    for (Monster* monster : std::vector<Monster*>(layer().getMonsters()))
        monster->removeFromParent();
    m_hero->setPosition(600.f, 150.f);
    m_hero->m_nCritical = -1;
    frames(1);
}

void BulletFixture::standInMenu(int gunPosition) {
    m_hero = Hero::create();
    m_hero->m_ptrWeapon = player().m_vWeapons[static_cast<size_t>(gunPosition)];
    player().m_ptrHero = m_hero.get();
    engine::Scene* scene = engine::Scene::create();
    m_menu = engine::Node::create();
    scene->addChild(m_menu);
    runScene(scene);
    m_menu->addChild(m_hero.get(), Hero::MENU_Z_ORDER);
    m_hero->setPosition(300.f, 200.f);
    frames(1);
}

void BulletFixture::faceLeft() {
    m_hero->turnAround({-1.f, 0.f});
    ASSERT_EQ(m_hero->getDirection(), 0);
}

void BulletFixture::fireGun(const char* event) {
    const Hero::ArmatureState before = m_hero->m_eState;
    m_hero->m_eState = Hero::ARMATURE_SHOOT;
    m_hero->m_ptrWeapon->fire(event);
    m_hero->m_eState = before;
}

Monster* BulletFixture::addMonster(Monster::MonsterType kind, const engine::Vec2& position,
                                   bool facingRight) {
    Monster* monster = Monster::createMonster(kind, false);
    // An ASSERT needs a function returning void, so a failed creation is recorded here and the
    // null goes back to the caller.
    EXPECT_NE(monster, nullptr);
    if (!monster) return nullptr;
    monster->m_nHP = monster->m_nMaxHP = 1000000;
    monster->m_bFacingRight = facingRight;
    EXPECT_TRUE(layer().addMonster(monster, position));
    return monster;
}

SkillWeapon& BulletFixture::skillWeapon(Skill::SkillType type, int level) {
    auto* skill = static_cast<AttackSkill*>(player().m_vSkills[static_cast<size_t>(type)]);
    // The level is set on the player's own skill, so it lasts for the rest of the test or until
    // the next call.
    skill->m_nLevel = level;
    return *skill->getSkillWeapon();
}

size_t BulletFixture::soundsPlayed(const char* path) const {
    const auto& calls = m_game->harness().audio().calls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [path](const auto& call) {
        const std::string_view played = call.path;
        // The added slash makes the match start at a whole folder name: "Audio/x.ogg" matches
        // "res/Audio/x.ogg" but not "res/MyAudio/x.ogg".
        return call.op == engine::RecordingAudioDevice::Op::PlayEffect &&
               played.ends_with(std::string("/") + path);
    }));
}

std::vector<Bullet*> BulletFixture::bulletsOnLayer(Bullet::BulletType type) const {
    std::vector<Bullet*> found;
    // A battle scene wins over the menu node; with neither up the result is empty.
    engine::Node* home =
        BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : m_menu;
    if (!home) return found;
    for (engine::Node* child : home->getChildren()) {
        auto* bullet = dynamic_cast<Bullet*>(child);
        if (bullet && bullet->getBulletType() == type) found.push_back(bullet);
    }
    std::sort(found.begin(), found.end(), [](const Bullet* a, const Bullet* b) {
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    return found;
}

} // namespace gravok::test
