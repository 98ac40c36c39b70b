// The button panel: which buttons exist and where, cool-downs after each kind of press, the grenade badge,
// the shoot button's rules.
#include "battle/ControlButtonPanel.h"

#include "ControlsFixture.h"
#include "battle/TouchableSprite.h"
#include "catalogue/Weapon.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/RadialProgress.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"

#include <cmath>
#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// Equipment, mana, grenades and crystals come from the player and the hero, so the tests set them
// before they build a panel and then drive it through touches and stepped frames. The grenade
// button comes after the skill groups' places, so its index depends on what is equipped: 1 with
// group 0 alone, 2 with groups 0 and 1, 3 once group 2 is filled.
class ControlButtonPanelTest : public ControlsFixture {
protected:
    // The panel stays in the scene until it is removed, so a test that builds one per case has to
    // call removeFromParent() before the next case.
    ControlButtonPanel* makePanel() {
        ControlButtonPanel* panel = ControlButtonPanel::create();
        panel->setPosition(1000.f, 10.f);
        m_scene->addChild(panel);
        return panel;
    }
    // The battle's opening cool-down, run to its end.
    ControlButtonPanel* readyPanel() {
        ControlButtonPanel* panel = makePanel();
        frames(1);
        // The -1 addresses all the buttons at once instead of a single index.
        panel->startCD(-1);
        // The extra 0.05 s is three frames at 60 a second, so the cool-down is over in spite of
        // rounding in the steps.
        harness().stepSeconds(ControlButtonPanel::BATTLE_START_CD + 0.05f);
        return panel;
    }
    // Compares times in seconds; the tolerance is a little more than one frame (1/60 s, about
    // 0.017).
    static bool near(float a, float b) { return std::fabs(a - b) < 0.02f; }
};

// The count follows the highest group in use, not the number of groups in use: that group's index
// plus one for the places, plus one for the grenade. Group 1 alone gives 1 + 1 + 1 = 3 with an
// empty place 0, and groups 0 and 2 give 4 with a gap at 1. Callers of getSkillButton() must
// therefore expect null for any skill place.
TEST_F(ControlButtonPanelTest, AGroupWithoutAFirstSkillHasNoButtonButKeepsItsPlace) {
    struct Case {
        const char* what;
        bool group0, group1, group2;
        int count;
    };
    const Case cases[] = {
        {"nothing equipped", false, false, false, 1},
        {"group 0 only", true, false, false, 2},
        {"group 1 only", false, true, false, 3},
        {"groups 0 and 2", true, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The groups outlive a case, so they are emptied before the next combination is equipped.
        clearGroups();
        if (c.group0) equip(0, {Skill::Gatling_Gun});
        if (c.group1) equip(1, {Skill::Ice_Bullet});
        if (c.group2) equip(2, {Skill::Atom_Bomb});
        ControlButtonPanel* panel = makePanel();
        ASSERT_EQ(panel->getButtonCount(), c.count);
        const bool has[] = {c.group0, c.group1, c.group2};
        // Stops before the last index, which is the grenade's and is checked on its own below.
        for (int i = 0; i < c.count - 1; ++i) {
            EXPECT_EQ(panel->getSkillButton(i) != nullptr, has[i]) << i;
            if (has[i]) {
                EXPECT_EQ(panel->getSkillButton(i)->getPosition(), panel->getButtonPosition(i)) << i;
            }
        }
        TouchableSprite* grenade = panel->getSkillButton(c.count - 1);
        ASSERT_NE(grenade, nullptr);
        EXPECT_EQ(grenade->getPosition(), panel->getButtonPosition(c.count - 1));
        // Every per-button loop copes with the missing buttons.
        panel->startCD(-1);
        panel->setSkillButtonState();
        panel->resetActivateAnimation(0);
        frames(2);
        panel->removeFromParent();
    }
}

// Positions are checked as polar coordinates about the pivot: button 0 at 188 degrees and button 1
// at 135 degrees, both one shoot-button width away, and button 2 at 82 degrees, one height away.
// Button 3 stands straight above button 2. Only group 0 is equipped, so getButtonPosition() must
// also answer for places that hold no button.
TEST_F(ControlButtonPanelTest, TheButtonsSitAroundTheShootButtonsCentre) {
    equip(0, {Skill::Gatling_Gun});
    ControlButtonPanel* panel = makePanel();
    const engine::Size shoot = panel->getShootButton()->getContentSize();
    const float w = shoot.width, h = shoot.height;
    const engine::Vec2 pivot{-w / 2.f, h / 2.f};
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        const engine::Vec2 at = panel->getButtonPosition(position);
        const float radius = std::hypot(at.x - pivot.x, at.y - pivot.y);
        // The factor turns radians into degrees.
        const float degrees = std::atan2(at.y - pivot.y, at.x - pivot.x) * 57.29578f;
        const struct {
            float radius, degrees;
        } expected[] = {{w, 180.f + 8.f}, {w, 180.f - 45.f}, {h, 90.f - 8.f}};
        // The table has three entries, so position 3 must not index it.
        if (position < 3) {
            EXPECT_NEAR(radius, expected[position].radius, 0.01f);
            // atan2 gives angles from -180 to 180, so button 0 comes out as -172; adding 360 and
            // taking the remainder makes it 188.
            EXPECT_NEAR(std::fmod(degrees + 360.f, 360.f), expected[position].degrees, 0.01f);
        } else {
            const engine::Vec2 below = panel->getButtonPosition(2);
            EXPECT_NEAR(at.x, below.x, 1e-4f);
            EXPECT_NEAR(at.y - below.y, 0.85f * h, 1e-3f);
        }
    }
}

