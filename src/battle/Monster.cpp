// Sections: creation and the per-frame step; queries; walking, idling and attacking; the ranged
// attacks; death and its reward; hits (Monster::beAttacked and its reactions); floating and
// landing; freezing; blood, colour flashes and damage numbers; helpers.
#include "battle/Monster.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Bomb.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/SkillWeapon.h"
#include "catalogue/Achievement.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/animation/Animate.h"
#include "engine/animation/Animation.h"
#include "engine/armature/Armature.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/SpriteBatch.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/TextAtlas.h"

#include <algorithm>
#include <typeinfo>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Builds a monster and runs it as a state machine whose steps are chained by engine actions: each
// state starts animations and timed callbacks, and a callback such as ready(), idle(), attack() or
// dead() leads to the next state. The monster node holds the foot point on the field, while its
// child sprite carries the picture and its height above the ground when it floats. Life bar,
// shadow and radar point are not its children, so they are moved and removed separately.
// beAttacked() turns a bullet into damage, then into hurt, float, freeze or death. stopActions()
// cuts the running chain, so its caller has to start a new one.
int Monster::s_nShowingDmgNum = 0;
int Monster::s_nRapidFireHits = 0;
int Monster::s_nNextId = 0;

// Hands resetStatics to GameStatics under this class's name, so the counters above are put back to
// zero together with the other registered statics.
static const GameStatics::Registration s_statics("Monster", &Monster::resetStatics);

namespace {

constexpr engine::Color3B WHITE{255, 255, 255};

// A sprite of a frame of the loaded sheets; an empty one when the pack lacks it, so that a
// missing picture shows nothing instead of leaving a null in the monster.
engine::Sprite* frameSprite(const std::string& frame) {
    engine::Sprite* sprite = nullptr;
    if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame))
        sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

engine::Animate* animate(engine::Animation* animation) {
    return engine::Animate::create(animation);
}

// Builds a new Animation on every call, so setting the delay here leaves the animations cached by
// getAnimation() untouched.
engine::Animate* animateFrames(int frameCount, const char* pattern, float delay) {
    engine::Animation* animation = Monster::createAnimation(frameCount, pattern);
    animation->setDelayPerUnit(delay);
    return animate(animation);
}

// The five-step fade out and in that a dying monster and its dots blink with.
engine::FiniteTimeAction* deathBlink() {
    // Five steps of 0.2 s make one second and end faded out. Each target needs its own action,
    // which is why die() calls this once for the sprite, once for the radar point and once for the
    // shadow.
    return engine::Sequence::create(engine::FadeOut::create(0.2f), engine::FadeIn::create(0.2f),
                                    engine::FadeOut::create(0.2f), engine::FadeIn::create(0.2f),
                                    engine::FadeOut::create(0.2f));
}

// An effect played once where it stands, then faded out and removed.
engine::FiniteTimeAction* playOnceAndVanish(engine::Animate* frames, float fade) {
    return engine::Sequence::create(frames, engine::FadeOut::create(fade), engine::RemoveSelf::create());
}

// HP and damage are computed in 64 bits and brought back here, so a large value saturates instead
// of wrapping: 2,000,000,000 doubled is 4,000,000,000 and comes back as 2,147,483,647.
int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Gives the effect of the jewel in the hero's gun if it is of the asked type, else -1. A jewel
// with effect 0 still counts as present, so callers test the sign and not for zero.
int jewelEffectOfHeroWeapon(const Hero* hero, Jewel::JewelType type) {
    if (!hero || !hero->m_ptrWeapon) return -1;
    const Jewel* jewel = hero->m_ptrWeapon->getJewel();
    if (!jewel || jewel->getJewelType() != type) return -1;
    return jewel->getJewelEffect();
}

BattleField* battleField() {
    return BattleField::s_ptrBattleField;
}

} // namespace

// ============================================================================================
// Creation and the per-frame step
// ============================================================================================

Monster* Monster::createMonster(MonsterType type, bool boss) {
    // A monster that fails to initialise is deleted directly, as it was never autoreleased. A good
    // one is returned autoreleased: it has to be added to a parent or retained, or it goes with
    // the pool.
    auto* monster = new Monster();
    if (!monster->initWithType(type, boss)) {
        delete monster;
        return nullptr;
    }
    monster->autorelease();
    return monster;
}

bool Monster::init() {
    return Node::init();
}

bool Monster::initWithType(MonsterType type, bool boss) {
    // The kind is checked first because it is the index into the per-kind tables used from here
    // on.
    if (!isValidKind(type) || !init()) return false;
    m_eType = type;
    m_nHP = m_nMaxHP = getHP(Player::getInstance()->Stage());
    m_bFacingRight = false;
    m_bBoss = boss;
    m_eState = STATE_READY;
    m_fRadarRatioX = m_fRadarRatioY = 1.f;

    m_ptrSprite = frameSprite(m_pMonsterPic[type]);
    addChild(m_ptrSprite);
    // The anchor is the foot point, so the node's position is where the monster stands. The side
    // the anchor was made for is remembered next to it, and setFlip() mirrors it only when that
    // side changes.
    m_ptrSprite->setAnchorPoint(footAnchor(type, ANCHOR_WALK, m_ptrSprite->getContentSize(), m_bFacingRight));
    m_bAnchorFacingRight = m_bFacingRight;
    if (type == MONSTER_ICE_DRAGON) m_ptrSprite->setColor(COLOR_ICE);
    // The node takes the picture's size because canBeAttacked() and the radar measure with the
    // node's content size.
    setContentSize(m_ptrSprite->getContentSize());

    if (boss) {
        // Widened before the multiplication so that a boss's HP stops at the int limit instead of
        // turning negative.
        m_nHP = m_nMaxHP = clampToInt(static_cast<int64_t>(m_nMaxHP) * BOSS_HP_MULTIPLIER);
        m_ptrRadarPoint = frameSprite(BOSS_ICON_FRAME);
        m_ptrRadarPoint->setScale(BOSS_RADAR_SCALE);
        setScale(BOSS_SCALE);
    } else {
        m_ptrRadarPoint = frameSprite(RADAR_MONSTER_FRAME);
    }

    // The new monster has no parent yet, so this is the battlefield's layer. Without one the bar
    // and the shadow are still made and kept, but stay unattached.
    BattleLayer* layer = getBattleLayer();
    const float spriteHeight = m_ptrSprite->getContentSize().height;
    m_ptrLifeBar = frameSprite(LIFE_BAR_FRAME);
    m_ptrLifeBarFill = frameSprite(LIFE_FILL_FRAME);
    // Anchored at its left end, so the horizontal scaling in beAttacked() empties the bar from the
    // right.
    m_ptrLifeBarFill->setAnchorPoint({0.f, 0.5f});
    m_ptrLifeBarFill->setPosition(2.f, 4.5f);
    m_ptrLifeBar->addChild(m_ptrLifeBarFill);
    // Measured from the feet to 20 above the head. A picture 200 high with its foot anchor at 0.1
    // has its head at 180, so the bar sits at 200; for a boss a fifth of the height, 40, is added,
    // giving 240.
    m_lifeBarOffset = {0.f, getMonsterHeadTop() + 20.f};
    if (boss)
        m_lifeBarOffset.y += 0.2f * spriteHeight;
    else if (type == MONSTER_GHOST || isDragon())
        m_lifeBarOffset.y -= 30.f;
    else if (type == MONSTER_DEMON)
        m_lifeBarOffset.y += 20.f;
    if (boss) {
        engine::Sprite* icon = frameSprite(BOSS_ICON_FRAME);
        icon->setAnchorPoint({1.f, 0.5f});
        icon->setPosition(-1.f, m_ptrLifeBar->getContentSize().height / 2.f);
        m_ptrLifeBar->addChild(icon);
    }
    if (layer && layer->getLifeBarLayer()) layer->getLifeBarLayer()->addChild(m_ptrLifeBar.get());

    m_ptrShadow = frameSprite(SHADOW_FRAME);
    m_ptrShadow->setAnchorPoint({0.5f, 0.545f});
    // The full shadow size for this picture's width. floating() shrinks the shadow to half of it,
    // and unFloating() and die() bring it back to this value.
    m_fShadowScale = m_ptrSprite->getContentSize().width / SHADOW_BASE_WIDTH;
    m_ptrShadow->setScale(SHADOW_START_SCALE * m_fShadowScale);
    if (layer && layer->getShadowLayer()) layer->getShadowLayer()->addChild(m_ptrShadow.get());

    setFlip();

    // Fills the cache for the hurt and death animations now; the other slots are built when first
    // asked for.
    getAnimation(ANIM_HURT);
    getAnimation(ANIM_DIE);

    if (type == MONSTER_DEMON) {
        // The claw is a hidden child that showClaw() shows during an attack. It stays null when
        // the armature can't be created, so its users test it.
        m_ptrAttackEffect = engine::Armature::create(DEMON_CLAW_ARMATURE);
        if (m_ptrAttackEffect) {
            m_ptrAttackEffect->setAnchorPoint({0.5f, 0.5f});
            m_ptrAttackEffect->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
            m_ptrAttackEffect->setVisible(false);
            addChild(m_ptrAttackEffect);
        }
    }
    // Taken only after the kind was accepted, so a refused monster uses up no number. The first
    // one after a reset is 1.
    m_nId = ++s_nNextId;
    BATTLE_LOG("monster_spawned",
               {{"monster", m_nId}, {"kind", static_cast<int>(m_eType)}, {"boss", m_bBoss}, {"hp", m_nHP}});
    return true;
}

Monster::~Monster() {
    detachEffects();
}

// These three hang on other nodes than the monster, so removing the monster would leave them on
// screen. Both cleanup() and the destructor call this; the parent test lets the second call find
// nothing to do.
void Monster::detachEffects() {
    for (engine::Sprite* sprite : {m_ptrRadarPoint.get(), m_ptrLifeBar.get(), m_ptrShadow.get()})
        if (sprite && sprite->getParent()) sprite->removeFromParentAndCleanup(true);
}

void Monster::cleanup() {
    detachEffects();
    Node::cleanup();
}

void Monster::setPosition(const engine::Vec2& position) {
    Node::setPosition(position);
}

void Monster::update(float /*dt*/) {
    // Depth follows the foot line: y 0 gives z 100, y 150 gives 50 and y 300 gives 0, so a monster
    // lower on the field is drawn in front. While hurt it keeps the z it had.
    const double y = std::round(static_cast<double>(getPositionY()));
    const int z = static_cast<int>((300.0 - y) / 3.0);
    if (z != getLocalZOrder() && m_eState != STATE_HURT) setLocalZOrder(z);
    updateMonsterInRadar();
    if (!m_ptrShadow) return;
    // In the air the life bar moves by its own actions, so it must not be put back over the feet
    // here. The shadow takes its x from the bar and its y from the ground position.
    if (m_eState == STATE_FLOATING || m_eState == STATE_LANDING) {
        m_ptrShadow->setPosition(m_ptrLifeBar ? m_ptrLifeBar->getPositionX() : getPositionX(),
                                 getPositionY());
    } else {
        m_ptrShadow->setPosition(getPosition());
        setLifeBarPosX();
    }
}

