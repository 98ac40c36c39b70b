// MonsterCatalogue: what is fixed per monster kind: attributes, stage formulas, weights, frame names and foot points.
#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

// The battle's Monster derives from this, so every name here is also Monster::<name>
// (Monster::MonsterType, Monster::COLOR_ICE, Monster::getAppearWeight). The tables and the pure
// formulas live apart from the battle class so that they can be read and tested without a
// battle, a node or a sprite sheet.
class MonsterCatalogue {
public:
    enum MonsterType : int {
        MONSTER_ZOMBIE = 0,
        MONSTER_GOBLIN,
        MONSTER_GHOST,
        MONSTER_VAMPIRE,
        MONSTER_NAGA,
        MONSTER_LASER,
        MONSTER_DEMON,
        MONSTER_DRAGON,
        MONSTER_ICE_DRAGON,
    };
    static constexpr int KIND_COUNT = 9;

    // --- the attribute table, column by column ---
    static constexpr int UNLOCK_STAGE[KIND_COUNT] = {0, 0, 15, 5, 10, 20, 30, 40, 50};
    static constexpr float HP_FACTOR[KIND_COUNT] = {1.0f, 1.8f, 3.0f, 1.6f, 2.0f, 5.0f, 6.0f, 6.0f, 6.0f};
    static constexpr float DAMAGE_FACTOR[KIND_COUNT] = {1.0f, 1.5f, 1.8f, 1.2f, 0.8f, 1.5f, 2.0f, 2.0f, 1.5f};
    static constexpr int MOVE_SPEED[KIND_COUNT] = {40, 80, 160, 90, 60, 40, 120, 180, 150};
    static constexpr int ATTACK_DISTANCE[KIND_COUNT] = {60, 300, 100, 400, 300, 500, 190, 350, 350};
    static constexpr int ATTACK_RATE[KIND_COUNT] = {90, 70, 90, 65, 70, 60, 90, 80, 80};
    static constexpr int APPEAR_WEIGHT[KIND_COUNT] = {200, 100, 40, 66, 55, 12, 5, 4, 4};
    // Ranged kinds back off when the hero comes closer than this; 0 for melee kinds.
    static constexpr int KEEP_AWAY_DISTANCE[KIND_COUNT] = {0, 60, 0, 70, 100, 50, 0, 100, 100};

    // Attack reach is measured from the monster's feet; the body adds this much.
    static constexpr int ATTACK_DISTANCE_BODY = 60;
    // A normal monster attacks this many percent less eagerly than a boss of its kind.
    static constexpr int NORMAL_ATTACK_RATE_PENALTY = 10;
    // Damage stops growing with the stage here (before a boss doubles it).
    static constexpr int DAMAGE_BASE_CAP = 1000;
    static constexpr int BOSS_DAMAGE_MULTIPLIER = 2;
    // Beyond this player stage monsters hit harder.
    static constexpr int HARD_DAMAGE_FROM_STAGE = 10;

    static constexpr engine::Color3B COLOR_ICE{0, 160, 255};

    // --- the animation catalogue ---
    // The five foot-point columns, in the order of the anchor tables.
    enum AnchorColumn : int { ANCHOR_IDLE = 0, ANCHOR_WALK, ANCHOR_ATTACK, ANCHOR_HURT, ANCHOR_DIE };
    static constexpr int ANCHOR_COLUMNS = 5;
    // Pixel positions inside the frames: x from the left edge, y from the top edge.
    static constexpr float m_fMonsterAnchorX[KIND_COUNT * ANCHOR_COLUMNS] = {
        51, 51, 97, 75, 69,       45, 60, 116, 64, 127,     83, 97, 115, 84, 133,
        46, 63, 105, 105, 202,    62, 82, 114, 62, 144,     99, 103, 129, 129, 169,
        130, 135, 155, 137, 234,  170, 180, 189, 165, 204,  170, 180, 189, 165, 204,
    };
    static constexpr float m_fMonsterAnchorY[KIND_COUNT * ANCHOR_COLUMNS] = {
        125, 138, 157, 115, 158,  143, 162, 162, 148, 149,  195, 215, 233, 190, 216,
        175, 160, 180, 180, 181,  159, 163, 185, 165, 185,  224, 223, 224, 224, 224,
        184, 183, 240, 200, 208,  290, 257, 353, 279, 326,  290, 257, 353, 279, 326,
    };
    // The packed dragon and ghost frames sit a little left of their foot point.
    static constexpr float DRAGON_ANCHOR_X_SCALE = 0.98f;
    static constexpr float GHOST_ANCHOR_X_SCALE = 0.83f;

