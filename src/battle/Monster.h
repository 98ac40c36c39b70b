// Monster: one enemy of the battle: creation, states and actions, attacks, death and its reward, hits and
// status effects.
#pragma once

#include "catalogue/MonsterCatalogue.h"
#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

#include <array>
#include <string>

namespace engine {
class Animation;
class Armature;
class FiniteTimeAction;
} // namespace engine

class BattleLayer;
class Bomb;
class Bullet;
class Hero;

// A node of the battle layer carrying the monster's sprite and its small effects (ice block,
// damage numbers, coins, the demon's claw). Its life bar, shadow and radar dot live in the
// battle layer's batched effect layers and on the dashboard's radar; the monster keeps them
// alive and takes them out of the scene when it goes.
//
// The kind-fixed tables and formulas come from MonsterCatalogue. The wave director (the battle
// layer) decides when a READY monster walks, idles or attacks; everything else runs from the
// monster's own action chains, so every callback below may find the monster dying or out of
// the battle and must check before it acts.
class Monster : public engine::Node, public MonsterCatalogue {
public:
    enum MonsterState : int {
        STATE_READY = 0,
        STATE_IDLE,
        STATE_WALK,
        STATE_ATTACK,
        STATE_HURT,
        STATE_DYING,
        STATE_FLOATING,
        STATE_LANDING,
        STATE_DEAD,
        STATE_FROZEN,
    };

    // --- tuning ---
    static constexpr int BOSS_HP_MULTIPLIER = 6;
    static constexpr float BOSS_SCALE = 1.2f;
    static constexpr float BOSS_RADAR_SCALE = 0.8f;
    // The hero counts as far away (and the monster forgets it attacked) from this distance on.
    static constexpr float DISENGAGE_DISTANCE = 300.f;
    // How far a step may climb or drop in one walk.
    static constexpr float MAX_STEP_Y = 45.f;
    // Walking in from outside is straight across this band around the middle of the field.
    static constexpr float FIELD_MIDDLE = 1023.f;
    static constexpr float MIDDLE_BAND = 682.f;
    static constexpr float ATTACK_RANGE_Y = 40.f;
    static constexpr float MAGE_TOO_CLOSE_Y = 80.f;
    // Attackable while any part of the body is inside these x limits.
    static constexpr float ATTACKABLE_LEFT = 10.f;
    static constexpr float ATTACKABLE_RIGHT = 2036.f;
    static constexpr float FIELD_WIDTH = 2046.f;
    static constexpr float FIELD_HEIGHT = 300.f;
    static constexpr float SHADOW_BASE_WIDTH = 132.f;
    static constexpr float SHADOW_START_SCALE = 1.2f;
    static constexpr float WALK_FRAME_DELAY = 0.05f;
    static constexpr float HEAVY_WALK_FRAME_DELAY = 0.07f; // vampire and demon
    static constexpr int KILL_COIN_BASE = 7;
    static constexpr int KILL_COIN_CAP = 100;
    static constexpr int LASER_CHARGING = 2;
    // Damage numbers started per window (bosses are exempt) and the window's stagger per number.
    static constexpr int MAX_DAMAGE_NUMBERS = 15;
    static constexpr float DAMAGE_NUMBER_STAGGER = 0.1f;
    static constexpr float SLOW_ENDING_TIME_SCALE = 0.2f;
    static constexpr float REMOVE_DELAY = 5.f;
    // Tags of the sprite's float and fall chains.
    static constexpr int FLOAT_ACTION_TAG = 6;
    static constexpr int FALL_ACTION_TAG = 7;
    static constexpr float LASER_BEAM_WIDTH = 900.f;
    static constexpr float LASER_BEAM_HEIGHT = 60.f;
    static constexpr int EFFECT_Z = 300;
    static constexpr int COIN_EFFECT_Z = 301;

