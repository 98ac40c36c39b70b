/*
 * Checks the skill catalogue from level data to visible effect: ownership, unlock stages, prices,
 * buff strength, the bones shown on the hero and what survives a restart. The cases reach the
 * player's skills through the fixture, which fills the catalogue from a key-value store, and many
 * overwrite a skill's level directly so that one formula can be tried at chosen points. Changes to
 * the store take effect at the next reload, so a case writes keys first, reloads, and only then
 * sets levels. Buff icons and the menu circle live in static members of BuffSkill, outside the
 * player, so the cases that touch them put them back.
 */
#include <climits>
#include <memory>
#include <set>
#include <string>

#include "CatalogueFixture.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/BuffSkill.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "battle/Hero.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"

namespace gravok::test {
namespace {

class SkillTest : public CatalogueFixture {
protected:
    // The enum value is used as the list position, so the order of m_vSkills has to match the
    // order of SkillType. There is no bounds check: pass only values from 0 up to TYPE_COUNT - 1.
    Skill& skill(Skill::SkillType type) { return *player().m_vSkills[static_cast<size_t>(type)]; }
    // Writes the level field itself instead of calling upgrade(), so no limit is applied and
    // extreme values such as INT_MAX can be tried. The level stays on the skill for the following
    // lines of the test.
    Skill& at(Skill::SkillType type, int level) {
        skill(type).m_nLevel = level;
        return skill(type);
    }
};

TEST_F(SkillTest, ANewPlayerOwnsTheStrengthBuffAndTheGatlingGunOnly) {
    load();
    ASSERT_EQ(player().m_vSkills.size(), static_cast<size_t>(Skill::TYPE_COUNT));
    for (int type = 0; type < Skill::TYPE_COUNT; ++type) {
        const Skill& s = skill(static_cast<Skill::SkillType>(type));
        EXPECT_EQ(s.getSkillType(), type);
        // The other skills are in the list too, at level 0: not owning a skill is a level, not a
        // missing entry.
        const bool owned = type == Skill::Strength_Buff || type == Skill::Gatling_Gun;
        EXPECT_EQ(s.getLevel(), owned ? 1 : 0) << s.getName();
        // Buffs, attack skills and the grenade (the only one without a level of its own).
        EXPECT_EQ(dynamic_cast<const BuffSkill*>(&s) != nullptr, type <= Skill::MP_Buff) << type;
        // Together with the line above this fixes the enum's layout: buffs first, up to MP_Buff,
        // then attack skills. Code that tells the two apart by comparing with MP_Buff relies on
        // it.
        EXPECT_EQ(dynamic_cast<const AttackSkill*>(&s) != nullptr, type > Skill::MP_Buff) << type;
    }
    // Values outside the enum must give null rather than some default skill.
    EXPECT_EQ(Skill::CreateSkill(static_cast<Skill::SkillType>(13)), nullptr);
    EXPECT_EQ(Skill::CreateSkill(static_cast<Skill::SkillType>(-1)), nullptr);
    EXPECT_STREQ(skill(Skill::Power_Cannon).getName(), "Power_Cannon");
}

TEST_F(SkillTest, UnlockStagesAndPricesOfTheNextLevel) {
    load();
    struct Case {
        Skill::SkillType type;
        int level, unlockStage, price;
    };
    // Above level 0 the stage is the base plus a step per level, minus 50: Strength_Buff at 9
    // gives 1 + 3 x 9 - 50 = -22, while Atom_Bomb at 0 gives its plain base, 26. A negative result
    // is legal. The buff rows fit 300 + 200 per level up to level 10 and 300 per level after it:
    // 2100 at 9, 2300 at 10, 2600 at 11. HP_Buff at 89 would come to 26000 and is held at 20000.
    const Case cases[] = {
        {Skill::Gatling_Gun, 1, -42, 800},
        {Skill::Atom_Bomb, 0, 26, 6000},
        {Skill::Atom_Bomb, 1, -14, 6600},
        {Skill::Strength_Buff, 9, 1 + 27 - 50, 2100},
        {Skill::Strength_Buff, 10, 1 + 30 - 50, 2300},
        {Skill::Strength_Buff, 11, 1 + 33 - 50, 2600},
        {Skill::MP_Buff, 39, 3 + 117 - 50, 300 + 2000 + 300 * 29},
        {Skill::HP_Buff, 89, 4 + 267 - 50, 20000},
        {Skill::Power_Cannon, 9, 36 + 108 - 50, 19000},
        {Skill::Power_Cannon, 10, 36 + 120 - 50, 20000},
        {Skill::Power_Cannon, 19, 36 + 228 - 50, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(skill(c.type).getName()) + " at " + std::to_string(c.level));
        const Skill& s = at(c.type, c.level);
        EXPECT_EQ(s.getUnlockGameStage(), c.unlockStage);
        EXPECT_EQ(s.getPrice(), c.price);
    }
    // The table left Atom_Bomb at level 1, where the unlock stage is -14, so this shows that the
    // base does not move with the level.
    EXPECT_EQ(skill(Skill::Atom_Bomb).getBaseUnlockGameStage(), 26);
}

TEST_F(SkillTest, AGrenadeCostsOneCrystalMoreEveryFiftyStages) {
    // The rows fit 1 + stage / 50 in whole numbers, so the price rises on the fiftieth stage
    // itself: 49 gives 1, 50 gives 2.
    const struct {
        int stage, crystals;
    } cases[] = {{1, 1}, {49, 1}, {50, 2}, {99, 2}, {100, 3}};
    for (const auto& c : cases) {
        atStage(c.stage);
        EXPECT_EQ(skill(Skill::Throw_Grenade).getPrice(), c.crystals) << c.stage;
    }
    // Still at stage 100 from the last row, where the price is 3: price and cost are separate
    // numbers.
    EXPECT_EQ(skill(Skill::Throw_Grenade).getCost(), 2);
    EXPECT_EQ(skill(Skill::Throw_Grenade).getHeroState(), 14);
}

TEST_F(SkillTest, BuffEffectsTakeTheLargerOfTheFlatAndThePercentagePart) {
    struct Case {
        const char* propertyKey;
        int propertyLevel;  // strength 20 at level 0, 200 at 40; life 100 + 20 per level
        Skill::SkillType buff;
        int buffLevel, effect;
    };
    // The percentage is 9 plus the buff level, so level 10 gives 19 %. For HP 45 the life is 100 +
    // 20 x 45 = 1000, and the product of 1000 and 49 % lands just under 490 in float and is cut to
    // 489; computing in double or rounding would change the result. Level 0 gives 0 and not the
    // flat part.
    const Case cases[] = {
        {"Strength", 0, Skill::Strength_Buff, 1, 12},   // 20 x 10 % = 2 < 8 + 4
        {"Strength", 40, Skill::Strength_Buff, 10, 48}, // 200 x 19 % = 38 < 8 + 40
        {"HP", 45, Skill::HP_Buff, 40, 489},            // 1000 x 49 % in single precision
        {"HP", 45, Skill::HP_Buff, 0, 0},
        {"MP", 0, Skill::MP_Buff, 1, 10},               // 100 x 10 % = 10 = 7 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.propertyKey) + " " + std::to_string(c.buffLevel));
        store().setIntegerForKey(c.propertyKey, c.propertyLevel);
        // The property level is only read from the store on a reload, and a reload reads the skill
        // levels back as well, so the buff level has to be set after it.
        reload();
        auto& buff = static_cast<BuffSkill&>(at(c.buff, c.buffLevel));
        EXPECT_EQ(buff.getCurrentEffect(), c.effect);
        EXPECT_EQ(buff.getNextEffect(), buff.getEffect(c.buffLevel + 1));
    }
}

TEST_F(SkillTest, BuffIconsTakeTheFirstFreeSlotAndAFourthSharesTheFirst) {
    // Bit n of the counter stands for slot n, and the lowest clear bit wins: 0b101 has slots 0 and
    // 2 taken and gives 1. With all three taken the answer falls back to 0, so two icons then
    // overlap.
    const struct {
        int occupied, slot;
    } cases[] = {{0b000, 0}, {0b001, 1}, {0b011, 2}, {0b101, 1}, {0b110, 0}, {0b111, 0}};
    for (const auto& c : cases) {
        BuffSkill::s_BuffIconCounter = c.occupied;
        EXPECT_EQ(BuffSkill::getIconPositionOffset(), c.slot) << c.occupied;
    }
    // The counter is static and not part of the player, so it is emptied here to leave no slots
    // marked as taken.
    BuffSkill::s_BuffIconCounter = 0;
}

TEST_F(SkillTest, TheMenuPreviewShowsOneSharedCircleInTheBuffsColourForTwoMinutes) {
    load();
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("Hero/Buff/BuffEffect.plist"));
    engine::Scene* scene = engine::Scene::create();
    harness().director().runWithScene(scene);
    Hero* hero = Hero::create();
    scene->addChild(hero);
    // The preview hangs its circle on whatever hero the player points to, so this has to be set
    // before useSkillInMainMenu().
    player().m_ptrHero = hero;
    harness().stepFrames(1);

