#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/SkillWeapon.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/Weapon.h"
#include "engine/resource/SpriteFrameCache.h"
#include "tests/src/catalogue/CatalogueFixture.h"

namespace gravok::test {
namespace {

// List positions of the guns in the profile.
constexpr int HAND_GUN_10 = 9;

class BulletDamageTest : public CatalogueFixture {
protected:
    // A profile at `stage` whose hero holds the gun at `gunPosition`, with the strength a new
    // profile has (20) unless told otherwise.
    Hero& heroAt(int stage, int gunPosition, int strength = 20) {
        atStage(stage);
        auto& frames = engine::SpriteFrameCache::getInstance();
        EXPECT_TRUE(frames.addSpriteFramesWithFile("Weapon/Weapon.plist"));
        EXPECT_TRUE(frames.addSpriteFramesWithFile("Battle/atom_effect.plist"));
        Hero* hero = Hero::create();
        hero->retain();
        m_hero.reset(hero);
        hero->release();
        hero->m_ptrWeapon = player().m_vWeapons[static_cast<size_t>(gunPosition)];
        hero->m_nStrength = strength;
        player().m_ptrHero = hero;
        return *hero;
    }
    SkillWeapon& weaponOf(Skill::SkillType type, int level) {
        auto* skill = static_cast<AttackSkill*>(player().m_vSkills[static_cast<size_t>(type)]);
        skill->m_nLevel = level;
        return *skill->getSkillWeapon();
    }
    void TearDown() override {
        player().m_ptrHero = nullptr;
        m_hero.reset();
        CatalogueFixture::TearDown();
    }