// Builds a slot's animation on first use and keeps it for the life of the monster. The result is
// shared by later calls, so code that needs another frame delay has to build its own with
// createAnimation(), as floating() does.
engine::Animation* Monster::getAnimation(AnimationSlot slot) {
    if (m_animations[slot]) return m_animations[slot].get();
    const Animations& a = ANIMATIONS[m_eType];
    engine::Animation* animation = nullptr;
    switch (slot) {
    case ANIM_ATTACK:
        animation = createAnimation(a.attack.frames, a.attack.pattern);
        break;
    case ANIM_IDLE:
        animation = createAnimation(a.idle.frames, a.idle.pattern);
        break;
    case ANIM_WALK:
        animation = createAnimation(a.walk.frames, a.walk.pattern);
        // walk() uses the length of this animation as the time for its step, so the delay sets how
        // fast the monster covers ground as well as how fast its legs move.
        animation->setDelayPerUnit(m_eType == MONSTER_VAMPIRE || m_eType == MONSTER_DEMON
                                       ? HEAVY_WALK_FRAME_DELAY
                                       : WALK_FRAME_DELAY);
        break;
    case ANIM_HURT:
        animation = createAnimation(m_beAttackedFrameNum[m_eType], m_pMonsterBeAttackedPic[m_eType]);
        break;
    case ANIM_DIE:
        animation = createAnimation(m_dieFrameNum[m_eType], m_pMonsterDiePic[m_eType]);
        break;
    case ANIM_COUNT:
        break;
    }
    m_animations[slot] = animation;
    return animation;
}

int Monster::getDamage(int stage) const {
    return damage(m_eType, m_bBoss, stage, Player::getInstance()->Stage());
}

// Frame names are made from the pattern for positions 1 to frameCount, with frameNumberAt() giving
// the number for each position. The delay is only a starting value, which callers may replace.
engine::Animation* Monster::createAnimation(int frameCount, const char* pattern) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 1; i <= frameCount; ++i)
        frames.push_back(
            cache.getSpriteFrameByName(frameName(pattern, frameNumberAt(pattern, frameCount, i))));
    return engine::Animation::createWithSpriteFrames(frames, FRAME_DELAY);
}

// Picks the column of the foot anchors from the current state. Code that changes both state and
// picture must therefore set m_eState before it calls setFirstFrame(), or the feet are placed for
// the old pose.
Monster::AnchorColumn Monster::anchorColumnForState() const {
    switch (m_eState) {
    case STATE_IDLE:
        return ANCHOR_IDLE;
    case STATE_WALK:
        return ANCHOR_WALK;
    case STATE_ATTACK:
        return ANCHOR_ATTACK;
    case STATE_HURT:
        return ANCHOR_HURT;
    case STATE_DYING:
    case STATE_DEAD:
        return ANCHOR_DIE;
    case STATE_FLOATING:
    case STATE_LANDING:
        // Ghosts and laser monsters float in a pose anchored like being hurt; the other kinds
        // share the anchor of the death pose.
        return m_eType == MONSTER_GHOST || m_eType == MONSTER_LASER ? ANCHOR_HURT : ANCHOR_DIE;
    default:
        // Waiting and frozen monsters stand as when idle.
        return ANCHOR_IDLE;
    }
}

// Looks in the monster's own small table before asking the shared cache by name. When the table is
// full a new frame is still returned, only not remembered, and a frame that isn't found takes no
// slot.
engine::SpriteFrame* Monster::findFirstFrame(const char* pattern, int frameNumber) {
    for (const FirstFrame& known : m_firstFrames)
        if (known.frame && known.pattern == pattern && known.number == frameNumber) return known.frame.get();
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName(pattern, frameNumber));
    if (!frame) return nullptr;
    for (FirstFrame& slot : m_firstFrames)
        if (!slot.frame) {
            slot = {pattern, frameNumber, frame};
            break;
        }
    return frame;
}

// Changes the picture and everything measured from it: content size, foot anchor and the side that
// anchor was made for. It reads m_eState and m_bFacingRight, so both should be up to date before
// the call.
void Monster::setFirstFrame(const char* pattern, int frameNumber) {
    if (!m_ptrSprite) return;
    engine::SpriteFrame* frame = findFirstFrame(pattern, frameNumber);
    if (!frame) return; // a frame the pack lacks leaves the monster as it was
    m_ptrSprite->setSpriteFrame(frame);
    setContentSize(m_ptrSprite->getContentSize());
    m_ptrSprite->setAnchorPoint(
        footAnchor(m_eType, anchorColumnForState(), frame->getOriginalSize(), m_bFacingRight));
    m_bAnchorFacingRight = m_bFacingRight;
    // Frame 1 starts a new pose on the ground, so the sprite drops back to the node's origin. A
    // floating monster is left out, since it would jump down in mid-air; the landing frames have
    // higher numbers and keep the height of the bounce.
    if (frameNumber == 1 && m_eState != STATE_FLOATING) {
        m_ptrSprite->setPosition(0.f, 0.f);
        if (m_ptrShadow) m_ptrShadow->setPosition(getPosition());
    }
}

// ============================================================================================
// Queries
// ============================================================================================

BattleLayer* Monster::getBattleLayer() const {
    // Asked several times a frame by every monster: the layer is a final class, so its exact
    // type says it all (a dynamic cast walked the type tree each time).
    engine::Node* parent = getParent();
    if (parent && typeid(*parent) == typeid(BattleLayer)) return static_cast<BattleLayer*>(parent);
    // Reached when the monster has no battle layer as parent, for example while initWithType() is
    // still building it. The result is null when there is no battlefield either.
    BattleField* field = battleField();
    return field ? field->m_ptrBattleLayer : nullptr;
}

Hero* Monster::getHero() const {
    BattleLayer* layer = getBattleLayer();
    return layer ? layer->getHero() : nullptr;
}

// A monster that is dying or dead can't be hit. One that is no longer alive but has not begun to
// die, such as one killed in the air, can be hit only while it is the layer's BBQ target.
bool Monster::canBeAttacked() const {
    if (m_eState == STATE_DYING || m_eState == STATE_DEAD) return false;
    if (!isAlive()) {
        BattleLayer* layer = getBattleLayer();
        if (!layer || layer->m_ptrBBQTarget != this) return false;
    }
    const float x = getPositionX();
    const float halfWidth = getContentSize().width / 2.f;
    // The picture's edges count, not its middle: with a width of 100, a monster can be hit until
    // its foot point is more than 50 beyond either limit.
    return x + halfWidth >= ATTACKABLE_LEFT && x - halfWidth <= ATTACKABLE_RIGHT;
}

bool Monster::outOfField() const {
    return getPositionX() < 0.f || getPositionX() > FIELD_WIDTH;
}

// The vector from the monster to the hero: positive x means he is to the right, positive y that he
// is higher on the field. It is more than a query, as a distance of DISENGAGE_DISTANCE or more
// ends the engagement. Without a battle layer as parent, or without a hero, it is zero.
engine::Vec2 Monster::getHeroDistance() {
    auto* layer = dynamic_cast<BattleLayer*>(getParent());
    Hero* hero = layer ? layer->getHero() : nullptr;
    if (!hero) return {0.f, 0.f};
    const engine::Vec2 d = hero->getPosition() - getPosition();
    if (std::fabs(d.x) >= DISENGAGE_DISTANCE) m_bEngaged = false;
    return d;
}

// The hero must be on the side the monster faces, within its attack distance and close enough in
// height. A hero at exactly the same x counts as being on the left.
bool Monster::isHeroInAttackRange() {
    const engine::Vec2 d = getHeroDistance();
    if (m_bFacingRight != (d.x > 0.f)) return false;
    if (std::fabs(d.x) > static_cast<float>(getAttackDistanceInPixelUnit())) return false;
    if (std::fabs(d.y) > ATTACK_RANGE_Y) return false;
    // A naga's poison drops below her own foot line, so she attacks only a hero standing lower
    // than she does.
    return m_eType != MONSTER_NAGA || d.y < 0.f;
}

// Concerns only the kinds that fight from a distance; for close combat kinds the answer is no at
// once. Both distances have to be below their limits.
bool Monster::isMageTooClose() {
    if (isCloseCombat()) return false;
    const engine::Vec2 d = getHeroDistance();
    return std::fabs(d.x) < static_cast<float>(getKeepAwayDistance()) && std::fabs(d.y) < MAGE_TOO_CLOSE_Y;
}

float Monster::getMonsterHeadTop() const {
    // The distance from the feet to the top of the picture, before the node's own scale: 200 high
    // with the anchor at 0.1 gives 180. It follows the current frame and anchor, so it changes
    // with the pose.
    if (!m_ptrSprite) return 0.f;
    return m_ptrSprite->getContentSize().height * (1.f - m_ptrSprite->getAnchorPoint().y);
}

// ============================================================================================
// Walking, idling and attacking
// ============================================================================================

int Monster::getVerticalStep() const {
    // The step up or down the field grows more slowly than the walking speed: speed 40 gives 30,
    // speed 140 gives 45 and speed 240 gives 60.
    const float speed = static_cast<float>(getMoveSpeedInPixelUnit());
    return static_cast<int>(((speed - 40.f) / 200.f + 1.f) * 30.f);
}

// Makes one step that lasts exactly one walk cycle and ends in ready(). A step with a horizontal
// part turns the monster that way; a purely vertical one turns it towards the hero.
void Monster::walk(const engine::Vec2& requested) {
    m_eState = STATE_WALK;
    engine::Vec2 step = requested;
    const float speed = static_cast<float>(getMoveSpeedInPixelUnit());
    if (step.x > speed) step.x = speed;
    if (step.y > MAX_STEP_Y) step.y = MAX_STEP_Y;
    if (step.x != 0.f)
        m_bFacingRight = step.x > 0.f;
    else
        m_bFacingRight = getHeroDistance().x > 0.f;
    setFlip();
    stopActions();
    setFirstFrame(ANIMATIONS[m_eType].walk.pattern, 1);
    engine::Animation* walking = getAnimation(ANIM_WALK);
    m_ptrSprite->runAction(animate(walking));
    // The node moves while the sprite plays the cycle. Both take the same time, so the callback
    // comes when the legs have finished.
    runAction(engine::Sequence::create(engine::MoveBy::create(walking->getDuration(), step),
                                       engine::CallFunc::create([this] { ready(); })));
    leaveAttackers();
    logState();
}

// Walks towards the middle of the field. Close to the middle the monster keeps the direction it
// faces, otherwise it would turn round each time it crossed the line.
void Monster::walkInAhead() {
    const float x = getPositionX();
    const float speed = static_cast<float>(getMoveSpeedInPixelUnit());
    float step;
    if (std::fabs(x - FIELD_MIDDLE) < MIDDLE_BAND)
        step = m_bFacingRight ? speed : -speed;
    else
        step = x <= FIELD_MIDDLE ? speed : -speed;
    walk({step, 0.f});
}

// Closes one axis per step: the horizontal one while it is the longer and still beyond attack
// distance, else the vertical one. With the hero already in range the monster idles instead.
void Monster::walkToHero() {
    if (isHeroInAttackRange()) {
        idle();
        return;
    }
    const engine::Vec2 d = getHeroDistance();
    const float speed = static_cast<float>(getMoveSpeedInPixelUnit());
    engine::Vec2 step;
    if (std::fabs(d.x) > std::fabs(d.y) &&
        std::fabs(d.x) > static_cast<float>(getAttackDistanceInPixelUnit())) {
        step.x = d.x >= 0.f ? speed : -speed;
        if (std::fabs(d.x) < speed) step.x /= 2.f;
    } else {
        const float v = static_cast<float>(getVerticalStep());
        step.y = d.y >= 0.f ? v : -v;
        // A hero nearer than one step gets half a step, which limits the overshoot: with a
        // vertical step of 30 and the hero 20 above, the monster moves 15. The horizontal step is
        // halved by the same rule.
        if (std::fabs(d.y) < v) step.y /= 2.f;
    }
    walk(step);
}

