// BuffSkill: the three long-lasting buffs (strength, life, mana): their effect formula and the buff icons' slots.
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

    // The bits 0..2 of the buff icons laid out on the battle scene.
    static int s_BuffIconCounter;
    // The main menu's buff circle on the hero, shared by all buffs; none when not shown.
    static engine::Sprite* s_ptrBuffCircle;
    static bool s_bHasBuffCircleInMainMenu;

    static BuffSkill* create();

    // The value the buff adds at `level` to the property's current value (the gun's jewel
    // bonus included); 0 at level 0.
    int getEffect(int level) const;
    int getCurrentEffect() override { return getEffect(m_nLevel); }
    int getNextEffect() override;

    // The running buff in battle and its end, and the main menu's preview: the hero's buff
    // rules, which arrive with the battle's hero. Until then a buff neither starts nor ends.
    void useSkill() override;
    void restoreHeroState() override;

    // The first free icon slot; all taken shares slot 0.
    static int getIconPositionOffset();
    // Removes the main menu's buff circle and forgets it.
    static void resetBuff();

    engine::Sprite* m_ptrBuffIcon = nullptr;    // on the battle scene while running
    engine::Sprite* m_ptrBuffEffect = nullptr;  // glow on the hero while running
    int m_nIconSlot = 0;

protected:
    BuffSkill() = default;
    friend BuffSkill* engine::createAutoreleased<BuffSkill>();
};