TEST_F(ControlButtonPanelTest, NoSkillButtonWorksBeforeTheBattlesStartCoolDownHasRun) {
    equip(0, {Skill::Gatling_Gun});
    // Mana is full, so the cool-down is the only thing that can hold the first press back.
    m_hero->m_nMP = m_hero->m_nMaxMP = 100;
    ControlButtonPanel* panel = makePanel();
    frames(1);
    panel->startCD(-1);
    EXPECT_TRUE(panel->isButtonCooling(0));
    EXPECT_TRUE(panel->isButtonCooling(1));
    EXPECT_FLOAT_EQ(panel->getCoolDownLength(0), 3.f);
    pressFor(panel->getSkillButton(0));
    EXPECT_TRUE(m_hero->m_stateQueue.empty());
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_STAND);
    harness().stepSeconds(3.f);
    EXPECT_FALSE(panel->isButtonCooling(0));
    EXPECT_TRUE(panel->getSkillButton(0)->m_bTouchEnabled);
    pressFor(panel->getSkillButton(0));
    EXPECT_EQ(m_hero->m_nUsingSkillGroup, 0);
    EXPECT_TRUE(panel->isButtonCooling(0));
    // The skill's own cool-down has replaced the 3 s of the battle's start.
    EXPECT_FLOAT_EQ(panel->getCoolDownLength(0), skill(Skill::Gatling_Gun)->getCoolDown());
}

TEST_F(ControlButtonPanelTest, ReadyButtonsBreatheTogetherAndStopWhileCooling) {
    equip(0, {Skill::Gatling_Gun});
    equip(1, {Skill::Ice_Bullet});
    m_hero->m_nMP = m_hero->m_nMaxMP = 100;
    // updateGrenade() takes a difference, so this leaves three grenades whatever the profile held
    // before.
    player().updateGrenade(3 - player().Grenade(), false);
    ControlButtonPanel* panel = readyPanel();
    // Half a breath in: every highlight has grown the same and faded the same.
    harness().stepSeconds(0.35f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Sprite* highlight = panel->m_ptrActivateSprites[static_cast<size_t>(i)];
        EXPECT_TRUE(highlight->isVisible());
        EXPECT_GT(highlight->getScale(), 1.05f);
        // Comparing with button 0 shows the highlights in step, whichever moment each button
        // became ready.
        EXPECT_FLOAT_EQ(highlight->getScale(), panel->m_ptrActivateSprites[0]->getScale());
        EXPECT_LT(highlight->getOpacity(), 255);
    }
    // A later breath starts from full again instead of staying faded out.
    harness().stepSeconds(1.4f);
    EXPECT_GT(panel->m_ptrActivateSprites[0]->getOpacity(), 100);

    // A press must hide the highlight and also undo its growth, or the next breath would start
    // from an enlarged sprite.
    pressFor(panel->getSkillButton(0));
    EXPECT_FALSE(panel->m_ptrActivateSprites[0]->isVisible());
    EXPECT_FLOAT_EQ(panel->m_ptrActivateSprites[0]->getScale(), 1.f);
}

TEST_F(ControlButtonPanelTest, AGrenadeCoolsEveryUsableIdleButtonForHalfASecond) {
    equip(0, {Skill::Gatling_Gun});
    equip(1, {Skill::Ice_Bullet});
    m_hero->m_nMP = m_hero->m_nMaxMP = 100;
    player().updateGrenade(3 - player().Grenade(), false);
    ControlButtonPanel* panel = readyPanel();
    // Two groups are equipped, so index 2 is the grenade.
    pressFor(panel->getSkillButton(2));
    EXPECT_EQ(player().Grenade(), 2);
    ASSERT_FALSE(m_hero->m_stateQueue.empty());
    EXPECT_EQ(m_hero->m_stateQueue.front(), Hero::ARMATURE_THROW_GRENADE);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(panel->isButtonCooling(i));
        EXPECT_FLOAT_EQ(panel->getCoolDownLength(i), ControlButtonPanel::GRENADE_CD);
    }
}