bool Monster::isBattleStarted() const {
    BattleField* field = battleField();
    return field && field->isBattleStarted();
}

void Monster::idle() {
    const bool wander = Util::random(0, 1) != 0;
    // Half of the idles become a short walk up or down. A charging laser monster is kept out,
    // because a walk ends in ready(), which clears the charge, and the shot would be lost.
    if (wander && m_nLaserCharge == 0 && isBattleStarted()) {
        int v = getVerticalStep();
        if (Util::random(0, 1) == 0) v = -v;
        const float y = getPositionY();
        // A step that would leave the field is turned round: from y 10 a step of -30 would end at
        // -20, so the monster goes up to 40.
        if (y + static_cast<float>(v) < 0.f || y + static_cast<float>(v) > FIELD_HEIGHT) v = -v;
        walk({0.f, static_cast<float>(v)});
        return;
    }
    m_eState = STATE_IDLE;
    const bool charging = m_nLaserCharge != 0;
    int repeats;
    if (charging)
        repeats = 2;
    else if (m_bBoss || m_eType == MONSTER_LASER || m_eType == MONSTER_DEMON || isDragon())
        repeats = Util::random(1, 2);
    else
        repeats = Util::random(1, 3);
    setFirstFrame(ANIMATIONS[m_eType].idle.pattern, 1);
    engine::Animation* idling = getAnimation(ANIM_IDLE);
    const float duration = idling->getDuration();
    // The warning before a laser shot: two idle cycles, each fading to the charge colour and back.
    // With a cycle of 0.5 s the shot follows after one second. This branch ends in attack(), not
    // in ready().
    if (charging) {
        const float half = duration / 2.f;
        m_ptrSprite->runAction(engine::Repeat::create(
            engine::Spawn::create(animate(idling),
                                  engine::Sequence::create(engine::TintTo::create(half, COLOR_CHARGE),
                                                           engine::TintTo::create(half, WHITE))),
            static_cast<unsigned>(repeats)));
        runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(repeats) * duration),
                                           engine::CallFunc::create([this] { attack(); })));
    } else {
        m_ptrSprite->runAction(engine::Repeat::create(animate(idling), static_cast<unsigned>(repeats)));
        runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(repeats) * duration),
                                           engine::CallFunc::create([this] { ready(); })));
    }
    leaveAttackers();
    logState();
}

// The entry to an attack. Every kind but the laser monster strikes at once; that one marks itself
// as charging and idles, and the end of that idle calls attack(). A second call during the charge
// does nothing.
void Monster::attackOrPrepare() {
    if (m_eType != MONSTER_LASER) {
        attack();
        return;
    }
    if (m_nLaserCharge != 0) return;
    m_nLaserCharge = LASER_CHARGING;
    idle();
    auto& audio = engine::Audio::getInstance();
    // The effects volume belongs to all sounds, so the old value is put back as soon as the
    // warning has been started.
    const float volume = audio.getEffectsVolume();
    audio.setEffectsVolume(0.6f);
    Util::playSound("Audio/battle/lazer_warning.ogg", true);
    audio.setEffectsVolume(volume);
}

// Asks for the hero when the blow lands, not when the attack begins, so one who has gone in
// between is simply not hit.
void Monster::hitHero() {
    if (Hero* hero = getHero()) hero->beAttacked(this);
}

// Plays the attack on the sprite, followed by idle(), while the blow or shot waits on the node for
// the moment that fits the kind. Anything that calls stopActions() first, such as a hurt animation
// or a freeze, cancels the pending blow as well.
void Monster::attack() {
    m_eState = STATE_ATTACK;
    m_bEngaged = true;
    auto* layer = dynamic_cast<BattleLayer*>(getParent());
    Hero* hero = layer ? layer->getHero() : nullptr;
    if (!hero || hero->m_nHP <= 0) return;

    setFirstFrame(ANIMATIONS[m_eType].attack.pattern, 1);
    engine::Animation* attacking = getAnimation(ANIM_ATTACK);
    // Ends what is left of the walk or idle. Its pending callback would otherwise call ready() in
    // the middle of the attack.
    stopActions();
    m_ptrSprite->runAction(
        engine::Sequence::create(animate(attacking), engine::CallFunc::create([this] { idle(); })));

    auto wait = [](float seconds) { return engine::DelayTime::create(seconds); };
    auto call = [](std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); };
    switch (m_eType) {
    case MONSTER_ZOMBIE:
        runAction(engine::Sequence::create(wait(0.415f), call([this] { hitHero(); })));
        break;
    case MONSTER_GHOST:
        runAction(engine::Sequence::create(wait(0.498f), call([this] { hitHero(); })));
        break;
    case MONSTER_GOBLIN:
        runAction(engine::Sequence::create(wait(0.498f), call([this] {
                                               if (BattleLayer* l = getBattleLayer()) goblinThrowBomb(l);
                                           })));
        break;
    case MONSTER_VAMPIRE:
        runAction(engine::Sequence::create(wait(0.415f), call([this] {
                                               if (BattleLayer* l = getBattleLayer()) vampireCastBall(l);
                                           })));
        break;
    case MONSTER_NAGA:
        runAction(engine::Sequence::create(wait(0.415f), call([this] {
                                               if (BattleLayer* l = getBattleLayer()) nagaCastPoison(l);
                                               nagaCharging();
                                           })));
        break;
    case MONSTER_LASER:
        runAction(engine::Sequence::create(wait(0.415f), call([this] {
                                               if (BattleLayer* l = getBattleLayer()) LaserAttack(l);
                                           }),
                                           wait(0.25f)));
        break;
    case MONSTER_DEMON:
        // The claw appears after 0.083 s and the hit follows 0.415 s later, so it lands 0.498 s
        // after the start.
        runAction(engine::Sequence::create(wait(0.083f), call([this] { showClaw(); }), wait(0.415f),
                                           call([this] { hitHero(); })));
        break;
    case MONSTER_DRAGON:
    case MONSTER_ICE_DRAGON:
        runAction(engine::Sequence::create(wait(0.498f), call([this] {
                                               if (BattleLayer* l = getBattleLayer()) dragonCastBall(l);
                                           })));
        break;
    }
    flashRadarPoint();
    joinAttackers();
    logState();
}

// The claw is placed and mirrored each time it is shown, as the monster may have turned since the
// last attack, and its animation starts again from the beginning.
void Monster::showClaw() {
    if (!m_ptrAttackEffect) return;
    m_ptrAttackEffect->setPosition(m_bFacingRight ? -180.f : 180.f, 258.f);
    m_ptrAttackEffect->setScaleX(m_bFacingRight ? 1.f : -1.f);
    m_ptrAttackEffect->setVisible(true);
    m_ptrAttackEffect->playByIndex(0);
}

void Monster::hideClaw() {
    if (m_ptrAttackEffect) m_ptrAttackEffect->setVisible(false);
}

// The common end of a walk, an idle, a hurt, a landing and a freeze. It breaks the ice first,
// which puts a living frozen monster in STATE_READY, then either sends a monster without life to
// dead(), lets an enraged one act at once, or leaves it ready for its next order.
void Monster::ready() {
    if (m_ptrShadow) m_ptrShadow->setPosition(getPosition());
    unFreeze();
    if (!isAlive()) {
        dead();
        return;
    }
    if (m_bEnraged) {
        // An enraged monster answers a hit without waiting: it attacks if the hero is in range,
        // else walks towards him. m_bEnraged stays set here, so further hits don't make it flinch.
        if (m_eState == STATE_HURT) {
            if (isHeroInAttackRange() && m_nLaserCharge == 0)
                attackOrPrepare();
            else
                walkToHero();
            return;
        }
        // Without a laser charge, rage passes after an attack, or by chance in one of three calls.
        if ((m_eState == STATE_ATTACK || Util::random(0, 2) == 0) && m_nLaserCharge == 0) m_bEnraged = false;
    }
    m_eState = STATE_READY;
    m_nLaserCharge = 0;
    leaveAttackers();
    logState();
}

// ============================================================================================
// The ranged attacks
// ============================================================================================

engine::Vec2 Monster::castOffset(float dx, float dy) const {
    // Offsets are written for a monster facing right and mirrored in x for the other side: the
    // goblin's start of 90, 100 becomes -90, 100.
    return {m_bFacingRight ? dx : -dx, dy};
}

// Creates the projectile at an offset from the thrower's feet and tells it who threw it. The
// flight is left to the caller, whose moves are relative and so start from this point.
Bomb* Monster::throwBomb(const char* frame, const engine::Vec2& offset) {
    Bomb* bomb = Bomb::create(frame);
    if (!bomb) return nullptr;
    bomb->setMonster(this);
    bomb->setPosition(getPosition() + castOffset(offset.x, offset.y));
    return bomb;
}

// The burst and the dismissal at the end of a bomb's flight; the thrower may be gone by then.
engine::FiniteTimeAction* Monster::bombLanding(Bomb* bomb, bool shake, bool landed) {
    // The monster is held weakly, while the bomb can be a plain pointer because this action runs
    // on the bomb itself. The burst reads the bomb's position, so it is made before the bomb is
    // dismissed.
    engine::WeakRef<Monster> self(this);
    return engine::CallFunc::create([self, bomb, shake, landed] {
        if (shake && battleField()) battleField()->shakeWorldAbit();
        if (Monster* thrower = self.get()) thrower->playBombExplodeAnimation(bomb, landed);
        bomb->dismiss();
    });
}

// The bomb starts 100 above the feet and 90 ahead, and its arc ends 270 further and 90 lower: it
// lands 360 ahead and 10 above the foot line. On the way it makes three full turns in 0.9 s,
// forwards or backwards by side.
void Monster::goblinThrowBomb(BattleLayer* /*layer*/) {
    Bomb* bomb = throwBomb("gebulin_qiu.png", {90.f, 100.f});
    if (!bomb) return;
    bomb->setAnchorPoint({0.5f, 0.4f});
    engine::BezierConfig curve;
    curve.controlPoint1 = castOffset(135.f, 80.f);
    curve.controlPoint2 = castOffset(135.f, 80.f);
    curve.endPosition = castOffset(270.f, -90.f);
    bomb->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::BezierBy::create(0.9f, curve),
                              engine::RotateBy::create(0.9f, m_bFacingRight ? 1080.f : -1080.f)),
        bombLanding(bomb, true, true)));
    Util::playSound("Audio/battle/magic_ball.ogg", true);
}

