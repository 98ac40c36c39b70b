// The skill tab: learning and upgrading through the preview button, the shop when coins are short, the groups' slots, levels with the gun's bonus and the preview's figures.
#include "tests/src/menu/TabsFixture.h"

#include "battle/Hero.h"
#include "battle/SkillWeapon.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/Skill.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/SkillLayer.h"

namespace gravok::test {
namespace {

class SkillTabTest : public TabsFixture {
protected:
    // Searches under the skill tab's own root only; the preview's labels are read through the
    // menu's helpers instead.
    engine::Widget* tabWidget(const std::string& name) const { return engine::findWidget(skillTab()->getTabRoot(), name); }
    // The grid is wider than the panel: the player scrolls a skill into view, then touches it.
    void selectSkill(int type) {
        // The scroll has to come before the tap, since a skill outside the panel's visible part
        // cannot be touched.
        skillTab()->move2SkillPostionInSkillTab(type);
        tap(skillTab()->getSkillButton(type));
    }
    void openGroup(int group) { tap(skillTab()->getGroupButton(group)); }
    // Returns the skill type held by the slot, or -1 when the slot is empty.
    int slotOf(int group, int slot) const { return skillTab()->getClickedSkill(group, slot); }
    std::vector<int> groupOf(int group) const { return {slotOf(group, 0), slotOf(group, 1), slotOf(group, 2)}; }
};

TEST_F(SkillTabTest, ASkillIsLearnedAndUpgradedForCoinsAndKeepsItsLevelAfterARestart) {
    struct Case {
        int type;
        int level;
        MainMenu::ButtonLabel caption;
    };
    // The ice bullet is not learned yet (its caption says buy); the gatling gun is.
    for (const Case& c : {Case{Skill::Ice_Bullet, 0, MainMenu::BUY}, Case{Skill::Gatling_Gun, 1, MainMenu::UPGRADE}}) {
        SCOPED_TRACE(c.type);
        openMenuWith(10, 100000, 0);
        openTab(MainMenu::TAB_SKILL);
        selectSkill(c.type);
        ASSERT_EQ(skill(c.type)->getLevel(), c.level);
        EXPECT_EQ(menu()->getPreViewButtonLabel(), c.caption);
        // Kept before the press: the same getter gives the next level's price afterwards, and both
        // the coins left and the new label depend on telling the two apart.
        const int price = skill(c.type)->getPrice();
        EXPECT_EQ(digitsOf(menu()->getSkillCostLabel()), std::to_string(price));
        pressPreviewButton();
        EXPECT_EQ(skill(c.type)->getLevel(), c.level + 1);
        EXPECT_EQ(Player::getInstance()->Coin(), 100000 - price);
        EXPECT_EQ(menu()->getPreViewButtonLabel(), MainMenu::UPGRADE);
        EXPECT_EQ(digitsOf(menu()->getSkillCostLabel()), std::to_string(skill(c.type)->getPrice()));
        // Both skills end up learned, so both icons must be white, including the ice bullet's,
        // which started at level 0.
        EXPECT_EQ(tabWidget(c.type == Skill::Ice_Bullet ? "ImageBD" : "ImageGL")->getColor(), TabLayer::WHITE);
        EXPECT_EQ(textOf("Label_SkillDamage"),
                  MainMenu::getString("label_skill_current") + std::to_string(skill(c.type)->getCurrentEffect()));

        restartIntoMenu();
        EXPECT_EQ(skill(c.type)->getLevel(), c.level + 1);
        EXPECT_EQ(Player::getInstance()->Coin(), 100000 - price);
    }
}

TEST_F(SkillTabTest, TooFewCoinsUpgradeNothingAndOpenTheShopOnTheCoinPackThatCovers) {
    openMenuWith(10, 100, 0);
    openTab(MainMenu::TAB_SKILL);
    selectSkill(Skill::Gatling_Gun);
    pressPreviewButton();
    // The press must leave the level and the 100 coins alone: it leads to the shop and a request
    // to pay, and nothing is spent or granted yet.
    EXPECT_EQ(skill(Skill::Gatling_Gun)->getLevel(), 1);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_SHOP);
    EXPECT_TRUE(askedToPay(0));
    EXPECT_EQ(Player::getInstance()->Coin(), 100);
}

TEST_F(SkillTabTest, TheDamageFiguresAreTheSkillWeaponsOwn) {
    openMenuWith(40, 0, 0, [](engine::KeyValueStore& store) { store.setIntegerForKey("Black_Hole", 5); });
    openTab(MainMenu::TAB_SKILL);
    selectSkill(Skill::Black_Hole);
    SkillWeapon* weapon = dynamic_cast<AttackSkill*>(skill(Skill::Black_Hole))->getSkillWeapon();
    ASSERT_NE(weapon, nullptr);
    const int now = weapon->getBulletDamage();
    // The offset makes the weapon work out its damage one level higher without upgrading the
    // skill. It goes back to 0 straight after the reading, because this is the skill's own weapon
    // and a leftover offset would shift its later figures.
    weapon->m_nLevelOffset = 1;
    const int next = weapon->getBulletDamage();
    weapon->m_nLevelOffset = 0;
    // Rules out a weapon and a label that agree only because both read zero.
    EXPECT_GT(now, 0);
    EXPECT_EQ(textOf("Label_SkillDamage"), MainMenu::getString("label_skill_current") + std::to_string(now));
    EXPECT_EQ(textOf("Label_SkillNextDamage"), MainMenu::getString("label_skill_next") + std::to_string(next));
    EXPECT_EQ(textOf("Label_SkillManaCost"),
              MainMenu::getString("label_skill_manacost") + std::to_string(skill(Skill::Black_Hole)->getCost()));
}

TEST_F(SkillTabTest, CoolDownsReadInSecondsAndTheBuffsAlwaysReadHalfASecond) {
    openMenuWith(40, 0, 0);
    openTab(MainMenu::TAB_SKILL);
    const std::string caption = MainMenu::getString("label_skill_cd");
    for (int type : {Skill::Strength_Buff, Skill::HP_Buff, Skill::MP_Buff}) {
        selectSkill(type);
        EXPECT_EQ(textOf("Label_SkillCD"), caption + "0.5s") << type;
    }
    // An attack skill for contrast: its cooldown is its own, and whole seconds are written without
    // a decimal.
    selectSkill(Skill::Black_Hole);
    EXPECT_EQ(textOf("Label_SkillCD"), caption + "12s");
}

TEST_F(SkillTabTest, AFiveDigitNextEffectMovesItsLineEightToTheRight) {
    // A life buff of level 80 adds five digits' worth; the gatling gun at level 1 far fewer.
    openMenuWith(300, 0, 0, [](engine::KeyValueStore& store) {
        store.setIntegerForKey("HP", 900);
        store.setIntegerForKey("HP_Buff", 80);
    });
    openTab(MainMenu::TAB_SKILL);
    // Taken before any skill is selected, as the resting place that both moves are measured from.
    const engine::Vec2 home = menu()->getSkillNextDamagePosition();
    selectSkill(Skill::HP_Buff);
    // Guards the premise: 10000 is the smallest five-digit effect, so below it the line would have
    // no reason to move.
    ASSERT_GE(skill(Skill::HP_Buff)->getNextEffect(), 10000);
    EXPECT_FLOAT_EQ(widget("Label_SkillNextDamage")->getPositionX(), home.x + 8.f);
    // Going back to a short figure must return the line to its resting place, so the shift is not
    // added up from one selection to the next.
    selectSkill(Skill::Gatling_Gun);
    ASSERT_LT(skill(Skill::Gatling_Gun)->getNextEffect(), 10000);
    EXPECT_FLOAT_EQ(widget("Label_SkillNextDamage")->getPositionX(), home.x);
}

TEST_F(SkillTabTest, FillingTheLastSlotKeepsTheHighlightThereAndTheNextSkillReplacesIt) {
    // The three skills are planted as learned, because selecting an unlearned one only previews it
    // and would fill no slot.
    openMenuWith(20, 0, 0, [](engine::KeyValueStore& store) {
        for (const char* name : {"Ice_Bullet", "Flame_Gun", "BBQ"}) store.setIntegerForKey(name, 1);
    });
    openTab(MainMenu::TAB_SKILL);
    openGroup(1);
    EXPECT_EQ(skillTab()->getShownSkillGroup(), 1);
    // The pair is group, then slot; opening a group puts the highlight on its first slot when that
    // is empty.
    EXPECT_EQ(skillTab()->getHighlightedSlot(), std::make_pair(1, 0));
    // Each selection fills the highlighted slot and moves the highlight on: slot 0, then 1, then
    // 2. After the third there is no further slot, so it stays on 2, and the strength buff
    // selected next lands there in place of the BBQ.
    for (int type : {Skill::Ice_Bullet, Skill::Flame_Gun, Skill::BBQ}) selectSkill(type);
    EXPECT_EQ(groupOf(1), (std::vector<int>{Skill::Ice_Bullet, Skill::Flame_Gun, Skill::BBQ}));
    EXPECT_EQ(skillTab()->getHighlightedSlot(), std::make_pair(1, 2));
    selectSkill(Skill::Strength_Buff);
    EXPECT_EQ(groupOf(1), (std::vector<int>{Skill::Ice_Bullet, Skill::Flame_Gun, Skill::Strength_Buff}));
    EXPECT_FALSE(tabWidget("select8")->isVisible()) << "the BBQ left its slot";
    EXPECT_TRUE(tabWidget("select1")->isVisible());
    // Three sounds for filling the slots and one for the replacement.
    EXPECT_EQ(soundsPlayed("skill_selected.ogg"), 4u);
    EXPECT_FALSE(tabWidget("skillplus2")->isVisible());

    // An equipped skill opens its own slot; an unlearned one is only previewed.
    selectSkill(Skill::Gatling_Gun);
    // The gatling gun already sits in group 0, so selecting it moves the highlight out of group 1
    // instead of equipping it a second time.
    EXPECT_EQ(skillTab()->getHighlightedSlot(), std::make_pair(0, 0));
    // The highlight now stands on the gatling gun's slot, so if the unlearned bomb were equipped
    // it would push the gun out; the next check shows the gun still there.
    selectSkill(Skill::Atom_Bomb);
    EXPECT_EQ(slotOf(0, 0), Skill::Gatling_Gun);

    restartIntoMenu();
    Hero* hero = Player::getInstance()->m_ptrHero;
    // Checked first because the line after next follows this pointer; the slot also proves that
    // the replacement, not the BBQ, was saved.
    ASSERT_NE(hero->m_equipedSkills[1][2], nullptr);
    EXPECT_EQ(hero->m_equipedSkills[1][0]->getSkillType(), Skill::Ice_Bullet);
    EXPECT_EQ(hero->m_equipedSkills[1][2]->getSkillType(), Skill::Strength_Buff);
}

TEST_F(SkillTabTest, EmptyingTheFirstSlotShowsTheNextSkillOnTheGroupAndLeavingCloseTheGap) {
    openMenuWith(20, 0, 0, [](engine::KeyValueStore& store) {
        for (const char* name : {"Ice_Bullet", "Flame_Gun"}) store.setIntegerForKey(name, 1);
        // A dash closes each group and a blank between commas is an empty slot, so group 0 starts
        // with 3, 4 and 6 and the other groups start empty.
        store.setStringForKey(Hero::EQUIP_SKILLS_KEY, "3,4,6,-,,,-,,,-");
    });
    openTab(MainMenu::TAB_SKILL);
    openGroup(0);
    // Tapping a filled slot empties it. The other two skills keep their places while the tab is
    // open, so the gap stays at the front until the tab is left.
    tap(skillTab()->getSlotButton(0, 0));
    EXPECT_EQ(groupOf(0), (std::vector<int>{-1, Skill::Ice_Bullet, Skill::Flame_Gun}));
    // Not zero while group 0 has a gap to close; leaving the tab closes it and brings the mask
    // back to 0.
    EXPECT_EQ(skillTab()->getRearrangeMask(), 1);
    engine::ImageView* picture = skillTab()->getGroupPicture(0);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getSprite(), nullptr);
    EXPECT_FALSE(tabWidget("select4")->isVisible());

