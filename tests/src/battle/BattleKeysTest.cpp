// Desktop keys: they press the same buttons a finger would, a tap between two frames still counts once, and
// the key list shows on the desktop only.
#include "battle/BattleKeys.h"

#include "ControlsFixture.h"
#include "battle/ControlButtonPanel.h"
#include "battle/TouchableSprite.h"
#include "engine/director/Director.h"

#include <gtest/gtest.h>

namespace gravok::test {
namespace {

using engine::KeyCode;

// A key event goes in through the platform and must come out as a press on the panel's buttons,
// seen in the hero and the profile after a frame. Key 2 stands for skill group 1, since groups
// count from zero, and place 2 is the grenade.
class BattleKeysTest : public ControlsFixture {
protected:
    // The opening cooldown has to be played out before a button reacts. The extra 0.05 s puts the
    // panel safely past its end.
    ControlButtonPanel* readyPanel() {
        ControlButtonPanel* panel = ControlButtonPanel::create();
        panel->setPosition(1000.f, 10.f);
        m_scene->addChild(panel);
        frames(1);
        panel->startCD(-1);
        harness().stepSeconds(ControlButtonPanel::BATTLE_START_CD + 0.05f);
        return panel;
    }
    // Returns null if the panel has no such child.
    BattleKeys* keysOf(ControlButtonPanel* panel) {
        for (engine::Node* child : panel->getChildren())
            if (auto* keys = dynamic_cast<BattleKeys*>(child)) return keys;
        return nullptr;
    }
    void down(KeyCode key) { harness().platform().keyDown(key); }
    void up(KeyCode key) { harness().platform().keyUp(key); }
};

TEST_F(BattleKeysTest, TheNumberKeysPressTheirGroupsButtonsAndGPressesTheGrenade) {
    // Group 0 is empty: key 1 has no button; key 3 would be the grenade's place and is not.
    equip(1, {Skill::Gatling_Gun});
    m_hero->m_nMP = m_hero->m_nMaxMP = 100;
    // The change is relative: whatever the profile held, two grenades remain.
    player().updateGrenade(2 - player().Grenade(), false);
    ControlButtonPanel* panel = readyPanel();
    ASSERT_EQ(panel->getButtonCount(), 3);

    // A press that had worked would have set the skill group or queued a state, so both must be
    // untouched.
    for (KeyCode key : {KeyCode::Num1, KeyCode::Num3}) {
        down(key);
        frames(1);
        up(key);
        EXPECT_EQ(m_hero->m_nUsingSkillGroup, -1);
        EXPECT_TRUE(m_hero->m_stateQueue.empty());
    }
    down(KeyCode::Num2);
    frames(1);
    up(KeyCode::Num2);
    EXPECT_EQ(m_hero->m_nUsingSkillGroup, 1);
    EXPECT_TRUE(panel->isButtonCooling(1));

    // Eleven seconds and a hero put back to standing by hand separate the grenade from the skill
    // before it, so a leftover of that skill cannot decide the result.
    harness().stepSeconds(11.f);
    m_hero->m_eState = Hero::ARMATURE_STAND;
    m_hero->m_stateQueue.clear();
    // Pressed and let go between two frames: the panel still sees the press once.
    down(KeyCode::G);
    up(KeyCode::G);
    frames(1);
    EXPECT_EQ(player().Grenade(), 1);
    EXPECT_EQ(m_hero->m_nUsingSkillGroup, 2);
    EXPECT_TRUE(panel->getSkillButton(2)->isButtonUp());
    // Two further frames would throw the second grenade if the press were not used up by the
    // first.
    frames(2);
    EXPECT_EQ(player().Grenade(), 1) << "one tap, one grenade";
}

TEST_F(BattleKeysTest, TheShootKeyHoldsTheShootButtonAndThePausedBattleIgnoresKeys) {
    ControlButtonPanel* panel = readyPanel();
    TouchableSprite* shoot = panel->getShootButton();
    down(KeyCode::Space);
    frames(1);
    EXPECT_TRUE(shoot->isButtonDown());
    EXPECT_EQ(m_hero->m_eState, Hero::ARMATURE_SHOOT);
    // Only the clock moves, with no frame in between. Half a second of holding makes the release
    // an ordinary one and not a quick tap.
    harness().clock().advance(0.5);
    up(KeyCode::Space);
    EXPECT_TRUE(shoot->isButtonUp());
    EXPECT_FALSE(shoot->m_bQuickTap);

    harness().director().pause();
    // J is another key for the shoot button. The event arrives while the director is paused and
    // must leave the button unpressed.
    down(KeyCode::J);
    EXPECT_FALSE(shoot->m_bPressed);
    up(KeyCode::J);
    harness().director().resume();
}

TEST_F(BattleKeysTest, TheKeyListShowsOnTheFirstFrameOnlyWhereThereIsAKeyboard) {
    ControlButtonPanel* plain = readyPanel();
    EXPECT_EQ(keysOf(plain)->getKeyHint(), nullptr);
    plain->removeFromParent();

    // The switch is set before the new panel's first frame, because that is when the list is made.
    BattleKeys::setShowKeyHint(true);
    ControlButtonPanel* desktop = ControlButtonPanel::create();
    m_scene->addChild(desktop);
    frames(1);
    engine::Node* hint = keysOf(desktop)->getKeyHint();
    ASSERT_NE(hint, nullptr);
    // The list hangs on the scene and not on the panel, so it is found through the keys object.
    EXPECT_EQ(hint->getParent(), m_scene);
    // The list stays, then fades; the last tenth of a second leaves room for its removal.
    harness().stepSeconds(BattleKeys::HINT_SECONDS + BattleKeys::HINT_FADE + 0.1f);
    EXPECT_EQ(keysOf(desktop)->getKeyHint(), nullptr);
}

} // namespace
} // namespace gravok::test
