// The hero's stored equipment: the skill groups and the gun, their texts, bad stored values and a restart.
#include "catalogue/Weapon.h"
#include "tests/src/battle/HeroFixture.h"

namespace gravok::test {
namespace {

class HeroEquipmentTest : public HeroFixture {};

// Guns are addressed by list position and skills by type. Counting the non-null slots to exactly
// one shows that nothing besides the gatling is carried, which the two hasEquipedSkill() checks
// alone could not show.
TEST_F(HeroEquipmentTest, ANewProfileCarriesTheGatlingAndTheFirstGun) {
    Hero* hero = menuHero();
    EXPECT_EQ(hero->m_ptrWeapon, gun(0));
    EXPECT_EQ(hero->m_equipedSkills[0][0], skill(Skill::Gatling_Gun));
    EXPECT_TRUE(hero->hasEquipedSkill(Skill::Gatling_Gun));
    EXPECT_FALSE(hero->hasEquipedSkill(Skill::Ice_Bullet));
    int filled = 0;
    for (const auto& group : hero->m_equipedSkills)
        for (const Skill* s : group)
            filled += s != nullptr;
    EXPECT_EQ(filled, 1);
}

TEST_F(HeroEquipmentTest, EquippingRewritesTheWholeTextAndKeepsTheOtherGroups) {
    struct Case {
        int group, slot;
        int type; // -1 takes the slot's skill off
        const char* text;
    };
    // A slot is written as its skill's number, or nothing, and a comma; a '-' closes each of the
    // three groups. Strength_Buff in group 1, slot 2 therefore reads ",,0,-" there, so number 0
    // must stay distinct from an empty slot.
    const Case cases[] = {
        {0, 1, Skill::Ice_Bullet, "3,4,,-,,,-,,,-"},
        {0, 0, -1, ",,,-,,,-,,,-"},
        {2, 0, Skill::Power_Cannon, "3,,,-,,,-11,,,-"},
        {1, 2, Skill::Strength_Buff, "3,,,-,,0,-,,,-"},
    };
    for (const Case& c : cases) {
        // Resets the text before the hero is made, so that one case's change does not carry into
        // the next.
        store(Hero::EQUIP_SKILLS_KEY, "");
        Hero* hero = menuHero();
        Skill* s = c.type < 0 ? nullptr : skill(static_cast<Skill::SkillType>(c.type));
        if (s)
            hero->equipSkill(c.group, c.slot, s);
        else
            hero->unEquipSkill(c.group, c.slot);
        EXPECT_EQ(stored(Hero::EQUIP_SKILLS_KEY), c.text);
        EXPECT_EQ(hero->m_equipedSkills[c.group][c.slot], s);
        // The gatling is number 3 and stands in the first slot, so the text's first character
        // tells whether it is still carried; the second case removes it and its text starts with a
        // comma.
        EXPECT_EQ(hero->hasEquipedSkill(Skill::Gatling_Gun), std::string(c.text).front() == '3');
    }
}

TEST_F(HeroEquipmentTest, TheStoredGunIsFoundByKindAndIndex) {
    // The text is the gun kind and a 1-based index within ten guns: "2,10" is position 2 * 10 + 10
    // - 1 = 29. In the other direction, position 14 is written as "1,5".
    const std::pair<const char*, int> cases[] = {{"2,10", 29}, {"1,1", 10}, {"0,3", 2}, {"", 0}};
    for (auto [text, position] : cases) {
        store(Hero::EQUIP_WEAPON_KEY, text);
        EXPECT_EQ(menuHero()->m_ptrWeapon, gun(position)) << text;
    }
    menuHero()->equipWeapon(gun(14));
    EXPECT_EQ(stored(Hero::EQUIP_WEAPON_KEY), "1,5");
}

// A stored value the game never writes gives the default and one log line, and stays in the
// store until the player changes the equipment.
TEST_F(HeroEquipmentTest, EquipmentOutsideTheRulesFallsBackToTheDefaultAndIsKept) {
    // In turn: kind past 2, index below 1, index above 10, negative kind, one field, three fields,
    // a leading blank, letters, an empty index.
    const char* badGuns[] = {"3,1", "0,0", "0,11", "-1,2", "1", "1,2,3", " 1,2", "a,b", "1,"};
    for (const char* text : badGuns) {
        store(Hero::EQUIP_WEAPON_KEY, text);
        // Clears the log per value, so that the count of one belongs to this value.
        m_game->clearLog();
        EXPECT_EQ(menuHero()->m_ptrWeapon, gun(0)) << text;
        EXPECT_EQ(m_game->warningsWith(Hero::EQUIP_WEAPON_KEY), 1u) << text;
        EXPECT_EQ(stored(Hero::EQUIP_WEAPON_KEY), text);
    }
    const char* badSkills[] = {"12,,,-,,,-,,,-", "3,,,-,,,-,,,-,,,-", "3,4,5,6-,,,-,,,-",
                               "3;,,-",          "3,,,-x,,-,,,-",     "99999,,,-"};
    for (const char* text : badSkills) {
        store(Hero::EQUIP_SKILLS_KEY, text);
        m_game->clearLog();
        Hero* hero = menuHero();
        EXPECT_EQ(hero->m_equipedSkills[0][0], skill(Skill::Gatling_Gun)) << text;
        // One of the bad texts, "3,4,5,6-...", names the ice bullet, so a text taken over up to
        // its error would show here.
        EXPECT_FALSE(hero->hasEquipedSkill(Skill::Ice_Bullet)) << text;
        EXPECT_EQ(m_game->warningsWith(Hero::EQUIP_SKILLS_KEY), 1u) << text;
        EXPECT_EQ(stored(Hero::EQUIP_SKILLS_KEY), text);
    }
    // The first change writes a text built on what the hero carries, the default.
    menuHero()->equipSkill(0, 1, skill(Skill::Ice_Bullet));
    EXPECT_EQ(stored(Hero::EQUIP_SKILLS_KEY), "3,4,,-,,,-,,,-");
}

TEST_F(HeroEquipmentTest, EquipmentComesBackAfterARestart) {
    Hero* hero = menuHero();
    hero->equipSkill(1, 0, skill(Skill::BBQ));
    hero->equipSkill(1, 1, skill(Skill::HP_Buff));
    hero->equipWeapon(gun(23));
    // Drops both references to the old hero before the restart; what the next hero carries has to
    // come from the store.
    adopt(nullptr);
    frames(1);
    m_game->restart();
    hero = menuHero();
    EXPECT_EQ(hero->m_ptrWeapon, gun(23));
    EXPECT_EQ(hero->m_equipedSkills[1][0], skill(Skill::BBQ));
    EXPECT_EQ(hero->m_equipedSkills[1][1], skill(Skill::HP_Buff));
    EXPECT_EQ(hero->m_equipedSkills[0][0], skill(Skill::Gatling_Gun));
}

} // namespace
} // namespace gravok::test
