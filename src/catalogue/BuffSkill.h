// BuffSkill: the three long-lasting buffs (strength, life, mana): effect, icons and their life in battle.
#pragma once

#include "catalogue/Skill.h"
#include "engine/node/Sprite.h"

class BuffSkill : public Skill {
public:
    // (base, step) of the flat effect, by buff type; the effect is the larger of this and a
    // percentage of the buffed property.
    static constexpr int FLAT_BASE[3] = {8, 5, 7};
    static constexpr int FLAT_STEP[3] = {4, 5, 3};
    static constexpr int ICON_SLOTS = 3;
    // The glow animation every buff shows (frames BuffEffect1.png ...).
    static constexpr const char* EFFECT_FRAME_PREFIX = "BuffEffect";
    static constexpr int EFFECT_FRAMES = 7;
    static constexpr float EFFECT_FRAME_DELAY = 0.083f;
    // The main menu's preview circle goes this long after the preview that showed it.
    static constexpr float MENU_CIRCLE_SECONDS = 120.f;
    static constexpr float MENU_CIRCLE_SCALE = 0.8f;

    // The bits 0..2 of the buff icons laid out on the battle scene.
    static int s_BuffIconCounter;
    // The main menu's buff circle on the hero, shared by all buffs; none when not shown.
    static engine::Sprite* s_ptrBuffCircle;
    static bool s_bHasBuffCircleInMainMenu;

    static BuffSkill* create();
    ~BuffSkill() override;
    // The icon slots and the menu's circle back to none.
    static void resetStatics();

    // The value the buff adds at `level` to the property's current value (the gun's jewel
    // bonus included); 0 at level 0.
    int getEffect(int level) const;
    int getCurrentEffect() override { return getEffect(m_nLevel); }
    int getNextEffect() override;

    // The buff runs this long in battle; using it again starts the time over.
    static constexpr float BATTLE_SECONDS = 119.f;
    static constexpr const char* RESTORE_KEY = "restoreHeroState";
    // The battle icon of each buff, by type.
    static constexpr const char* ICON_FRAME[3] = {"ll.png", "sm.png", "fl.png"};

    // In battle: the buff joins the hero with its glow and icon and adds its value once (a
    // running buff only starts its time over). In the menu: the preview circle.
    void useSkill() override;
    // The time is up: the icon fades, the value goes back, the buff leaves the hero.
    void restoreHeroState() override;
    // While running the glow follows the hero's pose; death or victory ends the buff at once.
    void update(float dt) override;

    // The skill tab's preview on the menu's hero: the shared circle shows (for 120 s from the
    // preview that brought it up) in this buff's colour. No value changes.
    void useSkillInMainMenu();
    void showSkillInMainMenu();
    // The preview circle's tint by buff type: orange, red, blue.
    engine::Color3B getTint() const;

    // The first free icon slot; all taken shares slot 0.
    static int getIconPositionOffset();
    // Removes the main menu's buff circle and forgets it (the circle is held by one reference,
    // so it never dangles when the hero it was on goes first).
    static void resetBuff();

    engine::Sprite* m_ptrBuffIcon = nullptr;   // on the battle scene while running
    engine::Sprite* m_ptrBuffEffect = nullptr; // glow on the hero while running
    int m_nIconSlot = 0;

protected:
    BuffSkill() = default;
    int buffRow() const;
    // The buffed property's current value (the gun's jewel included).
    int propertyValue() const;
    // Removes glow, icon and the buff from the hero, without touching the values.
    void endBuff();
    static engine::Sprite* frameSprite(const std::string& frame);
    friend BuffSkill* engine::createAutoreleased<BuffSkill>();
};