TEST_F(ControlButtonPanelTest, AGroupCoolsItsOwnButtonByItsLongestCoolDownAndTheOthersByItsWholeLength) {
    // Durations 2.2 s and 0.83 s, cool-downs 10 s each.
    equip(0, {Skill::Gatling_Gun, Skill::Ice_Bullet});
    equip(1, {Skill::Strength_Buff});
    equip(2, {Skill::BBQ});
    m_hero->m_nMP = m_hero->m_nMaxMP = 200;
    player().updateGrenade(3 - player().Grenade(), false);
    ControlButtonPanel* panel = readyPanel();
    // Button 2 has 5 s of an earlier cool-down left, the grenade 2 s.
    panel->createRadialProgress(2, 5.f);
    panel->m_bCooling[2] = true;
    panel->createRadialProgress(3, 2.f);
    panel->m_bCooling[3] = true;
    pressFor(panel->getSkillButton(0));
    ASSERT_EQ(m_hero->m_stateQueue.size(), 2u);
    // The two queued skills run one after the other, so the hero is busy for 3.03 s. Button 1 is
    // idle and gets that length, button 2 keeps its 5 s because 5 > 3.03, and the grenade's 2 s
    // are raised to 3.03. Only the pressed button takes the skills' own 10 s.
    const float busy = 2.2f + 0.83f;
    EXPECT_FLOAT_EQ(panel->getCoolDownLength(0), 10.f);
    EXPECT_TRUE(near(panel->getCoolDownLength(1), busy));
    EXPECT_FLOAT_EQ(panel->getCoolDownLength(2), 5.f) << "more than the group's length left: kept";
    EXPECT_TRUE(near(panel->getCoolDownLength(3), busy)) << "less left than the group's length: restarted";
    // One frame has run since the cool-down was set, so about 3.013 s are left.
    EXPECT_TRUE(near(panel->getCoolDownRemaining(3), busy - 1.f / 60.f));
}

TEST_F(ControlButtonPanelTest, WithoutGrenadesOrTheirPriceTheGrenadeButtonIsGreyAndSilent) {
    equip(0, {Skill::Gatling_Gun});
    m_hero->m_nMP = 0;
    player().updateGrenade(-player().Grenade(), false);
    player().upgradeCrystal(-player().Crystal(), false);
    ControlButtonPanel* panel = readyPanel();
    TouchableSprite* grenade = panel->getSkillButton(1);
    EXPECT_FALSE(panel->isButtonUsable(1));
    EXPECT_EQ(grenade->getColor(), (engine::Color3B{128, 128, 128}));
    EXPECT_TRUE(panel->m_ptrCrystalIcon->isVisible());
    // With no grenades left, the badge's label shows the price in crystals instead of a count.
    EXPECT_EQ(panel->m_ptrGrenadeLabel->getString(), std::to_string(skill(Skill::Throw_Grenade)->getPrice()));
    pressFor(grenade);
    pressFor(panel->getSkillButton(0));
    EXPECT_TRUE(m_hero->m_stateQueue.empty());
    EXPECT_EQ(soundsPlayed("Audio/hero/not_enough_mana.ogg"), 1u) << "only the skill button complains";

    // With exactly the price in crystals the grenade is bought.
    player().upgradeCrystal(skill(Skill::Throw_Grenade)->getPrice(), false);
    frames(1);
    EXPECT_TRUE(panel->isButtonUsable(1));
    EXPECT_EQ(grenade->getColor(), engine::Color3B::WHITE);
    pressFor(grenade);
    // The price is taken at the press, which leaves nothing of a balance that just covered it.
    EXPECT_EQ(player().Crystal(), 0);
    EXPECT_EQ(m_hero->m_stateQueue.front(), Hero::ARMATURE_THROW_GRENADE);
}