    engine::RefPtr<Hero> m_hero;
};

// What one bullet deals when it leaves the gun or the skill: a gun's bullet keeps two thirds of
// the gun's bullet damage, a skill's takes its weapon's whole damage. The hero holds hand gun 10,
// whose power follows the stage (106 at stage 1, 400 at stage 50) and which adds three levels to
// the gatling, the ice bullet and the atom bomb; the other skills get no bonus from it. For the
// guns, "level" is the gun's number in its kind (10: the special gun, also by stage).
TEST_F(BulletDamageTest, EveryGunAndSkillBulletAtTwoStagesAndTwoLevels) {
    struct Case {
        Bullet::BulletType bullet;
        int weapon; // gun kind (0-2) for gun bullets, the skill type for skill bullets
        int stage;
        int level;
        int damage;
    };
    using B = Bullet;
    const Case cases[] = {
        // guns: hand gun 1 has attack 60 at any stage, 33 a shot; the special guns grow
        {B::Hand_Gun_Bullet, Weapon::Hand_Gun, 1, 1, 22},
        {B::Hand_Gun_Bullet, Weapon::Hand_Gun, 50, 1, 22},
        {B::Hand_Gun_Bullet, Weapon::Hand_Gun, 1, 10, 38},
        {B::Hand_Gun_Bullet, Weapon::Hand_Gun, 50, 10, 146},
        {B::Shot_Gun_Bullet, Weapon::Shot_Gun, 1, 1, 24},
        {B::Shot_Gun_Bullet, Weapon::Shot_Gun, 50, 1, 24},
        {B::Shot_Gun_Bullet, Weapon::Shot_Gun, 1, 10, 33},
        {B::Shot_Gun_Bullet, Weapon::Shot_Gun, 50, 10, 112},
        {B::Rocket_Launcher_Bullet, Weapon::Rocket_Launcher, 1, 1, 61},
        {B::Rocket_Launcher_Bullet, Weapon::Rocket_Launcher, 50, 1, 61},
        {B::Rocket_Launcher_Bullet, Weapon::Rocket_Launcher, 1, 10, 74},
        {B::Rocket_Launcher_Bullet, Weapon::Rocket_Launcher, 50, 10, 225},
        // skills, by the skill's bought level
        {B::Machine_Gun_Bullet, Skill::Gatling_Gun, 1, 1, 51},
        {B::Machine_Gun_Bullet, Skill::Gatling_Gun, 1, 10, 80},
        {B::Machine_Gun_Bullet, Skill::Gatling_Gun, 50, 1, 196},
        {B::Machine_Gun_Bullet, Skill::Gatling_Gun, 50, 10, 304},
        {B::Ice_Gun_Bullet, Skill::Ice_Bullet, 1, 1, 137},
        {B::Ice_Gun_Bullet, Skill::Ice_Bullet, 1, 10, 233},
        {B::Ice_Gun_Bullet, Skill::Ice_Bullet, 50, 1, 520},
        {B::Ice_Gun_Bullet, Skill::Ice_Bullet, 50, 10, 880},
        {B::Atom_Bomb_Bullet, Skill::Atom_Bomb, 1, 1, 381},
        {B::Atom_Bomb_Bullet, Skill::Atom_Bomb, 1, 10, 572},
        {B::Atom_Bomb_Bullet, Skill::Atom_Bomb, 50, 1, 1440},
        {B::Atom_Bomb_Bullet, Skill::Atom_Bomb, 50, 10, 2160},
        {B::Flame_Gun_Bullet, Skill::Flame_Gun, 1, 1, 21},
        {B::Flame_Gun_Bullet, Skill::Flame_Gun, 1, 10, 40},
        {B::Flame_Gun_Bullet, Skill::Flame_Gun, 50, 1, 80},
        {B::Flame_Gun_Bullet, Skill::Flame_Gun, 50, 10, 152},
        {B::BBQ_Bullet, Skill::BBQ, 1, 1, 42},
        {B::BBQ_Bullet, Skill::BBQ, 1, 10, 80},
        {B::BBQ_Bullet, Skill::BBQ, 50, 1, 160},
        {B::BBQ_Bullet, Skill::BBQ, 50, 10, 304},
        {B::Black_Hole_Bullet, Skill::Black_Hole, 1, 1, 10},
        {B::Black_Hole_Bullet, Skill::Black_Hole, 1, 10, 29},
        {B::Black_Hole_Bullet, Skill::Black_Hole, 50, 1, 40},
        {B::Black_Hole_Bullet, Skill::Black_Hole, 50, 10, 112},
        {B::Anti_Tank_Bullet, Skill::Anti_Tank, 1, 1, 212},
        {B::Anti_Tank_Bullet, Skill::Anti_Tank, 1, 10, 307},
        {B::Anti_Tank_Bullet, Skill::Anti_Tank, 50, 1, 800},
        {B::Anti_Tank_Bullet, Skill::Anti_Tank, 50, 10, 1160},
        {B::Laser_Bullet, Skill::Laser_Cannon, 1, 1, 159},
        {B::Laser_Bullet, Skill::Laser_Cannon, 1, 10, 254},
        {B::Laser_Bullet, Skill::Laser_Cannon, 50, 1, 600},
        {B::Laser_Bullet, Skill::Laser_Cannon, 50, 10, 960},
        {B::Laser_Bullet, Skill::Power_Cannon, 1, 1, 106},
        {B::Laser_Bullet, Skill::Power_Cannon, 1, 10, 201},
        {B::Laser_Bullet, Skill::Power_Cannon, 50, 1, 400},
        {B::Laser_Bullet, Skill::Power_Cannon, 50, 10, 760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bullet " << c.bullet << " weapon " << c.weapon << " stage "
                                        << c.stage << " level " << c.level);
        heroAt(c.stage, HAND_GUN_10);
        const bool gun = c.bullet <= B::Rocket_Launcher_Bullet;
        Weapon* weapon = gun ? player().m_vWeapons[static_cast<size_t>(c.weapon * 10 + c.level - 1)]
                             : &weaponOf(static_cast<Skill::SkillType>(c.weapon), c.level);
        Bullet* bullet = Bullet::create(c.bullet, weapon, nullptr);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->m_nDamage, c.damage);
        if (!gun) {
            EXPECT_EQ(weapon->getBulletDamage(), c.damage);
        }
    }
}

// The worked figures of the skills: attack power 100 (hand gun 1 with strength 60, which adds
// no level) and skill level 1.
TEST_F(BulletDamageTest, SkillDamageAtAttackPowerOneHundredAndLevelOne) {
    heroAt(1, 0, 60);
    ASSERT_EQ(m_hero->m_ptrWeapon->getAttackPower(), 100);
    struct Case {
        Skill::SkillType skill;
        int damage;
        int explosion;
    };
    const Case cases[] = {{Skill::Gatling_Gun, 40, 40},
                          {Skill::Ice_Bullet, 100, 100},
                          {Skill::Atom_Bomb, 300, 300},
                          {Skill::Anti_Tank, 200, 100},
                          {Skill::Laser_Cannon, 150, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        SkillWeapon& weapon = weaponOf(c.skill, 1);
        EXPECT_EQ(weapon.getUsingSkillFinalLevel(), 1);
        EXPECT_EQ(weapon.getBulletDamage(), c.damage);
        EXPECT_EQ(weapon.getExplodeDamage(), c.explosion);
    }
}

// The skill tab's two figures come from the real weapon: attack 200, a level-5 gatling and a
// gun without a gatling bonus show 104 now and 110 for the next level; the next-level question
// leaves the weapon as it was.
TEST_F(BulletDamageTest, TheSkillTabReadsTheWeaponForThisLevelAndTheNext) {
    heroAt(1, 0, 160);
    auto* gatling = static_cast<AttackSkill*>(player().m_vSkills[Skill::Gatling_Gun]);
    gatling->m_nLevel = 5;
    EXPECT_EQ(gatling->getCurrentEffect(), 104);
    EXPECT_EQ(gatling->getNextEffect(), 110);
    EXPECT_EQ(gatling->getSkillWeapon()->m_nLevelOffset, 0);
    EXPECT_EQ(gatling->getCurrentEffect(), 104);
}

// The gun in hand decides the final level: hand gun 10 lifts a level-1 atom bomb to level 4,
// i.e. 3 levels above the first; swapping to a shot gun takes the bonus away again.
TEST_F(BulletDamageTest, TheCurrentGunsBonusRaisesTheFinalLevel) {
    Hero& hero = heroAt(1, HAND_GUN_10);
    SkillWeapon& atom = weaponOf(Skill::Atom_Bomb, 1);
    EXPECT_EQ(atom.getUsingSkillFinalLevel(), 4);
    EXPECT_EQ(atom.getBulletDamage(), 381); // 106 x (3 x 0.2 + 3)
    hero.m_ptrWeapon = player().m_vWeapons[10];
    EXPECT_EQ(atom.getUsingSkillFinalLevel(), 1);
}

} // namespace
} // namespace gravok::test
