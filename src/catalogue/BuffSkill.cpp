#include "catalogue/BuffSkill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/IntLimits.h"
#include "battle/Hero.h"
#include "catalogue/HeroProperty.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Action.h"
#include "engine/resource/SpriteFrameCache.h"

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
    return IntLimits::clampToInt(std::max(fromPercent, flat));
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
    if (s_ptrBuffCircle) {
        s_ptrBuffCircle->removeFromParent();
        // Deferred: the circle's own timer may be what calls this.
        s_ptrBuffCircle->autorelease();
    }
    s_ptrBuffCircle = nullptr;
    s_bHasBuffCircleInMainMenu = false;
}

engine::Color3B BuffSkill::getTint() const {
    switch (m_eSkillType) {
    case HP_Buff: return engine::Color3B::RED;
    case MP_Buff: return engine::Color3B::BLUE;
    default: return engine::Color3B::ORANGE;
    }
}

void BuffSkill::useSkillInMainMenu() {
    // A circle left on a hero that has gone since (the battle took it) is forgotten first.
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (s_ptrBuffCircle && s_ptrBuffCircle->getParent() != hero) resetBuff();
    if (!s_bHasBuffCircleInMainMenu) showSkillInMainMenu();
    if (s_ptrBuffCircle) s_ptrBuffCircle->setColor(getTint());
}

void BuffSkill::showSkillInMainMenu() {
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero) return;
    if (!s_ptrBuffCircle) {
        const std::string first = std::string(EFFECT_FRAME_PREFIX) + "1.png";
        engine::Sprite* circle = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(first)
                                     ? engine::Sprite::createWithSpriteFrameName(first)
                                     : engine::Sprite::create();
        if (!circle) return;
        circle->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        circle->setAnchorPoint({0.75f, 0.15f});
        circle->setScale(MENU_CIRCLE_SCALE);
        circle->runAction(Util::CreateAnimationAction(EFFECT_FRAMES, EFFECT_FRAME_PREFIX, EFFECT_FRAME_DELAY, true));
        hero->addChild(circle);
        circle->retain();
        s_ptrBuffCircle = circle;
    }
    s_bHasBuffCircleInMainMenu = true;
    // Replaces a pending removal; the glow's own animation keeps running.
    s_ptrBuffCircle->scheduleOnce([](float) { resetBuff(); }, MENU_CIRCLE_SECONDS, "resetBuff");
}