// Two digits need a wider frame, a label moved 7 to the right and digits set 3 closer. The throw
// from 10 to 9 happens on a live panel, so all three changes have to be undone there.
TEST_F(ControlButtonPanelTest, TheGrenadeBadgeWidensAtTenAndShrinksBackAtNine) {
    equip(0, {Skill::Gatling_Gun});
    player().updateGrenade(10 - player().Grenade(), false);
    ControlButtonPanel* panel = readyPanel();
    auto& cache = engine::SpriteFrameCache::getInstance();
    const engine::Vec2 badge = panel->m_ptrGrenadeBackground->getPosition();
    EXPECT_EQ(badge, panel->getButtonPosition(1) + engine::Vec2(30.f, 40.f));
    EXPECT_TRUE(panel->m_ptrGrenadeBackground->isFrameDisplayed(cache.getSpriteFrameByName("up_right.png")));
    EXPECT_EQ(panel->m_ptrGrenadeLabel->getPosition(), badge + engine::Vec2(7.f, 0.f));
    EXPECT_FLOAT_EQ(panel->m_ptrGrenadeLabel->getCharOffset(), -3.f);
    EXPECT_EQ(panel->m_ptrGrenadeLabel->getString(), "10");
    EXPECT_FALSE(panel->m_ptrCrystalIcon->isVisible());

    pressFor(panel->getSkillButton(1));
    EXPECT_EQ(player().Grenade(), 9);
    EXPECT_TRUE(
        panel->m_ptrGrenadeBackground->isFrameDisplayed(cache.getSpriteFrameByName("levelwithin10.png")));
    EXPECT_EQ(panel->m_ptrGrenadeLabel->getPosition(), badge);
    EXPECT_FLOAT_EQ(panel->m_ptrGrenadeLabel->getCharOffset(), 0.f);
    EXPECT_EQ(panel->m_ptrGrenadeLabel->getString(), "9");
}

TEST_F(ControlButtonPanelTest, HoldingTheShootButtonShootsAndAQuickTapChainsOneMoreHandGunShot) {
    ControlButtonPanel* panel = readyPanel();
    ASSERT_EQ(m_hero->m_ptrWeapon->getWeaponType(), Weapon::Hand_Gun);
    TouchableSprite* shoot = panel->getShootButton();
    const engine::Vec2 at = Harness::worldCentre(*shoot);
    harness().platform().touchDown(at, 1);
    frames(1);
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_SHOOT);
    EXPECT_FALSE(m_hero->m_bCanShoot);
    // Released within 149 ms while the shot still runs.
    harness().platform().touchUp(at, 1);
    ASSERT_TRUE(shoot->m_bQuickTap);
    frames(1);
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_SHOOT) << "the shot is not cut short";
    bool chained = false;
    // Called directly to ask for the follow-up shot. The answer comes back through the reference,
    // and the tap is used up by asking, so the second call below finds none.
    panel->handleContinueShoot(chained);
    EXPECT_TRUE(chained);
    EXPECT_FALSE(shoot->m_bQuickTap);
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_SHOOT);
    chained = false;
    panel->handleContinueShoot(chained);
    EXPECT_FALSE(chained) << "one tap chains one shot";

    // A long hold, released while the shot runs, returns the hero to standing once it ends.
    m_hero->m_bCanShoot = true;
    harness().platform().touchDown(at, 1);
    frames(1);
    EXPECT_FALSE(m_hero->m_bCanShoot);
    // Only the clock moves on, with no frames stepped: the hold passes the 149 ms of a quick tap
    // while the shot is still running.
    harness().clock().advance(0.5);
    harness().platform().touchUp(at, 1);
    frames(1);
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_SHOOT);
    // Set by hand to mark the end of the shot; the hero may stand only from here on.
    m_hero->m_bCanShoot = true;
    frames(1);
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_STAND);
}

// Every gun but the hand gun waits for its cool-down; only the rocket launcher never fires on the run.
TEST_F(ControlButtonPanelTest, ALongGunFiresOnlyWhenItHasCooledDown) {
    const struct {
        Weapon::WeaponType kind;
        Hero::ArmatureState onTheRun;
    } cases[] = {{Weapon::Shot_Gun, Hero::ARMATURE_RUN_SHOOT}, {Weapon::Rocket_Launcher, Hero::ARMATURE_SHOOT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The list holds ten guns of each kind in a row, so this is the first of its kind:
        // position 10 for the shot gun, 20 for the rocket launcher.
        Weapon* gun = player().m_vWeapons[static_cast<size_t>(c.kind) * 10];
        ASSERT_EQ(gun->getWeaponType(), c.kind);
        m_hero->m_ptrWeapon = gun;
        // The previous case leaves the hero in a shot with the joystick active, so his state is
        // reset before the new panel runs.
        m_hero->m_bCanShoot = true;
        m_hero->m_bJoystickActive = false;
        m_hero->setHeroState(Hero::ARMATURE_STAND);
        ControlButtonPanel* panel = readyPanel();
        gun->m_bCanFire = false;
        const engine::Vec2 at = Harness::worldCentre(*panel->getShootButton());
        harness().platform().touchDown(at, 1);
        frames(1);
        EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_STAND);
        // The finger is still down from before, so a held button must fire as soon as the gun is
        // ready, without a new press.
        gun->m_bCanFire = true;
        m_hero->m_bJoystickActive = true;
        frames(1);
        EXPECT_EQ(m_hero->m_eState, c.onTheRun);
        EXPECT_FALSE(gun->m_bCanFire) << "the shot waits out the next cool-down";
        harness().platform().touchUp(at, 1);
        frames(1);
        panel->removeFromParent();
    }
}

} // namespace
} // namespace gravok::test
