#include "battle/Monster.h"

#include <vector>

#include "core/Player.h"
#include "engine/animation/Animation.h"
#include "engine/resource/SpriteFrameCache.h"

Monster* Monster::create(MonsterType type, bool boss) {
    auto* monster = new Monster();
    if (!monster->initWithType(type, boss)) {
        delete monster;
        return nullptr;
    }
    monster->autorelease();
    return monster;
}

bool Monster::initWithType(MonsterType type, bool boss) {
    if (!isValidKind(type) || !Node::init()) return false;
    m_eType = type;
    m_bBoss = boss;
    m_ptrSprite = engine::Sprite::createWithSpriteFrameName(m_pMonsterPic[type]);
    if (!m_ptrSprite) m_ptrSprite = engine::Sprite::create();  // a missing sheet shows nothing
    addChild(m_ptrSprite);
    m_ptrSprite->setAnchorPoint(footAnchor(type, ANCHOR_WALK, m_ptrSprite->getContentSize(), m_bFacingRight));
    if (type == MONSTER_ICE_DRAGON) m_ptrSprite->setColor(COLOR_ICE);
    setContentSize(m_ptrSprite->getContentSize());
    return true;
}

int Monster::getDamage(int stage) const {
    return damage(m_eType, m_bBoss, stage, Player::getInstance()->Stage());
}

engine::Animation* Monster::createAnimation(int frameCount, const char* pattern) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 1; i <= frameCount; ++i)
        frames.push_back(cache.getSpriteFrameByName(frameName(pattern, frameNumberAt(pattern, frameCount, i))));
    return engine::Animation::createWithSpriteFrames(frames, FRAME_DELAY);
}

Monster::AnchorColumn Monster::anchorColumnForState() const {
    switch (m_eState) {
    case STATE_IDLE: return ANCHOR_IDLE;
    case STATE_WALK: return ANCHOR_WALK;
    case STATE_ATTACK: return ANCHOR_ATTACK;
    case STATE_HURT: return ANCHOR_HURT;
    case STATE_DYING:
    case STATE_DEAD: return ANCHOR_DIE;
    case STATE_FLOATING:
    case STATE_LANDING:
        return m_eType == MONSTER_GHOST || m_eType == MONSTER_LASER ? ANCHOR_HURT : ANCHOR_DIE;
    default:
        // Waiting and frozen monsters stand as when idle.
        return ANCHOR_IDLE;
    }
}

void Monster::setFirstFrame(const char* pattern, int frameNumber) {
    if (!m_ptrSprite) return;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName(pattern, frameNumber));
    if (!frame) return;  // a frame the pack lacks leaves the monster as it was
    m_ptrSprite->setSpriteFrame(frame);
    setContentSize(m_ptrSprite->getContentSize());
    m_ptrSprite->setAnchorPoint(footAnchor(m_eType, anchorColumnForState(), frame->getOriginalSize(), m_bFacingRight));
    if (frameNumber == 1 && m_eState != STATE_FLOATING) {
        m_ptrSprite->setPosition(0.f, 0.f);
        if (m_ptrShadow) m_ptrShadow->setPosition(getPosition());
    }
}