    static constexpr engine::Color3B COLOR_FROZEN{128, 128, 255};
    static constexpr engine::Color3B COLOR_CHARGE{255, 127, 127};
    static constexpr engine::Color3B COLOR_HIT{255, 0, 0};
    static constexpr engine::Color3B COLOR_ICE_HIT{0, 0, 255};
    static constexpr engine::Color3B COLOR_ICE_DRAGON_HIT{255, 160, 255};

    // --- frames and files outside the kind tables ---
    static constexpr const char* RADAR_MONSTER_FRAME = "RadarMonster.png";
    static constexpr const char* BOSS_ICON_FRAME = "boss_icon.png";
    static constexpr const char* LIFE_BAR_FRAME = "monster_life_bg.png";
    static constexpr const char* LIFE_FILL_FRAME = "monster_life.png";
    static constexpr const char* SHADOW_FRAME = "shadow.png";
    static constexpr const char* ICE_BLOCK_FRAME = "dingsheng-0000.png";
    static constexpr const char* ICE_BREAK_PATTERN = "dingsheng-000%d.png";
    static constexpr const char* COIN_FRAME = "monster_jn_1.png";
    static constexpr const char* COIN_PREFIX = "monster_jn_";
    static constexpr const char* DUST_PATTERN = "yan-%d.png";
    static constexpr const char* DAMAGE_DIGITS = "Battle/dmg_num.png";
    static constexpr const char* DAMAGE_MINUS_FRAME = "dmg-.png";
    static constexpr const char* CRITICAL_FRAME = "red-crit.png";
    static constexpr const char* DEMON_CLAW_ARMATURE = "dyem_gj";

    // A monster of `type` as it enters the battle: full hit points (six times for a boss), its
    // sprite on the walk foot point, the radar dot, the life bar and the shadow (in the battle
    // layer's effect layers when a battle runs), the hurt and die animations. None for a kind
    // outside the table.
    static Monster* createMonster(MonsterType type, bool boss);
    static Monster* create(MonsterType type, bool boss) { return createMonster(type, boss); }
    bool initWithType(MonsterType type, bool boss);
    bool init() override;
    ~Monster() override;

    // Forwards; the battle layer moves the shadow and the life bar each frame.
    void setPosition(const engine::Vec2& position) override;
    using Node::setPosition;
    // Called by the battle layer for every listed monster each frame: z-order, radar, shadow and
    // life bar. Must not remove the monster.
    void update(float dt) override;
    // Leaving the scene takes the life bar, shadow and radar dot with it.
    void cleanup() override;

    // --- the kind's values, for this monster ---
    int getHP(int stage) const { return hitPoints(m_eType, stage); }
    // Reads the profile's stage for the late-game multiplier, not the argument.
    int getDamage(int stage) const;
    int getMoveSpeedInPixelUnit() const { return MOVE_SPEED[m_eType]; }
    int getAttackDistanceInPixelUnit() const { return attackDistanceInPixelUnit(m_eType); }
    int getAttackRatePercent() const { return attackRatePercent(m_eType, m_bBoss); }
    int getUnlockGameStage() const { return UNLOCK_STAGE[m_eType]; }
    bool isCloseCombat() const { return isCloseCombatKind(m_eType); }
    int getKeepAwayDistance() const { return KEEP_AWAY_DISTANCE[m_eType]; }
    bool isDragon() const { return m_eType == MONSTER_DRAGON || m_eType == MONSTER_ICE_DRAGON; }

    // A frame animation of `frameCount` frames of `pattern` from the sprite-frame cache, FRAME_DELAY
    // seconds each (callers set their own delay where they need one). Missing frames are left out.
    static engine::Animation* createAnimation(int frameCount, const char* pattern);
    // Shows frame `frameNumber` of `pattern` and puts the foot point of the current state's
    // anchor column on the monster's position.
    void setFirstFrame(const char* pattern, int frameNumber);
    // The anchor column that the current state uses.
    AnchorColumn anchorColumnForState() const;

