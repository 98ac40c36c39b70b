#include "catalogue/BuffSkill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "catalogue/HeroProperty.h"
#include "core/Player.h"

int BuffSkill::s_BuffIconCounter = 0;
engine::Sprite* BuffSkill::s_ptrBuffCircle = nullptr;
bool BuffSkill::s_bHasBuffCircleInMainMenu = false;

BuffSkill* BuffSkill::create() { return engine::createAutoreleased<BuffSkill>(); }

int BuffSkill::getEffect(int level) const {
    if (level == 0) return 0;
    Player* player = Player::getInstance();
    const HeroProperty* property = &player->m_strength;
    if (m_eSkillType == HP_Buff) property = &player->m_hp;
    else if (m_eSkillType == MP_Buff) property = &player->m_mp;
    const int buff = m_eSkillType >= Strength_Buff && m_eSkillType <= MP_Buff ? m_eSkillType : Strength_Buff;

    // Single precision throughout: a level-40 life buff on 1000 life adds 489, as it always has.
    const float value = static_cast<float>(property->getValueByLv(HeroProperty::CURRENT_LEVEL));
    const float percent = static_cast<float>(static_cast<int64_t>(level) - 1) * 0.01f + 0.1f;
    const float scaled = value * percent;
    int64_t fromPercent = 0;
    if (std::isfinite(scaled))
        fromPercent = static_cast<int64_t>(std::clamp(scaled, static_cast<float>(INT_MIN), static_cast<float>(INT_MAX)));
    const int64_t flat = FLAT_BASE[buff] + static_cast<int64_t>(level) * FLAT_STEP[buff];
    return static_cast<int>(std::clamp<int64_t>(std::max(fromPercent, flat), INT_MIN, INT_MAX));
}

int BuffSkill::getNextEffect() { return m_nLevel == INT_MAX ? getEffect(m_nLevel) : getEffect(m_nLevel + 1); }

void BuffSkill::useSkill() {}

void BuffSkill::restoreHeroState() {}

int BuffSkill::getIconPositionOffset() {
    for (int slot = 0; slot < ICON_SLOTS; ++slot)
        if ((s_BuffIconCounter & (1 << slot)) == 0) return slot;
    return 0;
}

void BuffSkill::resetBuff() {
    if (s_ptrBuffCircle) s_ptrBuffCircle->removeFromParent();
    s_ptrBuffCircle = nullptr;
    s_bHasBuffCircleInMainMenu = false;
}
