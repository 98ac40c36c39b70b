// A hero and monsters of every kind on a battle layer whose own decision loop drives them.
#include "MonsterFixture.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "core/Player.h"

#include <string>

namespace gravok::test {
namespace {

using Kind = Monster::MonsterType;

class MonsterSceneTest : public MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        startBattle(STAGE, true, true);
        // Past the quiet first seconds, with arrivals that never come.
        layer()->m_nComingSeconds = 10;
    }
    // Keeps the hero standing where the monsters come for it, alive and never hurt to death.
    void standHero() {
        hero()->setPosition(HERO_AT);
        hero()->m_nMaxHP = hero()->m_nHP = 1000000;
    }
    static constexpr int STAGE = 20;
    static constexpr engine::Vec2 HERO_AT{300.f, 150.f};
};

TEST_F(MonsterSceneTest, EveryKindWalksInAttacksAndTheHeroTakesItsDamage) {
    struct Case {
        Kind kind;
        engine::Vec2 from;
    };
    // Each comes from beyond the left edge of the field on the hero's line (the naga a little
    // above it, as it casts only downwards).
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, {-150.f, 150.f}},     {Monster::MONSTER_GOBLIN, {-150.f, 150.f}},
        {Monster::MONSTER_GHOST, {-150.f, 150.f}},      {Monster::MONSTER_VAMPIRE, {-150.f, 150.f}},
        {Monster::MONSTER_NAGA, {-150.f, 170.f}},       {Monster::MONSTER_LASER, {-150.f, 150.f}},
        {Monster::MONSTER_DEMON, {-150.f, 150.f}},      {Monster::MONSTER_DRAGON, {-150.f, 150.f}},
        {Monster::MONSTER_ICE_DRAGON, {-150.f, 150.f}},
    };
    for (const Case& c : cases) {
        standHero();
        Monster* monster = spawn(c.kind, c.from);
        ASSERT_NE(monster, nullptr);
        const int damage = monster->getDamage(STAGE);
        field()->m_nComboCount = 7;
        bool entered = false, attacked = false;
        int hp = hero()->m_nHP;
        for (int frame = 0; frame < 60 * 60 && hero()->m_nHP == hp; ++frame) {
            frames(1);
            entered = entered || !monster->outOfField();
            attacked = attacked || monster->getState() == Monster::STATE_ATTACK;
            if (hero()->getPosition() != HERO_AT && hero()->m_nHP == hp) hero()->setPosition(HERO_AT);
        }
        EXPECT_TRUE(entered) << c.kind;
        EXPECT_TRUE(attacked) << c.kind;
        EXPECT_EQ(hp - hero()->m_nHP, damage) << c.kind;
        EXPECT_EQ(field()->m_nComboCount, 0) << c.kind;
        monster->removeFromParent();
        // The hero's hit reaction and freeze wear off before the next kind comes.
        step(3.5f);
    }
}

TEST_F(MonsterSceneTest, AFourthMonsterInReachWaitsWhileThreeAttack) {
    useScriptedRandom();
    standHero();
    hero()->m_bImmortal = true;
    std::vector<Monster*> zombies;
    for (int i = 0; i < 4; ++i) {
        Monster* zombie = spawn(Monster::MONSTER_ZOMBIE, {380.f + 10.f * static_cast<float>(i), 150.f});
        zombie->m_bFacingRight = false;
        zombies.push_back(zombie);
    }
    size_t most = 0;
    for (int frame = 0; frame < 120; ++frame) {
        frames(1);
        most = std::max(most, layer()->getAttackers().size());
        int attacking = 0;
        for (Monster* zombie : zombies)
            attacking += zombie->getState() == Monster::STATE_ATTACK ? 1 : 0;
        EXPECT_LE(attacking, 3) << frame;
    }
    EXPECT_EQ(most, 3u);
}

} // namespace
} // namespace gravok::test
