/*
 * Runs a timed buff on the hero and a harmless preview of it in the menu. In battle the skill
 * becomes a child of the hero, and that parent link is what marks it as running. useSkill adds the
 * value, glow and icon, update moves the glow with the pose, and restoreHeroState fades the icon
 * before the value goes back and endBuff detaches everything. Death or victory goes straight to
 * endBuff. The battle icons share one slot mask, and the previews share one circle and its flag.
 */
#include "catalogue/BuffSkill.h"

#include "battle/Hero.h"
#include "catalogue/HeroProperty.h"
#include "core/GameStatics.h"
#include "core/IntLimits.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/resource/SpriteFrameCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

int BuffSkill::s_BuffIconCounter = 0;
engine::Sprite* BuffSkill::s_ptrBuffCircle = nullptr;
bool BuffSkill::s_bHasBuffCircleInMainMenu = false;

static const GameStatics::Registration s_statics("BuffSkill", &BuffSkill::resetStatics);

BuffSkill* BuffSkill::create() {
    return engine::createAutoreleased<BuffSkill>();
}

BuffSkill::~BuffSkill() {
    // The glow and the icon are held once each while the buff runs.
    if (m_ptrBuffEffect) {
        m_ptrBuffEffect->removeFromParent();
        m_ptrBuffEffect->release();
    }
    if (m_ptrBuffIcon) {
        m_ptrBuffIcon->removeFromParent();
        m_ptrBuffIcon->release();
    }
}

void BuffSkill::resetStatics() {
    s_BuffIconCounter = 0;
    if (s_ptrBuffCircle) {
        s_ptrBuffCircle->removeFromParent();
        s_ptrBuffCircle->release();
    }
    s_ptrBuffCircle = nullptr;
    s_bHasBuffCircleInMainMenu = false;
}

int BuffSkill::getEffect(int level) const {
    // Level 0 needs its own exit, since the formulas below would still yield 9 percent or the flat
    // base.
    if (level == 0) return 0;
    Player* player = Player::getInstance();
    const HeroProperty* property = &player->m_strength;
    if (m_eSkillType == HP_Buff)
        property = &player->m_hp;
    else if (m_eSkillType == MP_Buff)
        property = &player->m_mp;
    // Used as an index into three-entry tables, so any type outside the buff range falls back to
    // the strength row.
    const int buff = m_eSkillType >= Strength_Buff && m_eSkillType <= MP_Buff ? m_eSkillType : Strength_Buff;

    // Single precision throughout: a level-40 life buff on 1000 life adds 489, as it always has.
    const float value = static_cast<float>(property->getValueByLv(HeroProperty::CURRENT_LEVEL));
    // Level 1 gives 10 percent and each further level one point more. The subtraction is done in
    // 64 bits so that the lowest int cannot overflow.
    const float percent = static_cast<float>(static_cast<int64_t>(level) - 1) * 0.01f + 0.1f;
    const float scaled = value * percent;
    int64_t fromPercent = 0;
    // A non-finite product leaves 0, so the flat amount wins. INT_MAX as a float rounds up to
    // 2147483648, which is why the result is held in 64 bits and clamped again at the end.
    if (std::isfinite(scaled))
        fromPercent = static_cast<int64_t>(
            std::clamp(scaled, static_cast<float>(INT_MIN), static_cast<float>(INT_MAX)));
    // With base 8 and step 4, level 1 gives 12. On a property value of 100 the percentage gives
    // only 10, so 12 is used; on 300 it gives 30 and wins.
    const int64_t flat = FLAT_BASE[buff] + static_cast<int64_t>(level) * FLAT_STEP[buff];
    return IntLimits::clampToInt(std::max(fromPercent, flat));
}

int BuffSkill::getNextEffect() {
    // At INT_MAX the same level is asked again, because adding one would overflow.
    return m_nLevel == INT_MAX ? getEffect(m_nLevel) : getEffect(m_nLevel + 1);
}

