#include "BulletFixture.h"
#include "battle/Bomb.h"
#include "battle/Grenade.h"
#include "battle/LaserBullet.h"
#include "battle/SkillBullet.h"
#include "engine/armature/Armature.h"
#include "engine/node/Scene.h"

#include <cmath>

namespace gravok::test {
namespace {

using SkillWeaponTest = BulletFixture;

// The stream of a burst zigzags in threes about its anchor while the hero stands: 8 up, 4 down,
// 4 up; a new burst counts from one again.
TEST_F(SkillWeaponTest, TheMachineGunStreamZigzagsInThrees) {
    startBattle();
    SkillWeapon& gatling = skillWeapon(Skill::Gatling_Gun);
    gatling.fire("machine_gun_fire_start");
    for (int i = 0; i < 6; ++i)
        gatling.fire("machine_gun_fire");
    gatling.fire("machine_gun_fire_start");
    const std::vector<Bullet*> shots = bulletsOnLayer(Bullet::Machine_Gun_Bullet);
    ASSERT_EQ(shots.size(), 8u);
    const float anchorY = SkillWeapon::s_machineGunAnchor.y;
    const float offsets[8] = {8.f, -4.f, 4.f, 8.f, -4.f, 4.f, 8.f, 8.f};
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(shots[i]->getPositionY() - anchorY, offsets[i]);
        EXPECT_EQ(shots[i]->getPositionX(), shots[0]->getPositionX());
    }
    EXPECT_EQ(SkillWeapon::s_nMachineGunShots, 1);
    EXPECT_NE(hero().m_nLoopSoundId, 0u); // the looping sound the hero stops at the burst's end
    EXPECT_EQ(soundsPlayed("gatling.ogg"), 2u);
}

// The menu's gatling preview streams from the hero's gun, on the node the hero stands on, as in a
// battle (it once fell back to the menu's origin, far below the hero).
TEST_F(SkillWeaponTest, TheMenuPreviewsGatlingStreamLeavesTheHerosGun) {
    standInMenu();
    skillWeapon(Skill::Gatling_Gun).fire("machine_gun_fire_start");
    engine::Armature* armature = hero().getArmature(Hero::ARMATURE_GUN_SKILL);
    engine::Bone* bone = armature ? armature->getBone("texiao3") : nullptr;
    ASSERT_NE(bone, nullptr);
    const engine::Point muzzle = m_menu->convertToNodeSpace(bone->getWorldPosition());
    const engine::Point anchor = SkillWeapon::s_machineGunAnchor;
    EXPECT_LT(std::fabs(anchor.x - muzzle.x), 40.f);
    EXPECT_LT(std::fabs(anchor.y - muzzle.y), 40.f);
    EXPECT_GT(anchor.y, hero().getPositionY()); // above the hero's feet, not at the menu's foot
}

// One flame burns per use: more "machine_gun" events while it burns start nothing. The first
// flame of a battle starts 50 ahead of its bone, every later one 50 behind.
TEST_F(SkillWeaponTest, OneFlameAtATimeAndTheFirstOfABattleStartsFurtherForward) {
    startBattle();
    SkillWeapon& flamer = skillWeapon(Skill::Flame_Gun);
    flamer.fire("machine_gun_fire");
    flamer.fire("machine_gun_fire");
    ASSERT_EQ(bulletsOnLayer(Bullet::Flame_Gun_Bullet).size(), 1u);
    Bullet* first = flamer.findBullet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), SkillWeapon::FLAME_TAG);
    const float firstX = first->getPositionX();
    const engine::Size size = first->getContentSize();
    flamer.dismissBullet();
    EXPECT_EQ(flamer.findBullet(), nullptr);

    flamer.fire("machine_gun_fire");
    Bullet* second = flamer.findBullet();
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(firstX - second->getPositionX(), 100.f);
    EXPECT_EQ(second->getContentSize(), size);
    // The area is half as long again as the flame bone's picture (with 0.8 of its size).
    engine::Bone* bone = hero().getArmature(Hero::ARMATURE_GUN_SKILL)->getBone("penhuo");
    EXPECT_FLOAT_EQ(size.width, bone->getDisplaySize().width * 0.8f * 1.5f);
    EXPECT_FLOAT_EQ(bone->getScaleX(), 1.5f);
    EXPECT_EQ(soundsPlayed("flame.ogg"), 2u);
    // Leaving the battle makes the next battle's first flame the far one again.
    EXPECT_FALSE(SkillBullet::s_bFlameGunFirstTimeGetPosition);
    runScene(engine::Scene::create());
    EXPECT_TRUE(SkillBullet::s_bFlameGunFirstTimeGetPosition);
}

