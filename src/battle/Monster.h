// Monster: a monster of the battle; for now the catalogue members: stats at a stage, frame animations and foot anchoring.
#pragma once

#include "catalogue/MonsterCatalogue.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

namespace engine {
class Animation;
}

// The kind-fixed tables and formulas come from MonsterCatalogue; this class adds what needs a
// particular monster: its kind, boss flag, state, facing, its sprite and shadow. Behaviour, hits
// and status effects join it with the battle.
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
    // A boss has this many times the hit points of its kind.
    static constexpr int BOSS_HP_MULTIPLIER = 6;

    // A monster of `type` showing its first frame, anchored on its walk foot point; the ice
    // dragon is tinted. None for a kind outside the table.
    static Monster* create(MonsterType type, bool boss);
    bool initWithType(MonsterType type, bool boss);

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

    // A frame animation of `frameCount` frames of `pattern` from the sprite-frame cache, FRAME_DELAY
    // seconds each (callers set their own delay where they need one). Missing frames are left out.
    static engine::Animation* createAnimation(int frameCount, const char* pattern);
    // Shows frame `frameNumber` of `pattern` and puts the foot point of the current state's
    // anchor column on the monster's position.
    void setFirstFrame(const char* pattern, int frameNumber);
    // The anchor column that the current state uses.
    AnchorColumn anchorColumnForState() const;

    MonsterType getType() const { return m_eType; }
    bool isBoss() const { return m_bBoss; }
    int getState() const { return m_eState; }
    void setState(int state) { m_eState = state; }
    bool isFacingRight() const { return m_bFacingRight; }
    void setFacingRight(bool facingRight) { m_bFacingRight = facingRight; }
    engine::Sprite* getSprite() const { return m_ptrSprite; }
    // The shadow lives in the battle layer's shadow layer; the monster only moves it.
    void setShadow(engine::Node* shadow) { m_ptrShadow = shadow; }

protected:
    Monster() = default;

    int m_nHP = 0;
    int m_nMaxHP = 0;
    bool m_bFacingRight = true;
    bool m_bBoss = false;
    MonsterType m_eType = MONSTER_ZOMBIE;
    int m_eState = STATE_READY;
    engine::Sprite* m_ptrSprite = nullptr;  // child of the monster
    engine::Node* m_ptrShadow = nullptr;    // owned by the shadow layer
};