    // --- queries ---
    bool isAlive() const { return m_nHP > 0; }
    bool canBeAttacked() const;
    bool isHeroInAttackRange();
    bool isMageTooClose();
    bool outOfField() const;
    // Hero minus monster, (0, 0) outside the battle layer or without a hero. Forgets the
    // engagement when the hero is DISENGAGE_DISTANCE or more away horizontally.
    engine::Vec2 getHeroDistance();
    // Height of the head above the feet.
    float getMonsterHeadTop() const;
    // The battle layer this monster is a child of, else the running battle's, else null.
    BattleLayer* getBattleLayer() const;
    Hero* getHero() const;

    // --- actions the wave director starts ---
    void walkInAhead();
    void walkToHero();
    void idle();
    void attackOrPrepare();
    // --- reached from those and from callbacks ---
    // Walks by `step`, held to the kind's speed along x and MAX_STEP_Y along y (upper bounds only).
    void walk(const engine::Vec2& step);
    void attack();
    void ready();
    void die();
    void dead();

    // --- hits and status effects ---
    void beAttacked(Bullet* bullet);
    // Melee skill strikes, the BBQ kick against dragons and the power cannon. True when hit.
    bool beSmashedBySkillGun();
    bool beSmashedByPowerCannon(const engine::Point& position, const engine::Size& size);
    // Knocked up into the air: `direction` pushes it sideways (0: straight up), `kicked` by the
    // BBQ kick, `juggle` when hit again in the air.
    void floating(float direction, bool kicked, bool juggle);
    void knockBack(float dx, float dy, bool bySkillGun);
    // Freezes for m_fFreezeTime; with `spread` the neighbours freeze too.
    void startFreeze(bool spread);
    void beFreezed(Bullet* bullet);
    void unFreeze();
    void bleeding(Bullet* bullet);
    void turnRedOrBlue(Bullet* bullet);
    engine::Vec2 getBlackHoleRepelDistance(Bullet* bullet);
    void showDamageNumber(bool critical, int damage);
    void playAttackedAnimation(bool turnToHero);
    void unFloating();
    void landing();
    void playDustAnimation();

    // --- the death's reward and the slow ending ---
    void addKillCoin();
    // Coins for one kill at the profile's stage.
    int getKillCoin() const;
    void playCoinEffect();
    void showSlowEnding();

    // --- look and radar ---
    // Stops the node's and the sprite's actions; the sprite back to its own colour.
    void stopActions();
    void setFlip();
    void setLifeBarPosX();
    void updateMonsterInRadar();
    void flashRadarPoint();
    // White, or the ice dragon's tint.
    engine::Color3B getNormalColor() const;

    // --- attacks ---
    void goblinThrowBomb(BattleLayer* layer);
    void vampireCastBall(BattleLayer* layer);
    void nagaCastPoison(BattleLayer* layer);
    void dragonCastBall(BattleLayer* layer);
    void LaserAttack(BattleLayer* layer);
    void nagaCharging();
    // The burst of this monster's projectile; `landed` for a goblin bomb that missed.
    void playBombExplodeAnimation(Bomb* bomb, bool landed);

    // --- reading the monster ---
    MonsterType getType() const { return m_eType; }
    bool isBoss() const { return m_bBoss; }
    int getState() const { return m_eState; }
    void setState(int state) { m_eState = state; }
    bool isFacingRight() const { return m_bFacingRight; }
    void setFacingRight(bool facingRight) { m_bFacingRight = facingRight; }
    engine::Sprite* getSprite() const { return m_ptrSprite; }
    engine::Sprite* getRadarPoint() const { return m_ptrRadarPoint.get(); }
    engine::Sprite* getLifeBar() const { return m_ptrLifeBar.get(); }
    engine::Sprite* getLifeBarFill() const { return m_ptrLifeBarFill; }
    engine::Sprite* getShadow() const { return m_ptrShadow.get(); }
    engine::Sprite* getIceSprite() const { return m_ptrIceSprite; }
    engine::Armature* getAttackEffect() const { return m_ptrAttackEffect; }
    // The offset of the life bar over a floating monster.
    engine::Vec2 getFloatingLifeBarOffset() const;
    // The laser mini-boss's beam fired from bullet position `p`, and whether it reaches a hero
    // standing at `heroPosition`.
    engine::Rect laserBeamRect(const engine::Point& p) const;
    static bool laserBeamHits(const engine::Rect& beam, const engine::Point& heroPosition);