    static constexpr float FRAME_DELAY = 0.083f;

    struct FramePattern {
        const char* pattern;
        int frames;
    };
    // Walk, idle and attack sequences by kind; the ice dragon shares the fire dragon's frames,
    // drawn tinted.
    struct Animations {
        FramePattern walk, idle, attack;
    };
    static constexpr Animations ANIMATIONS[KIND_COUNT] = {
        {{"jiangshi_yidong_0000_%d.png", 12}, {"jiangshi_daiji_%d.png", 6}, {"jiangshi_gongji_0000_%d.png", 8}},
        {{"gebulin_pao_0000_%d.png", 12}, {"gebulin_daiji0000_%d.png", 5}, {"gebulin_touzhi_0000_%d.png", 9}},
        {{"youlin_yd_%d.png", 11}, {"youlin_dj_%d.png", 6}, {"yl_gj_%d.png", 8}},
        {{"xixuegui_yidong_0000_%d.png", 8}, {"xixuegui_daiji_0000_%d.png", 6}, {"xixuegui_gongji_0000_%d.png", 8}},
        {{"duyaonv_yidong__%d.png", 12}, {"duyaonv_daiji__%d.png", 5}, {"duyaonv_gongji__%d.png", 8}},
        {{"jiguangxiaoboss_yidong_0000_%d.png", 8}, {"jiguangxiaoboss_daiji_%d.png", 6},
         {"jiguangxiaoboss_gongji_0000_%d.png", 8}},
        {{"diyuemo_yidong_0000_%d.png", 10}, {"diyuemo_daiji_0000_%d.png", 6}, {"diyuemo_gongji_0000_%d.png", 9}},
        {{"fushengheilong_yidong_0000_%d.png", 12}, {"fushengheilong_daiji_0000_%d.png", 6},
         {"fushengheilong_yuanchenggongji0000_%d.png", 10}},
        {{"fushengheilong_yidong_0000_%d.png", 12}, {"fushengheilong_daiji_0000_%d.png", 6},
         {"fushengheilong_yuanchenggongji0000_%d.png", 10}},
    };
    // The frame a new monster shows, and the hurt, die and fall sequences (a knocked-up monster
    // falls through the start of its death, or through its hurt frames for the ghost and the
    // laser mini-boss).
    static constexpr const char* m_pMonsterPic[KIND_COUNT] = {
        "jiangshi_yidong_0000_1.png", "gebulin_pao_0000_1.png",     "youlin_yd_1.png",
        "xixuegui_yidong_0000_1.png", "duyaonv_yidong__1.png",      "jiguangxiaoboss_yidong_0000_1.png",
        "diyuemo_yidong_0000_1.png",  "fushengheilong_yidong_0000_1.png", "fushengheilong_yidong_0000_1.png",
    };
    static constexpr const char* m_pMonsterBeAttackedPic[KIND_COUNT] = {
        "jiangshi_shouji_0000_%d.png", "gebulin_beiji xuanfu_0000_%d.png", "youlin_sj_%d.png",
        "xixuegui_shouji_0000_%d.png", "duyaonv_shouji_0000%d.png", "jiguangxiaoboss_gongji_0000_%d.png",
        "diyuemo_shouji_0000_%d.png",  "fushengheilong_shouji_0000_%d.png", "fushengheilong_shouji_0000_%d.png",
    };
    static constexpr int m_beAttackedFrameNum[KIND_COUNT] = {5, 6, 6, 6, 6, 4, 6, 6, 6};
    static constexpr const char* m_pMonsterDiePic[KIND_COUNT] = {
        "jiangshi_siwang_0000_%d.png", "gebulin_siwang daodi_0000_%d.png", "wujiaoguihunwangling_siwang_0000_%d.png",
        "xixuegui_siwang_%d.png",      "duyaonv_siwang__%d.png",  "jiguangxiaoboss_siwang_0000_%d.png",
        "diyuemo_siwang_0000_%d.png",  "fushengheilong_siwang0000_%d.png", "fushengheilong_siwang0000_%d.png",
    };
    static constexpr int m_dieFrameNum[KIND_COUNT] = {9, 9, 9, 9, 9, 9, 10, 11, 11};
    static constexpr const char* m_pMonsterFallPic[KIND_COUNT] = {
        "jiangshi_siwang_0000_%d.png", "gebulin_siwang daodi_0000_%d.png", "youlin_sj_%d.png",
        "xixuegui_siwang_%d.png",      "duyaonv_siwang__%d.png",  "jiguangxiaoboss_gongji_0000_%d.png",
        "diyuemo_siwang_0000_%d.png",  "fushengheilong_siwang0000_%d.png", "fushengheilong_siwang0000_%d.png",
    };
    static constexpr int m_fallFrameNum[KIND_COUNT] = {7, 7, 6, 7, 7, 4, 8, 9, 9};