    auto& strength = static_cast<BuffSkill&>(skill(Skill::Strength_Buff));
    auto& life = static_cast<BuffSkill&>(skill(Skill::HP_Buff));
    strength.useSkillInMainMenu();
    engine::Sprite* circle = BuffSkill::s_ptrBuffCircle;
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getParent(), hero);
    EXPECT_EQ(circle->getColor(), engine::Color3B::ORANGE);
    EXPECT_EQ(circle->getAnchorPoint(), engine::Vec2(0.75f, 0.15f));
    EXPECT_EQ(circle->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    harness().stepSeconds(60.f);
    // Another buff's preview recolours the same circle and does not extend its time.
    life.useSkillInMainMenu();
    EXPECT_EQ(BuffSkill::s_ptrBuffCircle, circle);
    EXPECT_EQ(circle->getColor(), engine::Color3B::RED);
    const size_t withCircle = hero->getChildrenCount();
    EXPECT_EQ(circle->getNumberOfRunningActions(), 1u);  // the glow still loops
    // 120.5 seconds after the first preview but only 60.5 after the second. Had the second
    // restarted the two minutes, the circle would still be here.
    harness().stepSeconds(60.5f);
    // From here on the local circle pointer must not be used, as the hero held the node as a child
    // and has dropped it. The static pointer has to be cleared at the same moment, or the next
    // preview would reuse a dead node.
    EXPECT_EQ(BuffSkill::s_ptrBuffCircle, nullptr);
    EXPECT_FALSE(BuffSkill::s_bHasBuffCircleInMainMenu);
    EXPECT_EQ(hero->getChildrenCount(), withCircle - 1);

    // A circle whose hero went (the battle took it) is forgotten, not reused.
    strength.useSkillInMainMenu();
    // The first hero stays in the scene with its circle; only the player's pointer moves. The
    // preview therefore has to compare the circle's parent with the current hero, not just test
    // the static pointer for null.
    Hero* menuHero = Hero::create();
    scene->addChild(menuHero);
    player().m_ptrHero = menuHero;
    static_cast<BuffSkill&>(skill(Skill::MP_Buff)).useSkillInMainMenu();
    ASSERT_NE(BuffSkill::s_ptrBuffCircle, nullptr);
    EXPECT_EQ(BuffSkill::s_ptrBuffCircle->getParent(), menuHero);
    EXPECT_EQ(BuffSkill::s_ptrBuffCircle->getColor(), engine::Color3B::BLUE);
    BuffSkill::resetBuff();
    player().m_ptrHero = nullptr;
}

TEST_F(SkillTest, TopGunSkillsShowOnlyTheirOwnBonesAndTheDustIsHidden) {
    load();
    auto data = std::make_shared<engine::ArmatureData>();
    data->name = "shuaiqiang";
    // The bones are collected from the skills' own table, so a new entry there is covered without
    // editing this list. "body" stands for a bone that no skill may hide, and it is expected in
    // each set below.
    std::set<std::string> names = {AttackSkill::TOP_GUN_DUST_BONE, "body"};
    for (const auto& entry : AttackSkill::topGunBoneTable()) names.insert(entry.bones.begin(), entry.bones.end());
    for (const std::string& name : names) {
        engine::BoneData bone;
        bone.name = name;
        bone.displays.push_back({});
        data->bones.push_back(bone);
    }
    // This hero is in no scene, so the RefPtr is what keeps it alive during the test.
    engine::RefPtr<Hero> hero(Hero::create());
    hero->setArmature(AttackSkill::TOP_GUN_STATE, engine::Armature::createWithData(data));
    player().m_ptrHero = hero.get();
    engine::Armature* topGun = hero->getArmature(AttackSkill::TOP_GUN_STATE);
    auto shown = [&] {
        std::set<std::string> visible;
        for (const auto& bone : topGun->getBones())
            if (bone->isDisplayVisible()) visible.insert(bone->getName());
        return visible;
    };
    struct Case {
        Skill::SkillType type;
        std::set<std::string> visible;
    };
    const Case cases[] = {
        {Skill::Flame_Gun, {"body", "penhuoqiang1", "penhuoqiang2", "hero2", "hero3", "penhuo"}},
        {Skill::Anti_Tank, {"body", "ftk", "AntiTank", "AntiTank2", "hero"}},
        {Skill::Gatling_Gun, {"body", "zidan1", "zidan2", "zidan3", "zidan4", "zidan5", "zidan6", "genlin", "genlin2",
                              "hero2", "hero3", "texiao3"}},
        {Skill::Laser_Cannon, {"body", "ftk", "gun", "gun2", "hero"}},
    };
    // The skills run one after another on the same armature, so each has to switch bones back on
    // as well as off: hero2 is shown for Flame_Gun, hidden for Anti_Tank and shown again for
    // Gatling_Gun.
    for (const Case& c : cases) {
        skill(c.type).useSkill();
        EXPECT_EQ(shown(), c.visible) << skill(c.type).getName();
    }
    // The skills that fire from their own poses leave the top gun as it is.
    const auto before = shown();
    skill(Skill::Atom_Bomb).useSkill();
    skill(Skill::Throw_Grenade).useSkill();
    EXPECT_EQ(shown(), before);
    // Cleared before the RefPtr goes out of scope, so the player is not left pointing to a
    // released hero.
    player().m_ptrHero = nullptr;
}

TEST_F(SkillTest, AGunLendsItsBonusLevelsOnlyToTheSkillsItNames) {
    load();
    // Positions 0 and 9 are the first and the tenth hand gun. Both name Atom_Bomb, but only the
    // tenth adds levels to it; a buff gets 0 even from the tenth, and a null gun counts as no
    // bonus.
    auto* handGun1 = dynamic_cast<WeaponInterface*>(player().m_vWeapons[0]);
    auto* handGun10 = dynamic_cast<WeaponInterface*>(player().m_vWeapons[9]);
    ASSERT_NE(handGun1, nullptr);
    ASSERT_NE(handGun10, nullptr);
    EXPECT_EQ(skill(Skill::Strength_Buff).applyWeaponAdditionalSkill(handGun10), 0);
    EXPECT_EQ(skill(Skill::Atom_Bomb).applyWeaponAdditionalSkill(handGun1), 0);
    EXPECT_EQ(skill(Skill::Atom_Bomb).applyWeaponAdditionalSkill(handGun10), 3);
    EXPECT_EQ(skill(Skill::Atom_Bomb).applyWeaponAdditionalSkill(nullptr), 0);
}

TEST_F(SkillTest, ACloneIsTheSameTypeAtTheSameLevel) {
    load();
    for (Skill::SkillType type : {Skill::HP_Buff, Skill::Laser_Cannon, Skill::Throw_Grenade}) {
        Skill* copy = at(type, 7).clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &skill(type));
        EXPECT_EQ(copy->getSkillType(), type);
        EXPECT_EQ(copy->getLevel(), 7);
        // typeid on a dereferenced polymorphic object gives its run-time class, so a clone made as
        // a base class would fail even with the right type number and level.
        EXPECT_EQ(typeid(*copy), typeid(skill(type)));
    }
}