    // Leaving the tab triggers the rearranging: {-1, ice bullet, flame gun} becomes {ice bullet,
    // flame gun, -1}, and the icons move along, so the last slot has none.
    openTab(MainMenu::TAB_HERO);
    EXPECT_EQ(groupOf(0), (std::vector<int>{Skill::Ice_Bullet, Skill::Flame_Gun, -1}));
    EXPECT_EQ(skillTab()->getRearrangeMask(), 0);
    EXPECT_EQ(skillTab()->getShownSkillGroup(), -1);
    EXPECT_NE(skillTab()->getSlotIcon(0, 0), nullptr);
    EXPECT_EQ(skillTab()->getSlotIcon(0, 2), nullptr);

    restartIntoMenu();
    // The saved text carries the closed gap as well: 3 is gone, 4 and 6 have moved forward, and
    // the blank is now last.
    EXPECT_EQ(store().getStringForKey(Hero::EQUIP_SKILLS_KEY, ""), "4,6,,-,,,-,,,-");
}

TEST_F(SkillTabTest, LevelsAddTheEquippedGunsBonusInGreenWhileTheIconStaysGreyUntilLearned) {
    // The third shot gun adds two flame levels and one BBQ level.
    openMenuWith(20, 0, 0, [](engine::KeyValueStore& store) {
        store.setBoolForKey("7ShotGun_3", true);
        store.setStringForKey(Hero::EQUIP_WEAPON_KEY, "1,3");
        store.setIntegerForKey("BBQ", 4);
    });
    struct Case {
        const char* level;
        const char* icon;
        const char* shown;
        std::string digits;
        engine::Color3B digitColor;
        engine::Color3B iconColor;
    };
    // The digits are the skill's own level plus the gun's bonus: flame 0 + 2 = 2, BBQ 4 + 1 = 5,
    // strength 1 + 0 = 1. A bonus turns them green, but the icon goes by the own level alone, so
    // the flame gun's stays dimmed at 0.
    const Case cases[] = {
        {"Label_PHLev", "ImagePH", "LevelView77", "2", TabLayer::GREEN, TabLayer::DIMMED},
        {"Label_BBQLev", "ImageBBQ", "LevelView88", "5", TabLayer::GREEN, TabLayer::WHITE},
        {"Label_StrengthLev", "ImageLL", "LevelView11", "1", TabLayer::WHITE, TabLayer::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Widget* level = tabWidget(c.level);
        EXPECT_TRUE(level->isVisible());
        EXPECT_EQ(digitsOf(level), c.digits);
        EXPECT_EQ(level->getColor(), c.digitColor);
        EXPECT_EQ(tabWidget(c.icon)->getColor(), c.iconColor);
        EXPECT_TRUE(tabWidget(c.shown)->isVisible());
    }
    EXPECT_FALSE(tabWidget("Label_JGLev")->isVisible()) << "an unlearned skill without a bonus shows no level";
    // Locked is a third look, darker than the dimmed icon of a skill that is merely unlearned, and
    // it comes with a lock.
    EXPECT_EQ(tabWidget("ImageHD")->getColor(), TabLayer::DARK) << "the black hole is locked at stage 20";
    EXPECT_TRUE(tabWidget("lock9")->isVisible());
}

TEST_F(SkillTabTest, TheLaserCannonUsesItsOwnTwoDigitBackground) {
    openMenuWith(200, 0, 0, [](engine::KeyValueStore& store) {
        store.setIntegerForKey("Laser_Cannon", 12);
        store.setIntegerForKey("Strength_Buff", 3);
    });
    // LevelView11 already serves the strength buff, so the cannon's two-digit background is
    // LevelView111. Level 12 must show that one and leave LevelView1111 hidden, while level 3 of
    // the buff keeps its one-digit background.
    EXPECT_TRUE(tabWidget("LevelView111")->isVisible());
    EXPECT_FALSE(tabWidget("LevelView1111")->isVisible());
    EXPECT_TRUE(tabWidget("LevelView11")->isVisible()) << "the strength buff's one-digit background";
    EXPECT_FALSE(tabWidget("LevelView1")->isVisible());
}

TEST_F(SkillTabTest, TheStageTwoTutorialStartsWithTheFirstSlotEmpty) {
    struct Case {
        int stage;
        int step;
        int firstSlot;
    };
    // The slot is empty only when stage and step both fit: step 19 at stage 2 empties it, step 20
    // is already past that point, and at stage 3 even the lower step 5 leaves the gatling gun in
    // place.
    for (const Case& c : {Case{2, 19, -1}, Case{2, 20, Skill::Gatling_Gun}, Case{3, 5, Skill::Gatling_Gun}}) {
        // Puts both numbers into one trace value: stage 2 with step 19 reads 219, stage 3 with
        // step 5 reads 305.
        SCOPED_TRACE(c.stage * 100 + c.step);
        openMenuWith(c.stage, 0, 0, [&c](engine::KeyValueStore& store) {
            store.setIntegerForKey(Player::TUTORIAL_STEP, c.step);
        });
        EXPECT_EQ(slotOf(0, 0), c.firstSlot);
        // The plus sign invites the player to fill a slot, so it must show exactly when the slot
        // is empty.
        EXPECT_EQ(tabWidget("skillplus1")->isVisible(), c.firstSlot == -1);
    }
}

} // namespace
} // namespace gravok::test