    // Bursts of monster projectiles, by the thrower's kind (row 0: a goblin bomb that lands
    // without hitting anyone). Kinds that throw nothing have no pattern.
    static constexpr FramePattern PROJECTILE_EXPLOSION[KIND_COUNT] = {
        {"luodi_baozha00%02d.png", 10}, {"gbl_baozha00%02d.png", 8}, {nullptr, 0},
        {"xixuegui-bao-000%d.png", 6},  {"duyao_baozha000%d.png", 8}, {nullptr, 0},
        {nullptr, 0},                   {"dragon_explode_000%d.png", 7}, {"ice_explode_0000%d.png", 7},
    };
    static constexpr int BLOOD_SPLASH_COUNT = 4;
    static constexpr FramePattern BLOOD_SPLASH[BLOOD_SPLASH_COUNT] = {
        {"monster_xue3_1%04d.png", 6}, {"monster_xue2-%d.png", 4}, {"monster_xue1-%04d.png", 5},
        {"explode1-000%d.png", 4},
    };

    // Two four-frame patterns skip frames of longer sequences they share.
    static constexpr const char* LASER_HURT_PATTERN = "jiguangxiaoboss_gongji_0000_%d.png";
    static constexpr const char* EXPLODE_SPLASH_PATTERN = "explode1-000%d.png";
    static constexpr int SKIPPING_FRAME_COUNT = 4;

    // --- pure formulas (the instance functions of Monster read its kind and boss flag) ---
    static bool isValidKind(int kind) { return kind >= 0 && kind < KIND_COUNT; }
    // Hit points at `stage` before the boss multiplier. Single precision, as the balance was tuned.
    static int hitPoints(MonsterType kind, int stage);
    // One attack's damage at `stage`; `playerStage` decides the late-game multiplier.
    static int damage(MonsterType kind, bool boss, int stage, int playerStage);
    static int attackRatePercent(MonsterType kind, bool boss);
    static int attackDistanceInPixelUnit(MonsterType kind);
    static bool isCloseCombatKind(MonsterType kind);

    static int getAppearWeight(MonsterType kind);
    // Weights of kinds 0 up to and including `kind`.
    static int getTotalAppearWeight(MonsterType kind);
    // The kind whose cumulative weight first reaches `draw` among the first `kindsAvailable`
    // kinds (held to 1..9); a draw beyond the total gives the last available kind.
    static MonsterType kindForDraw(int kindsAvailable, int draw);
    // Draws a kind among the first `kindsAvailable`, from the engine's random source.
    static MonsterType chooseKindByWeight(int kindsAvailable);

    // The sprite-frame name of frame `number` of a pattern holding one %d or %0Nd.
    static std::string frameName(const char* pattern, int number);
    // The frame number that step i (1-based) of an animation of `frameCount` frames shows.
    static int frameNumberAt(const char* pattern, int frameCount, int i);
    // The anchor that puts the foot point of `column` on the node's position, for a frame of
    // `untrimmedSize`, mirrored for a monster facing left. A zero-sized frame anchors at its
    // bottom middle rather than dividing by zero.
    static engine::Vec2 footAnchor(MonsterType kind, AnchorColumn column, const engine::Size& untrimmedSize,
                                   bool facingRight);
};