// The ball flies level for one second, from 120 to 420 ahead, and is then dismissed without a
// burst. Its ten rounds of four frames last 1.68 s, longer than the flight, so the picture never
// stands still.
void Monster::vampireCastBall(BattleLayer* /*layer*/) {
    Bomb* bomb = throwBomb("xixuegui-d-0001.png", {120.f, 90.f});
    if (!bomb) return;
    bomb->setAnchorPoint({m_bFacingRight ? 0.65f : 0.35f, 0.5f});
    bomb->setFlippedX(!m_bFacingRight);
    bomb->setScale(0.8f);
    bomb->runAction(engine::Sequence::create(engine::MoveBy::create(1.f, castOffset(300.f, 0.f)),
                                             engine::CallFunc::create([bomb] { bomb->dismiss(); })));
    bomb->runAction(engine::Repeat::create(animateFrames(4, "xixuegui-d-000%d.png", 0.042f), 10));
    Util::playSound("Audio/battle/magic_ball.ogg", true);
}

// The poison starts 50 above the feet and drops 60, so it ends 10 below the naga's foot line and
// 350 ahead. This is why isHeroInAttackRange() wants the hero below her. It bursts without shaking
// the field.
void Monster::nagaCastPoison(BattleLayer* /*layer*/) {
    Bomb* bomb = throwBomb("duyao_faqiu0001.png", {150.f, 50.f});
    if (!bomb) return;
    bomb->setAnchorPoint({m_bFacingRight ? 0.65f : 0.35f, 0.5f});
    bomb->setFlippedX(!m_bFacingRight);
    engine::BezierConfig curve;
    curve.controlPoint1 = castOffset(100.f, 10.f);
    curve.controlPoint2 = castOffset(100.f, 10.f);
    curve.endPosition = castOffset(200.f, -60.f);
    bomb->runAction(
        engine::Sequence::create(engine::BezierBy::create(0.7f, curve), bombLanding(bomb, false, false)));
    bomb->runAction(engine::Repeat::create(animateFrames(4, "duyao_faqiu000%d.png", 0.042f), 10));
    Util::playSound("Audio/battle/magic_ball.ogg", true);
}

// The ball goes from 150 ahead and 90 up to 450 ahead and 20 below the feet in 0.6 s. Both dragons
// share this path and differ only in their pictures.
void Monster::dragonCastBall(BattleLayer* /*layer*/) {
    const bool ice = m_eType == MONSTER_ICE_DRAGON;
    Bomb* bomb = throwBomb(ice ? "ice_ball_1.png" : "dragon_ball_1.png", {150.f, 90.f});
    if (bomb) {
        bomb->setAnchorPoint({m_bFacingRight ? 0.75f : 0.25f, 0.37f});
        bomb->setFlippedX(!m_bFacingRight);
        bomb->setScale(0.8f);
        bomb->runAction(engine::Sequence::create(engine::MoveBy::create(0.6f, castOffset(300.f, -110.f)),
                                                 bombLanding(bomb, true, false)));
        bomb->runAction(engine::Repeat::create(
            animateFrames(3, ice ? "ice_ball_%d.png" : "dragon_ball_%d.png", 0.042f), 10));
    }
    // The flame at the mouth is a child of the monster and moves with it, unlike the ball. It is
    // played even if no ball could be made, and removes itself after its eight frames.
    engine::Sprite* mouth = frameSprite(ice ? "ice_mouth_1.png" : "heilong_zuihuoyan0001.png");
    mouth->setPosition(castOffset(150.f, 90.f));
    mouth->setAnchorPoint({m_bFacingRight ? 0.7f : 0.3f, 0.4f});
    mouth->setFlippedX(!m_bFacingRight);
    addChild(mouth);
    mouth->runAction(engine::Sequence::create(
        animateFrames(8, ice ? "ice_mouth_%d.png" : "heilong_zuihuoyan000%d.png", FRAME_DELAY),
        engine::RemoveSelf::create()));
    Util::playSound("Audio/battle/dragon_breath.ogg", true);
}

// The rectangle begins a little behind the point the bullet gives and reaches away from the
// monster. With that point at x 700 it starts at 650 when facing right, and at 20 when facing
// left.
engine::Rect Monster::laserBeamRect(const engine::Point& p) const {
    return {m_bFacingRight ? p.x - 50.f : p.x - 680.f, p.y - 45.f, LASER_BEAM_WIDTH, LASER_BEAM_HEIGHT};
}

// Touching is not enough: the middle line of the beam must also pass through the hero's body,
// taken as 60 wide and from 30 to 170 above his feet. With his feet at y 100, a beam centred at
// 200 can hit, while one centred at 120 misses even if its edge overlaps him.
bool Monster::laserBeamHits(const engine::Rect& beam, const engine::Point& heroPosition) {
    const engine::Rect box{heroPosition.x - 30.f, heroPosition.y + 30.f, 60.f, 140.f};
    const float middle = beam.origin.y + beam.size.height / 2.f;
    return beam.intersectsRect(box) && middle > box.getMinY() && middle < box.getMaxY();
}

void Monster::LaserAttack(BattleLayer* /*layer*/) {
    // The charge is spent, so the idle that follows the attack is an ordinary one and the next
    // shot needs a new warning.
    m_nLaserCharge = 0;
    Util::playSound("Audio/hero/lasergun.ogg", true);
    // The beam is drawn by its bullet; whether it reaches the hero is measured from where the
    // bullet puts it, a quarter of a second after it starts.
    Bullet* laser = Bullet::create(Bullet::Laser_Bullet, nullptr, this);
    if (!laser) return;
    const engine::Rect beam = laserBeamRect(laser->getBulletPosition("LaserArmature"));
    // The rectangle is fixed when the beam starts, but the hero's position is read 0.25 s later,
    // so he can still step out of it. The check waits on the monster: if its actions are stopped
    // before that, the beam does no harm.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(0.25f), engine::CallFunc::create([this, beam] {
                                     Hero* hero = getHero();
                                     if (hero && laserBeamHits(beam, hero->getPosition()))
                                         hero->beAttacked(this);
                                 })));
}

// A glow at the naga's side that goes with the cast. It stays hidden for one frame delay, then
// plays once as her child and removes itself.
void Monster::nagaCharging() {
    engine::Sprite* glow = frameSprite("duyao_guang100040001.png");
    glow->setPosition(m_bFacingRight ? -38.f : 38.f, 94.f);
    glow->setFlippedX(!m_bFacingRight);
    glow->setScale(0.9f);
    glow->setVisible(false);
    addChild(glow);
    glow->runAction(engine::Sequence::create(
        engine::DelayTime::create(FRAME_DELAY), engine::Show::create(),
        playOnceAndVanish(animateFrames(4, "duyao_guang10004000%d.png", FRAME_DELAY), 0.05f)));
}

// Shows the burst of a projectile where it is now. It hangs on the battle layer because the
// projectile is dismissed right afterwards, and a kind whose table row has no pattern gets neither
// burst nor sound.
void Monster::playBombExplodeAnimation(Bomb* bomb, bool landed) {
    BattleLayer* layer = getBattleLayer();
    if (!bomb || !layer) return;
    // Row 0 holds the burst for a bomb that came down on the ground; any other burst uses the row
    // of the thrower's kind.
    const FramePattern& row = PROJECTILE_EXPLOSION[landed ? 0 : m_eType];
    if (!row.pattern) return;
    engine::Sprite* burst = frameSprite(frameName(row.pattern, frameNumberAt(row.pattern, row.frames, 1)));
    burst->setPosition(bomb->getPosition());
    layer->addChild(burst, EFFECT_Z);
    engine::Animate* frames = animateFrames(row.frames, row.pattern, FRAME_DELAY);
    const char* sound = nullptr;
    switch (m_eType) {
    case MONSTER_GOBLIN:
        burst->setAnchorPoint({0.5f, 0.44f});
        sound = "Audio/battle/bomb.ogg";
        break;
    case MONSTER_VAMPIRE:
        burst->setScale(0.8f);
        // The growth from 0.8 to 1.2 lasts 0.04 s longer than the frames, so it runs on into the
        // 0.05 s fade and the burst doesn't stop growing before it vanishes.
        burst->runAction(engine::ScaleTo::create(frames->getDuration() + 0.04f, 1.2f));
        sound = "Audio/battle/ball_explode.ogg";
        break;
    case MONSTER_NAGA:
        burst->setAnchorPoint({0.5f, 0.34f});
        sound = "Audio/battle/ball_explode.ogg";
        break;
    case MONSTER_DRAGON:
        burst->setAnchorPoint({0.5f, 0.15f});
        sound = "Audio/battle/dragon_explode.ogg";
        break;
    case MONSTER_ICE_DRAGON:
        burst->setAnchorPoint({0.5f, 0.25f});
        burst->setScale(1.4f);
        sound = "Audio/battle/dragon_explode.ogg";
        break;
    default:
        break;
    }
    burst->runAction(playOnceAndVanish(frames, 0.05f));
    if (sound) Util::playSound(sound, true);
}

// Stops the node and the sprite and restores the colour, as a tint cut halfway would stay. Bar,
// shadow and radar point go on with their own actions. The callbacks that lead to the next state
// are dropped too, so the caller must start something that ends in one.
void Monster::stopActions() {
    stopAllActions();
    if (m_ptrSprite) {
        m_ptrSprite->stopAllActions();
        setSpriteToNormalColor();
    }
}

// ============================================================================================
// Death and its reward
// ============================================================================================

void Monster::die() {
    // The ice goes first. For a monster out of HP this leaves the state alone, so the test below
    // still sees how it stood.
    unFreeze();
    // A monster already dying is left alone; otherwise its actions would start again and its coins
    // and kill would be counted twice.
    if (m_eState == STATE_DYING || m_eState == STATE_DEAD) return;
    if (m_ptrLifeBar) m_ptrLifeBar->setVisible(false);
    stopActions();
    auto restore = engine::CallFunc::create([this] { restoreTimeScale(); });
    auto finish = engine::CallFunc::create([this] { dead(); });
    const bool fallsDead = (m_eState == STATE_FLOATING || m_eState == STATE_LANDING) &&
                           m_eType != MONSTER_GHOST && m_eType != MONSTER_LASER && !isDragon();
    if (fallsDead) {
        // It already lies on its last fall frame: it only blinks away.
        m_eState = STATE_DYING;
        m_ptrSprite->runAction(engine::Sequence::create(restore, deathBlink(), finish));
        if (m_ptrRadarPoint) m_ptrRadarPoint->runAction(deathBlink());
        if (m_ptrShadow) m_ptrShadow->runAction(deathBlink());
    } else {
        // Set before the picture changes, because setFirstFrame() takes the foot anchor from the
        // state.
        m_eState = STATE_DYING;
        setFirstFrame(m_pMonsterDiePic[m_eType], 1);
        engine::Animation* dying = getAnimation(ANIM_DIE);
        const float duration = dying->getDuration();
        const bool hovers = m_eType == MONSTER_GHOST || isDragon();
        // While the death frames play, the sprite sinks to the ground, 65 lower for the kinds that
        // hover. With frames lasting 0.5 s, the time scale is restored at 0.5 s, the blinking ends
        // at 1.5 s and dead() follows.
        m_ptrSprite->runAction(engine::Sequence::create(
            engine::Spawn::create(
                animate(dying),
                engine::Sequence::create(engine::DelayTime::create(0.2f),
                                         engine::MoveTo::create(0.2f, {0.f, hovers ? -65.f : 0.f}))),
            restore, deathBlink(), finish));
        if (m_ptrRadarPoint)
            m_ptrRadarPoint->runAction(
                engine::Sequence::create(engine::DelayTime::create(duration), deathBlink()));
        if (m_ptrShadow) {
            // The shadow slides along with the falling body, away from the side it faces. A
            // picture 150 high moves it by 50, or by -50 when facing right, and 10 down; a
            // zombie's moves only 10 sideways and a dragon's stays in place.
            engine::Vec2 slide;
            if (m_eType == MONSTER_ZOMBIE)
                slide = {10.f, 0.f};
            else if (!isDragon())
                slide = {m_ptrSprite->getContentSize().height / 3.f, -10.f};
            if (m_bFacingRight) slide.x = -slide.x;
            m_ptrShadow->runAction(
                engine::Sequence::create(engine::MoveBy::create(duration, slide), deathBlink()));
        }
    }
    // A monster killed in the air has its shadow at half size, so it grows back here.
    if (m_ptrShadow) m_ptrShadow->runAction(engine::ScaleTo::create(0.1f, m_fShadowScale));
    // Kill and coins are counted when dying begins, not in dead(), so the reward shows while the
    // body is still falling.
    ++BattleLayer::m_nMonsterKilled;
    addKillCoin();
    playCoinEffect();
    m_eState = STATE_DYING;
    showSlowEnding();
    if (m_eType == MONSTER_DEMON) hideClaw();
    leaveAttackers();
    BATTLE_LOG("monster_died", {{"monster", m_nId},
                                {"kind", static_cast<int>(m_eType)},
                                {"x", getPositionX()},
                                {"y", getPositionY()}});
}