TEST_F(SkillWeaponTest, TheBlackHoleReachGrowsWithTheFinalLevel) {
    startBattle(); // hand gun 1: no bonus for the black hole
    struct Case {
        int level;
        engine::Vec2 reach;
    };
    for (const Case& c : {Case{1, {310.f, 155.f}}, Case{10, {400.f, 200.f}}}) {
        SCOPED_TRACE(c.level);
        skillWeapon(Skill::Black_Hole, c.level).dismissBullet();
        skillWeapon(Skill::Black_Hole, c.level).fire("machine_gun_fire");
        Bullet* hole = skillWeapon(Skill::Black_Hole, c.level).findBullet();
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->m_explodeHalfSize, c.reach);
        EXPECT_FALSE(hole->m_bExplosive);
    }
}

// The burn hits its target twelve times, 0.2 s apart, then the layer forgets the target.
TEST_F(SkillWeaponTest, TheBBQBurnsItsTargetTwelveTimes) {
    startBattle();
    Monster* target = addMonster(Monster::MONSTER_ZOMBIE, {700.f, 150.f});
    layer().m_ptrBBQTarget = target;
    SkillWeapon& bbq = skillWeapon(Skill::BBQ);
    const int before = target->m_nHP;
    bbq.fire("BBQ_fire");
    ASSERT_EQ(bulletsOnLayer(Bullet::BBQ_Bullet).size(), 1u);
    EXPECT_EQ(layer().getChildByTag(SkillWeapon::BBQ_TAG), bulletsOnLayer(Bullet::BBQ_Bullet).front());
    seconds(2.1f);
    EXPECT_EQ(layer().m_ptrBBQTarget, target); // the twelfth burn is still to come
    seconds(0.2f);
    EXPECT_EQ(before - target->m_nHP, 12 * bbq.getBulletDamage());
    EXPECT_EQ(layer().m_ptrBBQTarget, nullptr);
    seconds(1.f);
    EXPECT_EQ(before - target->m_nHP, 12 * bbq.getBulletDamage());
}

TEST_F(SkillWeaponTest, WithoutABBQTargetTheBurnMakesNothing) {
    startBattle();
    skillWeapon(Skill::BBQ).fire("BBQ_fire");
    EXPECT_TRUE(bulletsOnLayer(Bullet::BBQ_Bullet).empty());
    EXPECT_EQ(soundsPlayed("flame.ogg"), 1u);
}

// The hero's laser is an 850 x 60 area ahead of the muzzle that joins the bullet list after
// 0.25 s; the beam's animation ending takes the beam and the bullet away.
TEST_F(SkillWeaponTest, TheHeroLaserBurnsAfterAQuarterSecondAndEndsWithItsBeam) {
    startBattle(20);
    skillWeapon(Skill::Laser_Cannon).fire("one_shot_gun_fire");
    const std::vector<Bullet*> lasers = bulletsOnLayer(Bullet::Laser_Bullet);
    ASSERT_EQ(lasers.size(), 1u);
    auto* laser = static_cast<LaserBullet*>(lasers.front());
    EXPECT_EQ(laser->getLaserType(), LaserBullet::Hero_Laser);
    EXPECT_EQ(laser->getContentSize(), (engine::Size{850.f, 60.f}));
    const engine::Point muzzle = laser->getBulletPosition(nullptr);
    EXPECT_EQ(laser->getPosition(), (muzzle + engine::Vec2{295.f, 75.f}));
    EXPECT_EQ(laser->m_ptrArmature->getParent(), &layer());
    EXPECT_EQ(soundsPlayed("lasergun.ogg"), 1u);
    frames(14);
    EXPECT_TRUE(layer().getBullets().empty());
    frames(1);
    ASSERT_EQ(layer().getBullets().size(), 1u);
    frames(1); // one frame of hit tests, then the layer lets the beam's entry go
    EXPECT_TRUE(layer().getBullets().empty());
    seconds(1.f);
    EXPECT_TRUE(bulletsOnLayer(Bullet::Laser_Bullet).empty());
    for (engine::Node* child : layer().getChildren())
        EXPECT_EQ(dynamic_cast<engine::Armature*>(child), nullptr);
}