void BuffSkill::useSkill() {
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero) return;
    if (!hero->isBattleFieldChild()) {
        useSkillInMainMenu();
        return;
    }
    if (getParent() == hero) {
        // Running already: the timer starts over, the value is not added twice.
        scheduleOnce([this](float) { restoreHeroState(); }, BATTLE_SECONDS, RESTORE_KEY);
        return;
    }
    // From here on getParent() equals the hero, the test by which a repeated use, update and
    // restoreHeroState recognise a running buff.
    hero->addChild(this);

    m_ptrBuffEffect = frameSprite(std::string(EFFECT_FRAME_PREFIX) + "1.png");
    m_ptrBuffEffect->setBlendFunc(engine::BlendFunc::ADDITIVE);
    m_ptrBuffEffect->setScale(0.8f);
    m_ptrBuffEffect->setAnchorPoint({0.5f, 0.15f});
    m_ptrBuffEffect->runAction(
        Util::CreateAnimationAction(EFFECT_FRAMES, EFFECT_FRAME_PREFIX, EFFECT_FRAME_DELAY, true));
    hero->addChild(m_ptrBuffEffect);
    // The extra reference keeps the pointer valid even if the hero drops its children first;
    // endBuff or the destructor gives it back.
    m_ptrBuffEffect->retain();

    const char* icon = ICON_FRAME[buffRow()];
    // The slot is only looked up here and is taken once the hero accepts the icon. On a 960 wide
    // view slot 1 lands at 480 - 105 + 36 = 411.
    const int slot = getIconPositionOffset();
    engine::Sprite* iconSprite = frameSprite(icon);
    iconSprite->setScale(0.35f);
    const float width = engine::Director::getInstance().getVisibleSize().width;
    iconSprite->setPosition(width * 0.5f - 105.f + static_cast<float>(slot) * 36.f, 111.f);
    // If the icon is refused, no bit is set and m_ptrBuffIcon stays null, so the buff later ends
    // without a fade.
    if (hero->addBuffIcon(iconSprite)) {
        m_nIconSlot = slot;
        m_ptrBuffIcon = iconSprite;
        m_ptrBuffIcon->retain();
        s_BuffIconCounter |= 1 << m_nIconSlot;
    }

    // The maximum is rebuilt from the property while the current amount is raised by the effect:
    // value 1000, effect 489 and 300 life left give 789 of 1489. Sums are made in 64 bits and then
    // clamped.
    const int effect = getCurrentEffect();
    const int value = propertyValue();
    switch (m_eSkillType) {
    case HP_Buff:
        hero->m_nMaxHP = IntLimits::clampToInt(static_cast<int64_t>(value) + effect);
        hero->m_nHP = IntLimits::clampToInt(static_cast<int64_t>(hero->m_nHP) + effect);
        hero->refreshDashboard(true);
        break;
    case MP_Buff:
        hero->m_nMaxMP = IntLimits::clampToInt(static_cast<int64_t>(value) + effect);
        hero->m_nMP = IntLimits::clampToInt(static_cast<int64_t>(hero->m_nMP) + effect);
        hero->refreshDashboard(false);
        break;
    default:
        hero->m_nStrength = IntLimits::clampToInt(static_cast<int64_t>(value) + effect);
        break;
    }
    m_ptrBuffEffect->setColor(getTint());

    scheduleOnce([this](float) { restoreHeroState(); }, BATTLE_SECONDS, RESTORE_KEY);
    scheduleUpdate();
    Util::playSound("Audio/hero/buff.ogg", true);
}

void BuffSkill::update(float) {
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero || getParent() != hero) return;
    const int state = hero->m_eState;
    if (state == Hero::ARMATURE_DEATH || state == Hero::ARMATURE_VICTORY) {
        // The battle is over for this buff: nothing is given back.
        endBuff();
        return;
    }
    if (!m_ptrBuffEffect) return;
    float offset = 0.f;
    switch (state) {
    case Hero::ARMATURE_STAND:
        offset = 0.f;
        break;
    case Hero::ARMATURE_SHOOT:
        offset = 15.f;
        break;
    case Hero::ARMATURE_BUFF:
        offset = 10.f;
        break;
    case Hero::ARMATURE_BBQ:
        offset = 25.f;
        break;
    case Hero::ARMATURE_GUN_SKILL:
        offset = 45.f;
        break;
    case Hero::ARMATURE_RUN_SHOOT:
        offset = 10.f;
        break;
    case Hero::ARMATURE_RUN:
        offset = 23.f;
        break;
    case Hero::ARMATURE_HIT:
        offset = -15.f;
        break;
    // Other poses leave the glow where the last listed pose put it.
    default:
        return;
    }
    // Offsets are written for direction 1 and mirrored otherwise: shooting gives 15 or -15.
    m_ptrBuffEffect->setPositionX(hero->getDirection() == 1 ? offset : -offset);
}