// Puts the game back to normal speed, but only for the monster whose showSlowEnding() slowed it,
// so other deaths don't touch the time scale.
void Monster::restoreTimeScale() {
    BattleLayer* layer = getBattleLayer();
    if (!layer || layer->hasEnemy() || !m_bSlowEndingTrigger || !layer->isComingTimeOver()) return;
    engine::Director::getInstance().setTimeScale(1.f);
    m_bSlowEndingTrigger = false;
}

// Slows the whole game once the layer has no enemy left and no more are due. floating() calls this
// as well as die(), so the slow motion can begin while the last monster is still in the air.
void Monster::showSlowEnding() {
    BattleLayer* layer = getBattleLayer();
    if (!layer || layer->hasEnemy() || !layer->isComingTimeOver()) return;
    engine::Director::getInstance().setTimeScale(SLOW_ENDING_TIME_SCALE);
    m_bSlowEndingTrigger = true;
}

// Takes the monster out of the layer's list and hides its pictures. The node itself stays for
// REMOVE_DELAY, so that children still playing, such as the coin and the damage numbers, are not
// cut off with it.
void Monster::dead() {
    m_eState = STATE_DEAD;
    if (BattleLayer* layer = getBattleLayer()) layer->removeMonster(this);
    for (engine::Sprite* sprite : {m_ptrRadarPoint.get(), m_ptrShadow.get(), m_ptrSprite})
        if (sprite) sprite->setVisible(false);
    runAction(
        engine::Sequence::create(engine::DelayTime::create(REMOVE_DELAY), engine::RemoveSelf::create()));
    leaveAttackers();
    logState();
}

int Monster::getKillCoin() const {
    // One more coin for every ten stages: stage 25 adds 2 to the base. The cap is applied before
    // the doubling, so the strong kinds can pay up to twice the cap, and a boss of a strong kind
    // is doubled once, not twice.
    int coins = std::min(Player::getInstance()->Stage() / 10 + KILL_COIN_BASE, KILL_COIN_CAP);
    if (m_bBoss || m_eType == MONSTER_LASER || m_eType == MONSTER_DEMON || isDragon()) coins *= 2;
    return coins;
}

// The coins are added first, because the label and the log read the player's new total. The
// achievements get only what this kill added.
void Monster::addKillCoin() {
    const int coins = getKillCoin();
    Player* player = Player::getInstance();
    player->upgradeCoin(coins, false);
    Achievement::CheckAchievement(Achievement::MoneyTotal, coins);
    Achievement::CheckAchievement(Achievement::MonsterKiller, 1);
    BattleField* field = battleField();
    if (field && field->m_ptrDashBoard && field->m_ptrDashBoard->m_ptrGoldLabel)
        field->m_ptrDashBoard->m_ptrGoldLabel->setStringValue(std::to_string(player->Coin()));
    BATTLE_LOG("monster_reward", {{"monster", m_nId}, {"coins", coins}, {"total", player->Coin()}});
}

// The coin is a child of the monster, set just above its head, and is removed after its twelve
// frames, about half a second.
void Monster::playCoinEffect() {
    engine::Sprite* coin = frameSprite(COIN_FRAME);
    coin->setAnchorPoint({0.5f, 0.f});
    coin->setPosition(0.f, getMonsterHeadTop());
    addChild(coin, COIN_EFFECT_Z);
    auto* frames =
        static_cast<engine::FiniteTimeAction*>(Util::CreateAnimationAction(12, COIN_PREFIX, 0.042f, false));
    coin->runAction(engine::Sequence::create(frames, engine::RemoveSelf::create()));
}

// ============================================================================================
// Look and radar
// ============================================================================================

engine::Color3B Monster::getNormalColor() const {
    // The ice dragon is tinted all the time, so going back to normal must not turn it white.
    return m_eType == MONSTER_ICE_DRAGON ? COLOR_ICE : WHITE;
}

void Monster::setSpriteToNormalColor() {
    if (m_ptrSprite) m_ptrSprite->setColor(getNormalColor());
}

void Monster::setFlip() {
    if (m_ptrSprite) {
        m_ptrSprite->setFlippedX(!m_bFacingRight);
        // The foot point is mirrored with the picture, so a turn keeps the feet where they were.
        if (m_bAnchorFacingRight != m_bFacingRight) {
            // An anchor at 0.3 becomes 0.7. The remembered side keeps a second call without a turn
            // from mirroring it back.
            const engine::Vec2 anchor = m_ptrSprite->getAnchorPoint();
            m_ptrSprite->setAnchorPoint({1.f - anchor.x, anchor.y});
            m_bAnchorFacingRight = m_bFacingRight;
        }
    }
    setLifeBarPosX();
}

// Sets the bar's whole position, height included, in the coordinates the monster itself is placed
// in. The offset follows the facing for zombies and ghosts only.
void Monster::setLifeBarPosX() {
    if (m_eType == MONSTER_ZOMBIE || m_eType == MONSTER_GHOST)
        m_lifeBarOffset.x = m_bFacingRight ? 20.f : -20.f;
    if (m_ptrLifeBar) m_ptrLifeBar->setPosition(getPosition() + m_lifeBarOffset);
}

void Monster::updateMonsterInRadar() {
    // A ratio of zero would divide by zero below, so the point is then left as it is.
    if (!m_ptrRadarPoint || m_fRadarRatioX == 0.f || m_fRadarRatioY == 0.f) return;
    BattleLayer* layer = getBattleLayer();
    if (!layer) return;
    const float w = getContentSize().width;
    const float W = layer->getContentSize().width;
    const float x = getPositionX();
    const float y = getPositionY() / m_fRadarRatioY;
    // The point vanishes only when the whole picture is outside. With a width of 80, a monster at
    // x -30 is still shown, held at the radar's edge, while at -50 it is hidden.
    if (x < -w / 2.f || x > W + w / 2.f) {
        m_ptrRadarPoint->setVisible(false);
        return;
    }
    float radarX;
    if (x < 0.f)
        radarX = 0.f;
    else if (x <= W)
        radarX = x / m_fRadarRatioX;
    else
        radarX = W / m_fRadarRatioX;
    m_ptrRadarPoint->setPosition(radarX, y);
    m_ptrRadarPoint->setVisible(true);
}

void Monster::flashRadarPoint() {
    // A point that is already busy is left alone: hits in quick succession don't pile up flashes,
    // and the blinking of a dying monster isn't disturbed.
    if (!m_ptrRadarPoint || m_ptrRadarPoint->getNumberOfRunningActions() > 0) return;
    m_ptrRadarPoint->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, m_bBoss ? 1.2f : 1.4f),
                                                        engine::ScaleTo::create(0.3f, 1.f)));
}

// ============================================================================================
// Hits
// ============================================================================================

namespace {

// The bullets that hit many times in a row. beAttacked() lets only some of their hits restart the
// hurt animation.
bool isRapidFire(int type) {
    return type == Bullet::Machine_Gun_Bullet || type == Bullet::Flame_Gun_Bullet ||
           type == Bullet::Black_Hole_Bullet;
}

// The bullets whose knock-back beAttacked() cuts to two thirds.
bool isGunBullet(int type) {
    return type == Bullet::Hand_Gun_Bullet || type == Bullet::Shot_Gun_Bullet ||
           type == Bullet::Rocket_Launcher_Bullet;
}

// The combo's attack bonus by the count before the hit.
double comboBonusFactor(int comboCount) {
    // The hit that finds a count of 49 still gets 1.05, the one that finds 50 gets 1.1, and from
    // 100 on it is 1.15.
    if (comboCount <= 49) return 1.05;
    if (comboCount <= 99) return 1.1;
    return 1.15;
}

} // namespace

// Applies the combo bonus, counts the hit and updates the combo display, then returns the damage
// to take off. Without a battlefield the damage comes back unchanged, and a hit without damage
// doesn't count.
int Monster::joinCombo(int damage) {
    BattleField* field = battleField();
    if (!field) return damage;
    // The bonus uses the count before this hit and the fraction is dropped: 10 damage at a count
    // of 20 is 10.5 and stays 10, while 100 becomes 105.
    if (field->m_bATKPlus)
        damage = clampToInt(
            static_cast<int64_t>(static_cast<double>(damage) * comboBonusFactor(field->m_nComboCount)));
    if (damage <= 0) return damage;
    ++field->m_nComboCount;
    Achievement::CheckAchievement(Achievement::ComboNumber, field->m_nComboCount);
    if (engine::DigitLabel* label = field->m_ptrComboLabel) {
        // The last pop is stopped by its tag so that fast hits don't run several at once. The
        // stored action is only a pattern, and each hit runs a copy of it.
        label->stopActionByTag(BattleField::COMBO_POP_TAG);
        if (field->m_ptrComboPop) {
            engine::Action* pop = field->m_ptrComboPop->clone();
            pop->setTag(BattleField::COMBO_POP_TAG);
            label->runAction(pop);
        }
        label->setVisible(true);
    }
    if (engine::Armature* fire = field->m_ptrComboFire) {
        fire->setVisible(true);
        if (!fire->isPlaying()) field->ShowComboFire(false);
    }
    // Plays the effect from the tenth hit after the mark.
    if (field->m_nComboCount - field->m_nComboFireMark > 9) field->playComboFireEffect();
    return damage;
}

void Monster::healHeroBySkull(const Bullet* bullet) {
    Hero* hero = getHero();
    const int effect = jewelEffectOfHeroWeapon(hero, Jewel::Jewel_Skull);
    // A dead hero is not brought back by his own bullets still in flight.
    if (effect < 0 || hero->m_nHP <= 0 || Util::random(0, 99) >= effect) return;
    // One hundredth of full HP and one more: 500 gives 6, or 12 for a rocket. The sum is capped at
    // the hero's maximum.
    float heal = static_cast<float>(hero->m_nMaxHP) * 0.01f + 1.f;
    if (bullet->m_eBulletType == Bullet::Rocket_Launcher_Bullet) heal *= 2.f;
    hero->m_nHP =
        std::min(clampToInt(static_cast<int64_t>(static_cast<float>(hero->m_nHP) + heal)), hero->m_nMaxHP);
    BattleField* field = battleField();
    if (field && field->m_ptrDashBoard) field->m_ptrDashBoard->updateHP();
    hero->showLifeRecover(static_cast<int>(heal));
}