TEST_F(SkillTest, ARestartRestoresEveryLevelAndStoredLevelsOutOfRangeAreHeld) {
    load();
    // Upgrades vary with the type, from 1 to 4, so levels stored under a neighbour's key would
    // show up. Gatling_Gun starts at 1 and gets 4, hence the 5 in the store below. The loop ends
    // at LEVELLED_COUNT, as the grenade has no level of its own.
    for (int type = 0; type < Skill::LEVELLED_COUNT; ++type)
        for (int i = 0; i < type % 4 + 1; ++i) skill(static_cast<Skill::SkillType>(type)).upgrade();
    int levels[Skill::TYPE_COUNT];
    for (int type = 0; type < Skill::TYPE_COUNT; ++type) levels[type] = skill(static_cast<Skill::SkillType>(type)).getLevel();
    restartProcess();
    for (int type = 0; type < Skill::TYPE_COUNT; ++type)
        EXPECT_EQ(skill(static_cast<Skill::SkillType>(type)).getLevel(), levels[type]) << type;
    EXPECT_EQ(store().getIntegerForKey("Gatling_Gun", 0), 5);

    store().setIntegerForKey("BBQ", 2000000000);
    store().setIntegerForKey("Flame_Gun", -5);
    store().setIntegerForKey("Gatling_Gun", -5);
    // Emptied right before the reload, so the warnings counted below come from this one load.
    clearLog();
    reload();
    // Too high is held at 40, too low at the level a new player starts with: 0 for Flame_Gun but 1
    // for Gatling_Gun.
    EXPECT_EQ(skill(Skill::BBQ).getLevel(), 40);
    EXPECT_EQ(skill(Skill::Flame_Gun).getLevel(), 0);
    EXPECT_EQ(skill(Skill::Gatling_Gun).getLevel(), 1);
    EXPECT_EQ(warningsWith("BBQ"), 1u);
    EXPECT_EQ(warningsWith("Flame_Gun"), 1u);
    // The stored values themselves are left alone.
    EXPECT_EQ(store().getIntegerForKey("BBQ", 0), 2000000000);

    // Formulas fed extreme levels directly stay defined (UBSan watches).
    EXPECT_EQ(at(Skill::Power_Cannon, INT_MAX).getPrice(), Skill::PRICE_CAP);
    // The level is still INT_MAX from the line above. The stage grows by 12 per level, so the sum
    // leaves the int range and has to stop at INT_MAX instead of wrapping.
    EXPECT_EQ(skill(Skill::Power_Cannon).getUnlockGameStage(), INT_MAX);
    EXPECT_EQ(static_cast<BuffSkill&>(at(Skill::HP_Buff, INT_MAX)).getCurrentEffect(), INT_MAX);
    EXPECT_EQ(static_cast<BuffSkill&>(at(Skill::HP_Buff, INT_MIN)).getCurrentEffect(), INT_MIN);
}

} // namespace
} // namespace gravok::test