void BuffSkill::restoreHeroState() {
    if (!Player::getInstance()->m_ptrHero || getParent() != Player::getInstance()->m_ptrHero) return;
    // Drops the pending timer, so a call before the time is up is not followed by a second one.
    unschedule(RESTORE_KEY);
    // Runs after the one-second fade, so the bonus lasts until the icon is gone. The property is
    // read afresh, not remembered from the start. Current life or mana is only capped: with a
    // value of 1000, 1200 falls to 1000 and 700 stays.
    auto giveBack = [this] {
        // Read again: the hero may have gone while the icon faded.
        Hero* hero = Player::getInstance()->m_ptrHero;
        if (!hero || getParent() != hero) return;
        const int value = propertyValue();
        switch (m_eSkillType) {
        case HP_Buff:
            hero->m_nMaxHP = value;
            hero->m_nHP = std::min(hero->m_nHP, value);
            hero->refreshDashboard(true);
            break;
        case MP_Buff:
            hero->m_nMaxMP = value;
            hero->m_nMP = std::min(hero->m_nMP, value);
            hero->refreshDashboard(false);
            break;
        default:
            hero->m_nStrength = value;
            break;
        }
        endBuff();
    };
    if (m_ptrBuffIcon) {
        // Stops a fade already under way, so its callback cannot run as well as the new one.
        m_ptrBuffIcon->stopAllActions();
        m_ptrBuffIcon->runAction(
            engine::Sequence::create(engine::FadeOut::create(1.f), engine::CallFunc::create(giveBack)));
    } else {
        giveBack();
    }
}

// Each pointer is cleared once its reference is handed back, so a repeated call finds nothing left
// to release.
void BuffSkill::endBuff() {
    unscheduleUpdate();
    unschedule(RESTORE_KEY);
    if (m_ptrBuffEffect) {
        m_ptrBuffEffect->removeFromParent();
        m_ptrBuffEffect->autorelease();
        m_ptrBuffEffect = nullptr;
    }
    if (m_ptrBuffIcon) {
        // Frees only this buff's slot: mask 011 with slot 1 becomes 001.
        s_BuffIconCounter &= ~(1 << m_nIconSlot);
        m_ptrBuffIcon->stopAllActions();
        m_ptrBuffIcon->removeFromParent();
        // Deferred: the icon's own fade may be what calls this.
        m_ptrBuffIcon->autorelease();
        m_ptrBuffIcon = nullptr;
    }
    // The profile's list keeps the skill; the hero only carries it while it runs.
    if (getParent()) removeFromParentAndCleanup(true);
}

int BuffSkill::buffRow() const {
    return m_eSkillType >= Strength_Buff && m_eSkillType <= MP_Buff ? m_eSkillType : Strength_Buff;
}

int BuffSkill::propertyValue() const {
    Player* player = Player::getInstance();
    const HeroProperty* property = &player->m_strength;
    if (m_eSkillType == HP_Buff)
        property = &player->m_hp;
    else if (m_eSkillType == MP_Buff)
        property = &player->m_mp;
    return property->getValueByLv(HeroProperty::CURRENT_LEVEL);
}

engine::Sprite* BuffSkill::frameSprite(const std::string& frame) {
    // A missing frame shows nothing rather than stopping the buff.
    if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame))
        if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
    return engine::Sprite::create();
}

// Takes the lowest clear bit: with mask 101 the answer is slot 1.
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
    case HP_Buff:
        return engine::Color3B::RED;
    case MP_Buff:
        return engine::Color3B::BLUE;
    default:
        return engine::Color3B::ORANGE;
    }
}

void BuffSkill::useSkillInMainMenu() {
    // A circle left on a hero that has gone since (the battle took it) is forgotten first.
    Hero* hero = Player::getInstance()->m_ptrHero;
    // Must come before the flag test: resetBuff clears the flag, which lets a new circle be built
    // on the present hero.
    if (s_ptrBuffCircle && s_ptrBuffCircle->getParent() != hero) resetBuff();
    // While the circle shows, another buff's preview only recolours it below; its 120 seconds are
    // not extended.
    if (!s_bHasBuffCircleInMainMenu) showSkillInMainMenu();
    if (s_ptrBuffCircle) s_ptrBuffCircle->setColor(getTint());
}

void BuffSkill::showSkillInMainMenu() {
    Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero) return;
    if (!s_ptrBuffCircle) {
        const std::string first = std::string(EFFECT_FRAME_PREFIX) + "1.png";
        engine::Sprite* circle = frameSprite(first);
        if (!circle) return;
        circle->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        circle->setAnchorPoint({0.75f, 0.15f});
        circle->setScale(MENU_CIRCLE_SCALE);
        circle->runAction(
            Util::CreateAnimationAction(EFFECT_FRAMES, EFFECT_FRAME_PREFIX, EFFECT_FRAME_DELAY, true));
        hero->addChild(circle);
        circle->retain();
        s_ptrBuffCircle = circle;
    }
    // The timer sits on the circle and its callback captures no buff, so it does not depend on the
    // skill that started it.
    s_bHasBuffCircleInMainMenu = true;
    // Replaces a pending removal; the glow's own animation keeps running.
    s_ptrBuffCircle->scheduleOnce([](float) { resetBuff(); }, MENU_CIRCLE_SECONDS, "resetBuff");
}