// Takes a hit in a fixed order: critical roll, damage, combo, HP, healing and blood, then the
// reaction, then push and freeze, and last the tint, the bar and the number. The later parts
// depend on the state the reaction leaves, so the order matters.
void Monster::beAttacked(Bullet* bullet) {
    if (!bullet || !canBeAttacked()) return;
    const int type = bullet->m_eBulletType;
    const bool explosion = bullet->m_bExploding;

    // Critical: the roll is the hero's critical rate against 0..100; a frozen monster is easier.
    Hero* hero = getHero();
    const int rate = hero ? hero->m_nCritical : 0;
    bool critical = rate >= Util::random(0, 100);
    // A frozen monster gets a new roll with 10 more on the rate, and this replaces the first
    // result. A rate of 20 passes on rolls 0 to 20, and on 0 to 30 when frozen.
    if (m_eState == STATE_FROZEN) critical = rate + 10 >= Util::random(0, 100);
    bullet->m_bCritical = critical;

    int damage = bullet->m_nDamage;
    if (explosion) {
        // A blast uses the weapon's own explosion damage and is not doubled, even when the roll
        // was critical.
        if (bullet->m_ptrWeapon) damage = bullet->m_ptrWeapon->getExplodeDamage();
    } else if (critical) {
        damage = clampToInt(static_cast<int64_t>(damage) * 2);
    }

    bool reaches = true;
    if (type == Bullet::Black_Hole_Bullet) {
        // The black hole does damage only if the monster's heart lies within the bullet's full
        // width and height on either side of it. Out of reach the damage is zero and the combo
        // doesn't count, but the reaction and the pull below still follow.
        const engine::Point heart = BattleLayer::getMonsterHeartPosition(this);
        const engine::Size area = bullet->getContentSize();
        reaches = std::fabs(heart.x - bullet->getPositionX()) <= area.width &&
                  std::fabs(heart.y - bullet->getPositionY()) <= area.height;
    }
    if (!reaches)
        damage = 0;
    else
        damage = joinCombo(damage);

    m_nHP = clampToInt(static_cast<int64_t>(m_nHP) - damage);
    if (m_nHP <= 0) {
        m_nHP = 0;
        if (type == Bullet::Flame_Gun_Bullet) Achievement::CheckAchievement(Achievement::FlameAndBBQ, 1);
    }
    healHeroBySkull(bullet);

    flashRadarPoint();
    // The hit breaks off a demon's attack, so the claw goes. An enraged demon isn't interrupted
    // and keeps it.
    if (m_eType == MONSTER_DEMON && !m_bEnraged) hideClaw();

    // Laser monsters bleed only from fire, and blasts and black holes draw no blood. Flame and BBQ
    // hits show their splash on every kind.
    if ((m_eType != MONSTER_LASER && !explosion && type != Bullet::Black_Hole_Bullet) ||
        type == Bullet::Flame_Gun_Bullet || type == Bullet::BBQ_Bullet)
        bleeding(bullet);

    // The reaction.
    const bool juggles = type != Bullet::Hand_Gun_Bullet && type != Bullet::Shot_Gun_Bullet &&
                         type != Bullet::Rocket_Launcher_Bullet && type != Bullet::Ice_Gun_Bullet &&
                         type != Bullet::Black_Hole_Bullet && type != Bullet::Grenade_Bullet;
    const bool enraged = m_bEnraged;
    // A monster in the air is thrown up again, without a new sideways drift. This comes before the
    // test for HP, so one killed in the air keeps floating and dies when landing() finds it
    // without life.
    if (m_eState == STATE_FLOATING && juggles && !isDragon()) {
        floating(0.f, true, true);
    } else if (bullet->m_bFloatUp && !isDragon()) {
        // The difference gives the side: a monster at 500 hit from 450 flies to the right.
        floating(getPositionX() - bullet->getPositionX(), false, false);
    } else if (m_nHP == 0) {
        die();
    } else if (!enraged && m_eState != STATE_FROZEN) {
        if (isRapidFire(type)) {
            // Every other rapid-fire hit restarts the hurt animation; a monster with nothing left
            // to bring it back to READY plays it anyway, or it would stand hurt for good.
            const bool pending =
                getNumberOfRunningActions() > 0 || m_ptrSprite->getNumberOfRunningActions() > 0;
            if (s_nRapidFireHits % 2 == 0 || !pending) playAttackedAnimation(true);
            ++s_nRapidFireHits;
        } else {
            // Depends on the order of the bullet types: those with values above
            // Rocket_Launcher_Bullet turn the monster to the hero, the others leave its facing
            // alone.
            playAttackedAnimation(type > Bullet::Rocket_Launcher_Bullet);
        }
        // Needed for the rapid-fire hits that skip the animation, which would otherwise set the
        // state. Being hurt also loses the laser charge.
        m_eState = STATE_HURT;
        m_nLaserCharge = 0;
    }

    // Knock-back, pull and freeze.
    const bool atomOnFlyer = type == Bullet::Atom_Bomb_Bullet && (m_eType == MONSTER_GHOST || isDragon());
    if ((!enraged && !explosion) || type == Bullet::Black_Hole_Bullet || type == Bullet::Ice_Gun_Bullet ||
        type == Bullet::Anti_Tank_Bullet || atomOnFlyer) {
        engine::Vec2 push;
        if (type == Bullet::Black_Hole_Bullet) {
            push = getBlackHoleRepelDistance(bullet);
        } else {
            // The push follows the bullet's flight. A hit-back distance of 60 from a gun bullet
            // moves the monster 40, to the left if the bullet flew left.
            push.x = static_cast<float>(bullet->m_nHitBackDistance);
            if (bullet->m_flyVector.x < 0.f) push.x = -push.x;
        }
        // Monsters that are frozen or in the air aren't pushed, except flyers hit by the atom
        // bomb.
        if ((m_eState != STATE_FROZEN && m_eState != STATE_FLOATING) || atomOnFlyer) {
            if (isGunBullet(type)) push = push * (2.f / 3.f);
            knockBack(push.x, push.y, false);
        }
        // Comes after the push because knockBack() breaks any ice there is, and would throw away
        // the block made here.
        if (type == Bullet::Ice_Gun_Bullet) beFreezed(bullet);
        // Two hits out of three that get this far enrage the monster.
        if (Util::random(0, 2) != 0) m_bEnraged = true;
    }

    // Comes after the reaction, which restores the normal colour through stopActions(), and after
    // the state is settled, which decides the colour to fade back to.
    turnRedOrBlue(bullet);
    // The bar shrinks to the share of HP left, so 30 of 120 scales it to 0.25. The test for a
    // maximum above zero keeps the division valid.
    if (m_ptrLifeBarFill && m_nMaxHP > 0)
        m_ptrLifeBarFill->runAction(
            engine::ScaleTo::create(0.2f, static_cast<float>(m_nHP) / static_cast<float>(m_nMaxHP), 1.f));
    showDamageNumber(critical && !explosion, damage);
    leaveAttackers();
    BATTLE_LOG("monster_hit", {{"monster", m_nId},
                               {"bullet", type},
                               {"damage", damage},
                               {"critical", critical},
                               {"hp", m_nHP},
                               {"state", stateName(m_eState)}});
}

// Pushes the node while the hurt animation runs on the sprite. Ice is broken first, as unFreeze()
// stops a living monster's node actions and would end the push as well. A push with a vertical
// part, the black hole's pull, ignores the jewel.
void Monster::knockBack(float dx, float dy, bool bySkillGun) {
    unFreeze();
    if (dy != 0.f) {
        runAction(engine::MoveBy::create(0.2f, {dx, dy}));
        return;
    }
    const int effect = jewelEffectOfHeroWeapon(getHero(), Jewel::Jewel_HitBack);
    if (effect >= 0) {
        // The jewel's effect is in percent, and bullets get a third of it again on top: with 30, a
        // push of 100 becomes 130 from the skill gun and 143 from a bullet.
        dx *= 1.f + static_cast<float>(effect) / 100.f;
        if (!bySkillGun) dx *= 1.f + static_cast<float>(effect) / 300.f;
    }
    runAction(engine::EaseOut::create(engine::MoveBy::create(0.1f, {dx, 0.f}), 2.f));
}

// The pull goes from the monster's heart to a point 50 in front of the bullet, limited to the
// hit-back distance across and half of it up or down. With 80, a heart 200 to the left of the
// point and 60 above it is pulled by 80 and -40.
engine::Vec2 Monster::getBlackHoleRepelDistance(Bullet* bullet) {
    Hero* hero = getHero();
    const float ahead = !hero || hero->getDirection() == 1 ? 50.f : -50.f;
    const engine::Point centre = bullet->getPosition() + engine::Vec2{ahead, 0.f};
    engine::Vec2 v = centre - BattleLayer::getMonsterHeartPosition(this);
    const int reach = bullet->m_nHitBackDistance;
    const float r = static_cast<float>(reach);
    const float half = static_cast<float>(reach / 2);
    v.x = std::clamp(v.x, -std::fabs(r), std::fabs(r));
    v.y = std::clamp(v.y, -std::fabs(half), std::fabs(half));
    return v;
}

// A blow at close range that tells whether it struck. A monster in the air is thrown up again
// wherever the hero stands; one on the ground must be near him and in front of him, with 50
// allowed behind.
bool Monster::beSmashedBySkillGun() {
    if (!canBeAttacked()) return false;
    if ((m_eState == STATE_FLOATING || m_eState == STATE_LANDING) && !isDragon()) {
        floating(0.f, false, true);
        return true;
    }
    const engine::Vec2 d = getHeroDistance();
    if (d.y > 50.f || d.y < -130.f || std::fabs(d.x) > 200.f) return false;
    Hero* hero = getHero();
    const int direction = hero ? hero->getDirection() : 1;
    float dx;
    if (d.x >= -50.f && direction == 0) {
        playAttackedAnimation(true);
        // The monster ends 150 from the hero, but is moved by at least 100. At 30 to his left it
        // is pushed 120 and stops at 150; at 120 it is pushed 100 and stops at 220. The branch
        // below mirrors this.
        dx = std::min(static_cast<float>(static_cast<int>(d.x - 150.f)), -100.f);
    } else if (d.x <= 50.f && direction == 1) {
        playAttackedAnimation(true);
        dx = std::max(static_cast<float>(static_cast<int>(d.x + 150.f)), 100.f);
    } else {
        return false;
    }
    // After the hurt animation, whose stopActions() would stop the push too.
    knockBack(dx, 0.f, true);
    return true;
}

bool Monster::beSmashedByPowerCannon(const engine::Point& /*position*/, const engine::Size& /*size*/) {
    return beSmashedBySkillGun();
}

// Breaks off whatever the monster was doing, including a blow that has not landed yet, and goes
// through ready() when the frames end. The turn comes after the new picture, so setFlip() mirrors
// the anchor that belongs to it.
void Monster::playAttackedAnimation(bool turnToHero) {
    m_eState = STATE_HURT;
    stopActions();
    setFirstFrame(m_pMonsterBeAttackedPic[m_eType], 1);
    m_ptrSprite->runAction(engine::Sequence::create(animate(getAnimation(ANIM_HURT)),
                                                    engine::CallFunc::create([this] { ready(); })));
    if (turnToHero) {
        m_bFacingRight = getHeroDistance().x > 0.f;
        setFlip();
    }
    leaveAttackers();
    logState();
}