    // --- fields other classes read ---
    int m_nHP = 0;
    int m_nMaxHP = 0;
    bool m_bFacingRight = false;
    bool m_bBoss = false;
    // Provoked: hits no longer interrupt it.
    bool m_bEnraged = false;
    // Own damage numbers still waiting for their start.
    int m_nDamageNumbersShowing = 0;
    float m_fFreezeTime = 0.f;
    // A kind from the start, so that no table is ever read at -1; createMonster sets the real one.
    MonsterType m_eType = MONSTER_ZOMBIE;
    int m_eState = STATE_READY;
    // Attacked since the hero was last far away.
    bool m_bEngaged = false;
    // LASER_CHARGING while the laser mini-boss charges a shot.
    int m_nLaserCharge = 0;
    bool m_bBleeding = false;
    bool m_bSlowEndingTrigger = false;
    float m_fShadowScale = 1.f;
    float m_fRadarRatioX = 1.f;
    float m_fRadarRatioY = 1.f;
    engine::Vec2 m_lifeBarOffset;

    // Damage numbers started in the current window; the battle layer resets it.
    static int s_nShowingDmgNum;
    // Rapid-fire hits over all monsters: every other one restarts the hurt animation.
    static int s_nRapidFireHits;
    // Numbers the monsters of a run in creation order, for the battle log.
    static int s_nNextId;
    static void resetStatics();
    static const char* stateName(int state);
    int getId() const { return m_nId; }

protected:
    Monster() = default;
    friend Monster* engine::createAutoreleased<Monster>();

private:
    // The animation of `slot`, built on first use (hurt and die at creation).
    enum AnimationSlot : int { ANIM_ATTACK = 0, ANIM_HURT, ANIM_WALK, ANIM_IDLE, ANIM_DIE, ANIM_COUNT };
    engine::Animation* getAnimation(AnimationSlot slot);
    engine::Vec2 castOffset(float dx, float dy) const;
    Bomb* throwBomb(const char* frame, const engine::Vec2& offset);
    engine::FiniteTimeAction* bombLanding(Bomb* bomb, bool shake, bool landed);
    int getVerticalStep() const;
    bool isBattleStarted() const;
    void hitHero();
    void showClaw();
    void hideClaw();
    void leaveAttackers();
    void joinAttackers();
    void setSpriteToNormalColor();
    void restoreTimeScale();
    void detachEffects();
    // The hit's share of the combo and its attack bonus.
    int joinCombo(int damage);
    void healHeroBySkull(const Bullet* bullet);
    void makeIceSprite();
    void freezeHere();
    void logState() const;

    engine::Sprite* m_ptrSprite = nullptr; // child of the monster
    engine::RefPtr<engine::Sprite> m_ptrRadarPoint;
    engine::RefPtr<engine::Sprite> m_ptrLifeBar;
    engine::Sprite* m_ptrLifeBarFill = nullptr; // child of the life bar
    engine::RefPtr<engine::Sprite> m_ptrShadow;
    engine::Sprite* m_ptrIceSprite = nullptr;      // child of the monster while frozen
    engine::Armature* m_ptrAttackEffect = nullptr; // child of the demon
    engine::RefPtr<engine::Animation> m_animations[ANIM_COUNT];
    // The first frames of the monster's moves, found once by name: every walk and wait starts
    // with one, and building the name each time took memory every few frames.
    struct FirstFrame {
        const char* pattern = nullptr;
        int number = 0;
        engine::RefPtr<engine::SpriteFrame> frame;
    };
    std::array<FirstFrame, 4> m_firstFrames;
    engine::SpriteFrame* findFirstFrame(const char* pattern, int frameNumber);
    // Which way the sprite's foot anchor was computed for; a turn mirrors it.
    bool m_bAnchorFacingRight = false;
    int m_nId = 0;
};
