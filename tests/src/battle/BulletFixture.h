// BulletFixture: the booted game with the hero in a battle scene (or the menu), for the projectile tests.
#pragma once

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "battle/SkillWeapon.h"
#include "catalogue/AttackSkill.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace gravok::test {

class BulletFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Player& player() { return *Player::getInstance(); }
    Hero& hero() { return *m_hero; }
    BattleLayer& layer() { return *BattleField::s_ptrBattleField->m_ptrBattleLayer; }

    // Runs `scene` in place of the one up (the title, after the boot).
    void runScene(engine::Scene* scene);
    // Starts the battle scene with the hero holding the gun at list position `gunPosition`,
    // facing right at (600, 150) in the battle layer, its critical rate below every roll. The
    // field is emptied of the monsters the battle put there itself.
    void startBattle(int gunPosition = 0);
    // The hero in a plain scene instead, as in the main menu's preview.
    void standInMenu(int gunPosition = 0);
    void faceLeft();
    // The current gun fires `event` as from the standing shot's pose; the hero does not start
    // that pose, so its own key frames fire nothing more.
    void fireGun(const char* event);
    // A monster of `kind` in the battle layer at `position`, with hit points enough for any test.
    Monster* addMonster(Monster::MonsterType kind, const engine::Vec2& position, bool facingRight = false);
    SkillWeapon& skillWeapon(Skill::SkillType type, int level = 1);

    void frames(int n) { m_game->stepFrames(n); }
    void seconds(float s) { m_game->stepSeconds(s); }
    size_t soundsPlayed(const char* path) const;
    // The projectiles of one kind among the layer's children, in the order they were added.
    std::vector<Bullet*> bulletsOnLayer(Bullet::BulletType type) const;

    std::unique_ptr<GameHarness> m_game;
    engine::RefPtr<Hero> m_hero;
    engine::Node* m_menu = nullptr; // the node the hero stands on in standInMenu()
};

} // namespace gravok::test