// ============================================================================================
// Floating and landing
// ============================================================================================

engine::Vec2 Monster::getFloatingLifeBarOffset() const {
    // Moves the bar from over the standing head to over the body in the air, on the side away from
    // the facing. A boss zombie 200 high gets 50 and 40 more, so 90, and -90 when it faces right.
    engine::Vec2 f{50.f, -20.f};
    if (m_eType == MONSTER_GHOST || m_eType == MONSTER_LASER) f = {0.f, 30.f};
    if (m_bBoss)
        f.x += 0.2f * (m_ptrSprite ? m_ptrSprite->getContentSize().height : 0.f);
    else if (m_eType == MONSTER_DEMON)
        f.x = 80.f;
    if (m_bFacingRight) f.x = -f.x;
    return f;
}

// Throws the monster up, or up again, and lets unFloating() bring it down. The sign of direction
// gives the side it drifts to, zero for none; kicked makes it hang longer at the top; juggle means
// a low bounce of 70, except for the layer's BBQ target.
void Monster::floating(float direction, bool kicked, bool juggle) {
    BattleLayer* layer = getBattleLayer();
    const bool bbqTarget = layer && layer->m_ptrBBQTarget == this;
    float height = m_eType == MONSTER_GHOST ? 100.f : 200.f;
    if (juggle && !bbqTarget) height = 70.f;

    unFreeze();
    stopActions();
    // The bar isn't a child, so stopActions() didn't reach it, and its old moves would add to the
    // new ones.
    if (m_ptrLifeBar) m_ptrLifeBar->stopAllActions();

    // The drift of a plain launch is 240; otherwise it is what the hero's distance lacks or
    // exceeds of 300, so with him 100 away it is 200.
    const float r = !kicked && !juggle ? 240.f : std::fabs(300.f - std::fabs(getHeroDistance().x));
    const float extra = kicked ? 0.17f : 0.042f;

    // Only a launch from the ground drifts. Two thirds of the way pass in the rise, 160 of 240,
    // and the rest during the fall. The bar gets its own copy of the move, as one action can't run
    // on two nodes.
    if (m_eState != STATE_FLOATING && direction != 0.f) {
        const float sign = direction > 0.f ? 1.f : -1.f;
        auto drift = [&] {
            return engine::Sequence::create(engine::MoveBy::create(extra + 0.3f, {sign * 2.f * r / 3.f, 0.f}),
                                            engine::MoveBy::create(0.4f, {sign * r / 3.f, 0.f}));
        };
        runAction(drift());
        if (m_ptrLifeBar) m_ptrLifeBar->runAction(drift());
        // Set before the picture changes, so that setFirstFrame() uses the floating anchor and
        // leaves the sprite's height alone. The monster then faces the side it was struck from.
        m_eState = STATE_FLOATING;
        m_bFacingRight = direction < 0.f;
        setFlip();
        if (!isDragon()) {
            setFirstFrame(m_pMonsterFallPic[m_eType], 1);
            engine::Animation* fall = createAnimation(m_fallFrameNum[m_eType], m_pMonsterFallPic[m_eType]);
            // The fall frames are spread over the 0.3 s of a full rise: six frames get 0.05 s
            // each. An animation without frames is skipped, as it would divide by zero.
            if (fall->getFrameCount() > 0)
                fall->setDelayPerUnit(0.3f / static_cast<float>(fall->getFrameCount()));
            m_ptrSprite->runAction(animate(fall));
        }
    }

    // The time shrinks with the height still to go but is never below 0.1 s. From the ground to
    // 200 takes 0.3 s; from 35 to 70 takes 0.15 s; from 150 to 200 would be 0.075 s and becomes
    // 0.1 s.
    const float t = std::max(std::fabs(height - m_ptrSprite->getPositionY()) * 0.3f / height, 0.1f);
    // Also covers the calls that skipped the launch above, such as a landing monster thrown up
    // again.
    m_eState = STATE_FLOATING;
    const engine::Vec2 f = getFloatingLifeBarOffset();
    const engine::Vec2 barTarget =
        getPosition() + engine::Vec2{m_lifeBarOffset.x + f.x, height + m_lifeBarOffset.y + f.y};
    engine::Action* rise;
    if (kicked && !juggle && bbqTarget) {
        rise = engine::Sequence::create(engine::JumpTo::create(t + extra, {0.f, height}, height + 30.f, 1),
                                        engine::CallFunc::create([this] { unFloating(); }));
        if (m_ptrLifeBar)
            m_ptrLifeBar->runAction(engine::JumpTo::create(t + extra, barTarget, height + f.y + 30.f, 1));
    } else {
        rise = engine::Sequence::create(engine::MoveTo::create(t, {0.f, height}),
                                        engine::MoveBy::create(extra, {0.f, -5.f}),
                                        engine::CallFunc::create([this] { unFloating(); }));
        if (m_ptrLifeBar) m_ptrLifeBar->runAction(engine::MoveTo::create(t, barTarget));
    }
    // The tag lets unFloating() stop the rise alone and leave the fall frames running on the same
    // sprite.
    rise->setTag(FLOAT_ACTION_TAG);
    m_ptrSprite->runAction(rise);
    if (m_ptrShadow) m_ptrShadow->runAction(engine::ScaleTo::create(t, m_fShadowScale / 2.f));
    showSlowEnding();
    leaveAttackers();
    logState();
}

// Starts the way down: 0.2 s of fall, a bounce of 20 up and down in 0.1 s each, then 0.2 s of
// lying still before ready(), 0.6 s in all. Both the rise and an earlier fall are stopped by tag
// first, so only one chain moves the sprite.
void Monster::unFloating() {
    m_eState = STATE_FLOATING;
    const engine::Vec2 f = getFloatingLifeBarOffset();
    const engine::Vec2 target{m_lifeBarOffset.x + f.x, m_lifeBarOffset.y};
    m_ptrSprite->stopActionByTag(FLOAT_ACTION_TAG);
    m_ptrSprite->stopActionByTag(FALL_ACTION_TAG);
    setSpriteToNormalColor();

    const int n = m_fallFrameNum[m_eType];
    // The landing pictures follow the fall frames under the same pattern: with four fall frames
    // they are numbers 5 and 6. The laser monster has its own fixed numbers, and the ghost shows
    // neither landing picture nor dust.
    const int firstLanding = m_eType == MONSTER_LASER ? 7 : n + 1;
    const int secondLanding = m_eType == MONSTER_LASER ? 8 : n + 2;
    const bool ghost = m_eType == MONSTER_GHOST;
    const char* fall = m_pMonsterFallPic[m_eType];
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::MoveTo::create(0.2f, {0.f, 0.f}));
    steps.push_back(engine::CallFunc::create([this] {
        m_eState = STATE_LANDING;
        Util::playSound("Audio/battle/monster_landing.ogg", true);
    }));
    if (!ghost)
        steps.push_back(engine::CallFunc::create([this, fall, firstLanding] {
            playDustAnimation();
            setFirstFrame(fall, firstLanding);
        }));
    steps.push_back(engine::MoveTo::create(0.1f, {0.f, 20.f}));
    if (!ghost)
        steps.push_back(
            engine::CallFunc::create([this, fall, secondLanding] { setFirstFrame(fall, secondLanding); }));
    steps.push_back(engine::MoveTo::create(0.1f, {0.f, 0.f}));
    // If the monster is out of HP, landing() calls die(), which stops the sprite's actions and
    // with them the rest of this chain, so ready() isn't reached.
    steps.push_back(engine::CallFunc::create([this] { landing(); }));
    steps.push_back(engine::DelayTime::create(0.2f));
    steps.push_back(engine::CallFunc::create([this] { ready(); }));
    engine::Action* fallBack = engine::Sequence::create(steps);
    fallBack->setTag(FALL_ACTION_TAG);
    m_ptrSprite->runAction(fallBack);

    if (m_ptrLifeBar) {
        // The bar falls in the same 0.2 s as the body. It stays shifted to the side until the
        // landing is over and update() places it over the feet again.
        m_ptrLifeBar->stopAllActions();
        m_ptrLifeBar->runAction(engine::MoveTo::create(0.2f, getPosition() + target));
    }
    if (m_ptrShadow) m_ptrShadow->runAction(engine::ScaleTo::create(0.2f, m_fShadowScale));
}

void Monster::landing() {
    // A monster killed in the air dies here. Its state is still landing at this point, which makes
    // die() skip the death frames for the kinds that already lie on the ground.
    if (!isAlive()) {
        die();
        return;
    }
    m_eState = STATE_LANDING;
}

// The dust hangs on the monster's parent at the monster's depth, so it stays where the landing was
// when the monster moves on.
void Monster::playDustAnimation() {
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Sprite* dust = frameSprite(frameName(DUST_PATTERN, 1));
    dust->setAnchorPoint({0.5f, 0.5f});
    dust->setFlippedX(m_bFacingRight);
    dust->setPosition(getPosition() + engine::Vec2{m_bFacingRight ? -30.f : 30.f, 0.f});
    parent->addChild(dust, getLocalZOrder());
    dust->runAction(playOnceAndVanish(animateFrames(4, DUST_PATTERN, 0.1f), 0.05f));
}

// ============================================================================================
// Freezing
// ============================================================================================

void Monster::makeIceSprite() {
    // At most one block at a time. unFreeze() clears the pointer, so the next freeze makes a new
    // one.
    if (m_ptrIceSprite) return;
    m_ptrIceSprite = frameSprite(ICE_BLOCK_FRAME);
    m_ptrIceSprite->setAnchorPoint({0.5f, 0.38f});
    m_ptrIceSprite->setVisible(false);
    addChild(m_ptrIceSprite);
}

// Prepares the freeze and starts it 0.1 s later. That is how long the bullet's push lasts, which
// the freeze would otherwise cut short. The wait runs on the ice block, where stopping the
// monster's actions doesn't reach it, and a second ice bullet begins it anew.
void Monster::beFreezed(Bullet* bullet) {
    makeIceSprite();
    int level = 0;
    if (auto* weapon = dynamic_cast<SkillWeapon*>(bullet ? bullet->m_ptrWeapon : nullptr))
        level = weapon->getUsingSkillFinalLevel();
    // Three seconds and a tenth more for each skill level: level 5 gives 3.5 s. A bullet without a
    // skill weapon counts as level 0.
    m_fFreezeTime = static_cast<float>(level) * 0.1f + 3.0f;
    m_ptrIceSprite->stopAllActions();
    m_ptrIceSprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([this] { startFreeze(true); })));
}

// Needs the block and m_fFreezeTime to be set already. stopActions() has to come before the tint,
// since it restores the normal colour. When the time is up ready() breaks the ice.
void Monster::freezeHere() {
    stopActions();
    m_ptrSprite->setColor(m_eType == MONSTER_ICE_DRAGON ? COLOR_ICE : COLOR_FROZEN);
    m_eState = STATE_FROZEN;
    m_ptrIceSprite->setScale(0.2f);
    m_ptrIceSprite->setVisible(true);
    m_ptrIceSprite->setOpacity(0);
    m_ptrIceSprite->runAction(engine::Spawn::create(engine::FadeIn::create(FRAME_DELAY),
                                                    engine::ScaleTo::create(FRAME_DELAY, 1.f)));
    runAction(engine::Sequence::create(engine::DelayTime::create(m_fFreezeTime),
                                       engine::CallFunc::create([this] { ready(); })));
    Util::playSound("Audio/battle/ice.ogg", true);
    logState();
}