// The power cannon's beam fires the way the cannon was started, whichever way the hero turned
// since, from the cannon's barrel.
TEST_F(SkillWeaponTest, ThePowerCannonsBeamFiresTheWayTheCannonWasStarted) {
    startBattle(20);
    hero().m_nPowerCannonDirection = 0; // started facing left; the hero now faces right
    skillWeapon(Skill::Power_Cannon).fire("cannon_fire");
    const std::vector<Bullet*> lasers = bulletsOnLayer(Bullet::Laser_Bullet);
    ASSERT_EQ(lasers.size(), 1u);
    auto* laser = static_cast<LaserBullet*>(lasers.front());
    EXPECT_EQ(laser->getLaserDirection(), 0);
    EXPECT_EQ(laser->m_ptrArmature->getScaleX(), -1.f);
    EXPECT_EQ(laser->getPosition(), (laser->getBulletPosition(nullptr) + engine::Vec2{-295.f, 75.f}));
    engine::Bone* barrel = hero().getArmature(Hero::ARMATURE_CANNON)->getBone("2");
    const engine::Point bone = layer().convertToNodeSpace(barrel->getWorldPosition());
    const engine::Size size = barrel->getDisplaySize();
    EXPECT_EQ(laser->getBulletPosition(nullptr),
              (engine::Point{bone.x - size.width, bone.y - size.height / 3.f}));
    EXPECT_EQ(soundsPlayed("lasercanon.ogg"), 1u);
}

// A laser made without a weapon is the laser mini-boss's: placed at the monster's eyes, on top of
// the field, mirrored when the monster faces left. The monster may die while its beam plays: the
// beam then reads no monster and still ends cleanly.
TEST_F(SkillWeaponTest, AMonsterLaserIsPlacedByItsMonsterAndOutlivesIt) {
    startBattle();
    Monster* right = addMonster(Monster::MONSTER_LASER, {900.f, 120.f}, true);
    Monster* left = addMonster(Monster::MONSTER_LASER, {1200.f, 120.f}, false);
    auto* rightBeam = static_cast<LaserBullet*>(Bullet::create(Bullet::Laser_Bullet, nullptr, right));
    auto* leftBeam = static_cast<LaserBullet*>(Bullet::create(Bullet::Laser_Bullet, nullptr, left));
    ASSERT_NE(rightBeam, nullptr);
    ASSERT_NE(leftBeam, nullptr);
    EXPECT_EQ(rightBeam->getLaserType(), LaserBullet::Monster_Laser);
    EXPECT_EQ(rightBeam->getParent(), &layer());
    EXPECT_EQ(rightBeam->getLocalZOrder(), Bullet::TOP_Z_ORDER);
    EXPECT_TRUE(layer().getBullets().empty());
    EXPECT_EQ(rightBeam->m_ptrArmature->getPosition(), (engine::Point{950.f, 200.f}));
    EXPECT_EQ(rightBeam->m_ptrArmature->getAnchorPoint(), (engine::Vec2{0.f, 0.5f}));
    EXPECT_EQ(leftBeam->m_ptrArmature->getPosition(), (engine::Point{975.f, 200.f}));
    EXPECT_EQ(leftBeam->m_ptrArmature->getAnchorPoint(), (engine::Vec2{1.f, 0.5f}));
    EXPECT_EQ(leftBeam->m_ptrArmature->getScaleX(), -1.f);

    engine::WeakRef<Bullet> beam(rightBeam);
    right->removeFromParent();
    frames(1); // the frame's pool lets go of the monster
    EXPECT_EQ(rightBeam->getMonster(), nullptr);
    EXPECT_EQ(rightBeam->getBulletPosition("LaserArmature"), engine::Point());
    EXPECT_EQ(leftBeam->getMonster(), left);
    seconds(1.f);
    EXPECT_EQ(beam.get(), nullptr);
}

// A bomb knows its thrower only while the thrower lives; dismissing it takes it off the bomb list.
TEST_F(SkillWeaponTest, ABombsThrowerReadsAsGoneOnceTheMonsterIs) {
    startBattle();
    Monster* goblin = addMonster(Monster::MONSTER_ZOMBIE, {900.f, 120.f});
    Bomb* bomb = Bomb::create("HandGunBullet.png");
    ASSERT_NE(bomb, nullptr);
    bomb->setMonster(goblin);
    EXPECT_EQ(bomb->getParent(), &layer());
    EXPECT_EQ(bomb->getLocalZOrder(), Bullet::TOP_Z_ORDER);
    ASSERT_EQ(layer().getBombs().size(), 1u);
    EXPECT_EQ(bomb->getMonster(), goblin);
    EXPECT_TRUE(bomb->m_bExplosive);
    EXPECT_EQ(bomb->getBulletType(), Bullet::NO_TYPE);
    goblin->removeFromParent();
    frames(1);
    EXPECT_EQ(bomb->getMonster(), nullptr);
    bomb->dismiss();
    EXPECT_TRUE(layer().getBombs().empty());
    EXPECT_EQ(Bomb::create("no_such_frame.png"), nullptr);
}

// Grenades and bombs have their own factories, which need a battle; the projectile factory makes
// none of them, nor an unknown kind.
TEST_F(SkillWeaponTest, ThrownProjectilesComeFromTheirOwnFactoriesInABattle) {
    standInMenu();
    for (int type : {static_cast<int>(Bullet::Grenade_Bullet), -1, 12})
        EXPECT_EQ(Bullet::create(static_cast<Bullet::BulletType>(type), hero().m_ptrWeapon, nullptr), nullptr)
            << type;
    EXPECT_EQ(Grenade::create("grenade.png"), nullptr);
    EXPECT_EQ(Bomb::create("HandGunBullet.png"), nullptr);
}

