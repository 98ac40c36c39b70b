// ControlButtonPanel: the shoot, skill-group and grenade buttons in the lower right corner, their cool-downs,
// highlights and the grenade count.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

#include <array>
#include <span>
#include <vector>

namespace engine {
class Action;
class DigitLabel;
class RadialProgress;
class Sprite;
} // namespace engine
class Hero;
class Skill;
class TouchableSprite;

// The panel's origin is its lower right corner (the battle scene places it at the screen's lower
// right). Every frame it turns the buttons' marks into hero actions; the buttons themselves only
// record presses. Button i < count - 1 belongs to the hero's skill group i, the last one throws
// grenades. A group whose first slot is empty has no button (its entry stays null) but keeps its
// place, so every loop over the buttons skips the empty entries.
class ControlButtonPanel : public engine::Node {
public:
    static constexpr int MAX_BUTTONS = 4;
    static constexpr int SHOOT_BUTTON_TAG = 19780707;
    // The shoot button takes touches a little beyond its picture.
    static constexpr float SHOOT_BUTTON_SCALE = 1.13f;
    // Button picture per skill type.
    static const char* const s_normalButtonRes[13];

    // Cool-downs in seconds: at the battle's start, and on every idle button after a grenade.
    static constexpr float BATTLE_START_CD = 3.0f;
    static constexpr float GRENADE_CD = 0.5f;
    // The breathing highlight of a ready button: grow and fade, then shrink back.
    static constexpr float BREATH_SCALE = 1.3f;
    static constexpr float BREATH_TIME = 0.7f;
    // The radial cool-down over a button.
    static constexpr uint8_t CD_OPACITY = 150;
    static constexpr float CD_SCALE = 0.9f;
    // Grenade count or price over the grenade button.
    static constexpr int GRENADE_LABEL_TEN = 10;

    static ControlButtonPanel* create();
    bool init() override;
    ~ControlButtonPanel() override;
    ControlButtonPanel() = default;

    void update(float dt) override;

    void shootButtonDown();
    void shootButtonUp();
    void handleSkillButton();
    void resetSkillButton();
    void setSkillButtonState();
    bool isHeroMPEnough2UseSkill(std::span<Skill* const> group) const;
    // -1: the battle's start.
    void startCD(int button);
    void createRadialProgress(int button, float seconds);
    void handleProgressFinished(int button);
    void resetPreviousRunningSkill(int button);
    float getSkillActionDuration(int button) const;
    void resetActivateAnimation(int button);
    // The hero calls it when a queued skill's pose starts; `last` when it is the group's last.
    void skillFireEffect(Skill* skill, bool last);
    // The hand gun's continue key frame: a quick tap chains one more shot; sets `flag` then.
    void handleContinueShoot(bool& flag);

    void initShootButton();
    void initSkillButton(std::span<Skill* const> group, int position);
    void configSkillButton(engine::Node* node, const engine::Vec2& position, int z);
    void initGrenadeLabel();
    void setGrenadeLabelBackground(int grenades);
    void setGrenadeLabelCharOffsetAndPosition();
    void showCrystalReduceAction(int crystals, const engine::Vec2& position);

    // The place of button `position` (0..3) relative to the panel's origin.
    engine::Vec2 getButtonPosition(int position) const;
    // The skills button i fires: the hero's group, or the grenade skill alone for the last one.
    // A view of the hero's own list, asked for every frame: no copy is made.
    std::span<Skill* const> getButtonGroup(int button) const;
    bool isGrenadeButton(int button) const { return button == m_nCount - 1; }

    TouchableSprite* getShootButton() const { return m_ptrShootButton; }
    // Null for a group without a button and beyond the count.
    TouchableSprite* getSkillButton(int button) const;
    int getButtonCount() const { return m_nCount; }
    bool isButtonUsable(int button) const;
    bool isButtonCooling(int button) const;
    float getCoolDownLength(int button) const;
    // Seconds left of a running cool-down (0 when idle).
    float getCoolDownRemaining(int button) const;

    TouchableSprite* m_ptrShootButton = nullptr; // a child, tagged SHOOT_BUTTON_TAG
    std::array<TouchableSprite*, MAX_BUTTONS> m_ptrSkillButtons{};
    std::array<engine::Sprite*, MAX_BUTTONS> m_ptrActivateSprites{};
    std::array<engine::Sprite*, MAX_BUTTONS> m_ptrFireEffects{};
    std::array<bool, MAX_BUTTONS> m_bUsable{};
    std::array<bool, MAX_BUTTONS> m_bCooling{};
    std::array<engine::Action*, MAX_BUTTONS> m_ptrBreathActions{}; // retained
    std::array<engine::RadialProgress*, MAX_BUTTONS> m_ptrCDTimers{};
    std::array<float, MAX_BUTTONS> m_fCDLengths{};
    Hero* m_ptrHero = nullptr;
    bool m_bCDStarted = false;
    int m_nCount = 1;
    Skill* m_ptrGrenadeSkill = nullptr;
    engine::Sprite* m_ptrGrenadeBackground = nullptr;
    engine::Sprite* m_ptrCrystalIcon = nullptr;
    engine::DigitLabel* m_ptrGrenadeLabel = nullptr;

private:
    // A usable button was pressed: queue its poses and start the cool-downs.
    void fireButton(int button);
    // A press on a button that cannot be used now.
    void refuseButton(int button);
    // The grenade button's pose: a grenade from stock, or one bought with crystals.
    void takeGrenade(int button);
    void refreshGrenadeLabel();
    void showGrenadeCount(int grenades);
};