// With spread set, this is the monster the bullet struck, and it freezes its neighbours too. They
// are called without spread, so the ice doesn't pass from one to the next across the field.
void Monster::startFreeze(bool spread) {
    makeIceSprite();
    if (!canBeAttacked() && !spread) return;
    // A monster the ice bullet killed keeps dying (and pays once); its block only spreads.
    const bool dying = m_eState == STATE_DYING || m_eState == STATE_DEAD;
    if (!dying) freezeHere();
    if (!spread) return;
    if (BattleLayer* layer = getBattleLayer()) {
        // Works on a copy, so that changes to the layer's list during the loop can't upset it.
        const std::vector<Monster*> monsters = layer->getMonsters();
        for (Monster* other : monsters) {
            if (other == this || !other->canBeAttacked()) continue;
            const engine::Vec2 d = other->getPosition() - getPosition();
            // Neighbours up to 200 to the side and 100 up or down are caught, and they stay frozen
            // as long as the first one.
            if (std::fabs(d.x) > 200.f || std::fabs(d.y) > 100.f) continue;
            other->m_fFreezeTime = m_fFreezeTime;
            other->startFreeze(false);
        }
    }
    // Here the block was needed only to carry the delayed spread, so it goes without the breaking
    // animation.
    if (dying) {
        m_ptrIceSprite->removeFromParentAndCleanup(true);
        m_ptrIceSprite = nullptr;
        return;
    }
    // For a monster out of HP that had not begun to die, such as one hit in the air: freezing
    // stopped the fall that would have led to landing(), so its death has to start here.
    if (!isAlive()) die();
}

// Does nothing without ice, so ready(), die(), floating() and knockBack() call it freely. The
// pointer is cleared first, while the old block plays its breaking and removes itself.
void Monster::unFreeze() {
    if (!m_ptrIceSprite) return;
    engine::Sprite* ice = m_ptrIceSprite;
    m_ptrIceSprite = nullptr;
    ice->stopAllActions();
    ice->runAction(engine::Sequence::create(animateFrames(3, ICE_BREAK_PATTERN, FRAME_DELAY),
                                            engine::RemoveSelf::create()));
    setSpriteToNormalColor();
    // Drops the timer of the freeze, which would call ready() again later. A monster out of HP
    // keeps its state for the code that handles its death.
    if (isAlive()) {
        stopAllActions();
        m_eState = STATE_READY;
    }
    Util::playSound("Audio/battle/ice_break.ogg", true);
}

// ============================================================================================
// Blood, colour flashes and damage numbers
// ============================================================================================

void Monster::bleeding(Bullet* bullet) {
    BattleLayer* layer = getBattleLayer();
    // One splash at a time for each monster. The flag is cleared when the splash has played, so
    // rapid fire doesn't cover the monster in blood.
    if (m_bBleeding || !bullet || !layer || !layer->getBloodLayer()) return;
    const int type = bullet->m_eBulletType;
    int row;
    if (type == Bullet::Grenade_Bullet)
        row = 2;
    else if (type == Bullet::Flame_Gun_Bullet || type == Bullet::BBQ_Bullet)
        row = 3;
    else {
        // Other bullets take the row of their gun's type. A skill weapon, a missing weapon or a
        // type outside the table's guns falls back to row 1.
        const int weaponType =
            bullet->m_ptrWeapon ? bullet->m_ptrWeapon->getWeaponType() : Weapon::Skill_Weapon;
        row = weaponType >= 0 && weaponType <= Weapon::Rocket_Launcher ? weaponType : 1;
    }
    const FramePattern& splash = BLOOD_SPLASH[row];
    engine::Sprite* blood =
        frameSprite(frameName(splash.pattern, frameNumberAt(splash.pattern, splash.frames, 1)));
    blood->setFlippedX(!m_bFacingRight);

    const bool forward = bullet->m_flyVector.x > 0.f;
    const float spriteY = m_ptrSprite->getPositionY();
    // The splash appears on the side the bullet came from and follows the sprite's height in the
    // air. Fire is put 40 on the far side instead, a little higher and smaller.
    engine::Point p{forward ? getPositionX() - 30.f : getPositionX() + 30.f,
                    bullet->getPositionY() + spriteY};
    if (row == 3) {
        p.x = forward ? getPositionX() + 40.f : getPositionX() - 40.f;
        p.y += 20.f;
        blood->setScale(0.4f);
    }
    if (type == Bullet::BBQ_Bullet && (m_eType == MONSTER_GHOST || isDragon())) p.y += 60.f;
    const float top = getPositionY() + spriteY + getMonsterHeadTop();
    const float spriteHeight = m_ptrSprite->getContentSize().height;
    // Keeps the splash on the body. With the top at 300, a height of 200 and a roll of 10, it is
    // held between 120 and 300; the roll varies the lower limit within the bottom fifth.
    const float lowest = top - spriteHeight + spriteHeight * static_cast<float>(Util::random(0, 20)) / 100.f;
    p.y = std::max(std::min(p.y, top), lowest);
    if (row == 1) blood->setScale(0.5f);
    blood->setPosition(p);
    layer->getBloodLayer()->addChild(blood);

    m_bBleeding = true;
    // The splash belongs to the blood layer and can outlive the monster, so its callback holds the
    // monster weakly.
    engine::WeakRef<Monster> self(this);
    blood->runAction(engine::Sequence::create(animateFrames(splash.frames, splash.pattern, FRAME_DELAY),
                                              engine::CallFunc::create([self] {
                                                  if (Monster* monster = self.get())
                                                      monster->m_bBleeding = false;
                                              }),
                                              engine::RemoveSelf::create()));
}

// Colours the sprite at once and fades back in 0.1 s. The end colour has to fit the state: a
// frozen monster goes back to its frozen tint and the ice dragon to its own, not to white.
void Monster::turnRedOrBlue(Bullet* bullet) {
    if (!m_ptrSprite) return;
    const bool ice = bullet && bullet->m_eBulletType == Bullet::Ice_Gun_Bullet;
    if (ice)
        m_ptrSprite->setColor(COLOR_ICE_HIT);
    else if (m_eType == MONSTER_ICE_DRAGON)
        m_ptrSprite->setColor(COLOR_ICE_DRAGON_HIT);
    else
        m_ptrSprite->setColor(COLOR_HIT);
    engine::Color3B back = WHITE;
    if (m_eType == MONSTER_ICE_DRAGON)
        back = COLOR_ICE;
    else if (m_eState == STATE_FROZEN && m_ptrIceSprite)
        back = COLOR_FROZEN;
    m_ptrSprite->runAction(engine::TintTo::create(0.1f, back));
}

void Monster::showDamageNumber(bool critical, int damage) {
    // A hit without damage, such as a black hole out of reach, shows no number.
    if (damage == 0) return;
    if (!m_bBoss && s_nShowingDmgNum >= MAX_DAMAGE_NUMBERS) return;
    engine::DigitLabel* label =
        engine::DigitLabel::create(std::to_string(damage), DAMAGE_DIGITS, 34, 34, '0', -8.f);
    if (!label) return;
    label->setAnchorPoint({0.5f, 0.5f});
    engine::Sprite* minus = frameSprite(DAMAGE_MINUS_FRAME);
    minus->setPosition(-9.f, 17.f);
    label->addChild(minus);
    // The label is moved right by the width of the minus sign hung on its left, and by half the
    // critical mark when there is one.
    float shift = minus->getContentSize().width;
    engine::Vec2 rise{0.f, 50.f};
    float scale = 0.5f;
    float time = 0.4f;
    if (critical) {
        engine::Sprite* crit = frameSprite(CRITICAL_FRAME);
        crit->setPosition(-50.f, 4.f);
        minus->addChild(crit);
        shift += crit->getContentSize().width / 2.f;
        rise = {0.f, 70.f};
        scale = 0.8f;
        time = 0.6f;
    }
    const engine::Vec2 bar = m_ptrLifeBar ? m_ptrLifeBar->getPosition() : getPosition() + m_lifeBarOffset;
    const engine::Vec2 inLayer{bar.x + shift, bar.y + (m_bBoss ? -20.f : 16.f)};
    // The life bar lives in the battle layer's coordinates; the number is the monster's child.
    const float nodeScale = getScaleX() != 0.f ? getScaleX() : 1.f;
    // The monster's scale applies to its children, so the offset is divided by it: on a monster of
    // scale 2, an offset of 100 in the layer becomes 50 here.
    label->setPosition((inLayer - getPosition()) * (1.f / nodeScale));
    label->setScale(scale);
    label->setVisible(false);
    addChild(label, EFFECT_Z);
    // Each number waits its turn: with two still counted, the next starts two staggers later, so
    // numbers from quick hits rise one after another instead of covering each other.
    label->runAction(engine::Sequence::create(
        engine::DelayTime::create(static_cast<float>(m_nDamageNumbersShowing) * DAMAGE_NUMBER_STAGGER),
        engine::Show::create(),
        engine::Spawn::create(engine::MoveBy::create(time, rise), engine::ScaleTo::create(time, scale + 0.5f),
                              engine::Sequence::create(engine::DelayTime::create(DAMAGE_NUMBER_STAGGER),
                                                       engine::CallFunc::create([this] {
                                                           // A number stops counting one stagger after it
                                                           // appears, not when it is removed, because by then
                                                           // the next one has room. The count doesn't go below
                                                           // zero.
                                                           m_nDamageNumbersShowing =
                                                               std::max(m_nDamageNumbersShowing - 1, 0);
                                                       }))),
        engine::RemoveSelf::create()));
    ++m_nDamageNumbersShowing;
    ++s_nShowingDmgNum;
}

// ============================================================================================
// Helpers
// ============================================================================================

void Monster::leaveAttackers() {
    // The layer keeps the list of attacking monsters. attack() joins it, and the states that end
    // an attack, such as walk, idle, hurt, floating and dying, leave it again.
    if (BattleLayer* layer = getBattleLayer()) layer->removeAttacker(this);
}

void Monster::joinAttackers() {
    if (BattleLayer* layer = getBattleLayer()) layer->addAttacker(this);
}

const char* Monster::stateName(int state) {
    // The names stand in the order of the state values from 0 to STATE_FROZEN. A state added or
    // moved in the enumeration must be moved here too, or the log names the wrong one.
    static constexpr const char* NAMES[] = {"ready", "idle",     "walk",    "attack", "hurt",
                                            "dying", "floating", "landing", "dead",   "frozen"};
    return state >= 0 && state <= STATE_FROZEN ? NAMES[state] : "unknown";
}

void Monster::logState() const {
    BATTLE_LOG("monster_state", {{"monster", m_nId},
                                 {"state", stateName(m_eState)},
                                 {"x", getPositionX()},
                                 {"y", getPositionY()},
                                 {"hp", m_nHP}});
}

// Runs through the registration at the top. The monsters' numbers start at 1 again afterwards.
void Monster::resetStatics() {
    s_nShowingDmgNum = 0;
    s_nRapidFireHits = 0;
    s_nNextId = 0;
}
