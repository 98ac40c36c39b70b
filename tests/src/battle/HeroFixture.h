// HeroFixture: the booted game with the profile's hero in the menu or on a quiet battle field.
#pragma once

#include "battle/Hero.h"
#include "battle/Monster.h"
#include "catalogue/Skill.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class BattleLayer;
class Weapon;

namespace gravok::test {

class HeroFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Player& player() { return *Player::getInstance(); }
    Skill* skill(Skill::SkillType type) { return player().m_vSkills[static_cast<size_t>(type)]; }
    // List positions: hand guns 0..9, shot guns 10..19, rocket launchers 20..29.
    Weapon* gun(int position) { return player().m_vWeapons[static_cast<size_t>(position)]; }
    std::string stored(const char* key) const;
    void store(const char* key, const std::string& value);

    // A new profile hero standing in a plain scene, as the menu holds it.
    Hero* menuHero();
    // The hero the real main menu makes and holds (its previews, its tab state).
    Hero* heroInTheMenu();
    // A new profile hero taken by a new battle field, holding `gunPosition` (equipped first).
    Hero* battleHero(int gunPosition = 0);
    BattleLayer* battleLayer() const;
    // A monster on the battle layer, facing the hero.
    Monster* addMonster(Monster::MonsterType kind, const engine::Vec2& at);
    // Equips one group (the others emptied) and makes it the group in use, its poses queued.
    void queueGroup(int group, std::initializer_list<Skill::SkillType> types);

    void frames(int n) { m_game->stepFrames(n); }
    void seconds(float s) { m_game->stepSeconds(s); }

    // Makes `hero` the profile's hero (the profile's reference), letting the previous one go.
    void adopt(Hero* hero);

    std::unique_ptr<GameHarness> m_game;
    engine::RefPtr<Hero> m_hero;
};

} // namespace gravok::test