TEST_F(SkillWeaponTest, AGrenadeDealsDamageByStage) {
    struct Case {
        int stage;
        int damage;
    };
    for (const Case& c : {Case{1, 160}, Case{50, 846}, Case{100, 1546}})
        EXPECT_EQ(Grenade::getDamage(c.stage), c.damage);
    startBattle();
    Grenade* grenade = Grenade::create("grenade.png");
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->m_nDamage, 160);
    EXPECT_EQ(grenade->getBulletType(), Bullet::Grenade_Bullet);
    EXPECT_EQ(grenade->m_explodeHalfSize, (engine::Vec2{300.f, 150.f}));
    ASSERT_EQ(layer().getGrenades().size(), 1u);
    grenade->dismiss();
    EXPECT_TRUE(layer().getGrenades().empty());
}

// The atom bomb falls onto its marker 250 ahead of the hero: 0.5 s of aiming, 0.8 s of fall,
// then the blast, after which marker and bomb are gone.
TEST_F(SkillWeaponTest, TheAtomBombFallsOntoItsMarkerAndLeavesWithTheBlast) {
    startBattle();
    SkillWeapon& atom = skillWeapon(Skill::Atom_Bomb);
    atom.atomBombFire();
    engine::Node* marker = layer().getChildByTag(SkillWeapon::ATOM_AIM_TAG);
    auto* bomb = dynamic_cast<Bullet*>(layer().getChildByTag(SkillWeapon::BATTLE_ATOM_TAG));
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(marker->getLocalZOrder(), 0);
    EXPECT_EQ(bomb->getPosition(), (engine::Point{850.f - 600.f, 185.f + 600.f}));
    EXPECT_EQ(bomb->getRotation(), 45.f);
    EXPECT_EQ(bomb->m_nDamage, atom.getBulletDamage());
    seconds(0.5f);
    EXPECT_NEAR(marker->getPositionX(), 850.f, 0.01f);
    seconds(0.75f);
    EXPECT_NE(layer().getChildByTag(SkillWeapon::BATTLE_ATOM_TAG), nullptr);
    seconds(0.1f);
    EXPECT_EQ(layer().getChildByTag(SkillWeapon::BATTLE_ATOM_TAG), nullptr);
    EXPECT_EQ(layer().getChildByTag(SkillWeapon::ATOM_AIM_TAG), nullptr);
}

// The menu's preview: a weaponless bomb (no damage) on the menu, its blast, then the hero may
// start the next preview.
TEST_F(SkillWeaponTest, TheAtomPreviewBlastsOnTheMenuAndFreesTheNextPreview) {
    standInMenu();
    hero().m_bAtomPreviewShown = true;
    skillWeapon(Skill::Atom_Bomb).atomBombFirePreview();
    auto* bomb = dynamic_cast<Bullet*>(m_menu->getChildByTag(SkillWeapon::MENU_ATOM_TAG));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->m_nDamage, 0);
    EXPECT_EQ(bomb->getScale(), 0.7f);
    seconds(1.35f);
    EXPECT_EQ(m_menu->getChildByTag(SkillWeapon::MENU_ATOM_TAG), nullptr);
    engine::Node* blast = m_menu->getChildByTag(SkillWeapon::FLAME_TAG);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getLocalZOrder(), Bullet::TOP_Z_ORDER);
    EXPECT_TRUE(hero().m_bAtomPreviewShown);
    seconds(0.9f);
    EXPECT_EQ(m_menu->getChildByTag(SkillWeapon::FLAME_TAG), nullptr);
    EXPECT_FALSE(hero().m_bAtomPreviewShown);
}

TEST_F(SkillWeaponTest, EventsThatMatchNoSkillFireNothing) {
    startBattle();
    const size_t before = layer().getChildrenCount();
    struct Case {
        Skill::SkillType skill;
        const char* event;
    };
    const Case cases[] = {{Skill::Gatling_Gun, "one_shot_gun_fire"},
                          {Skill::Ice_Bullet, "machine_gun_fire"},
                          {Skill::Laser_Cannon, "cannon_fire"},
                          {Skill::Power_Cannon, "one_shot_gun_fire"},
                          {Skill::Anti_Tank, nullptr},
                          {Skill::Atom_Bomb, "BBQ_kick_monster"}};
    for (const Case& c : cases)
        skillWeapon(c.skill).fire(c.event);
    EXPECT_EQ(layer().getChildrenCount(), before);
}

} // namespace
} // namespace gravok::test
