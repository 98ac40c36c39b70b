// BattleLayer: the battle world: hero, monsters and projectiles, arrivals by teams and waves, the
// monsters' decisions, hit resolution and targeting.
#pragma once

#include "catalogue/MonsterCatalogue.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

#include <cstddef>
#include <vector>

namespace engine {
class Sprite;
class SpriteBatch;
} // namespace engine

class Bomb;
class Bullet;
class Grenade;
class Hero;
class Monster;

// Lives as long as its battle scene. The five lists hold plain pointers to children of this
// layer (the scene graph owns them); removing a child from the layer also takes it out of every
// list, so a listed pointer never outlives its object. Callers append and remove through the
// add/remove calls below; a loop over a list that may kill, dismiss or spawn should walk a copy
// (the list getters return references to the live lists).
class BattleLayer final : public engine::Node {
public:
    static constexpr float WORLD_WIDTH = 2046.f;
    static constexpr float WORLD_HEIGHT = 300.f;
    // An ordinary team is dropped when the field already holds this many monsters.
    static constexpr size_t MONSTER_CAP = 150;
    // At most this many monsters attack the hero at once.
    static constexpr size_t MAX_ATTACKERS = 3;
    static constexpr int MAX_MONSTER_KINDS = 9;
    static constexpr int FIRST_WAVE_TIME = 25;
    static constexpr int WAVE_INTERVAL = 20;
    static constexpr int FIRST_TEAM_TIME = 4;
    // Seconds after the start during which no monster attacks.
    static constexpr int QUIET_SECONDS = 3;
    static constexpr float BOSS_ATTACK_INTERVAL = 0.5f;
    static constexpr float FLAME_TICK = 0.2f;
    static constexpr float DAMAGE_NUMBER_WINDOW = 0.2f;
    static constexpr int EFFECT_BATCH_CAPACITY = 29;
    // Tag of the BBQ skill's effect on this layer.
    static constexpr int BBQ_EFFECT_TAG = 1982;

    // Monsters killed in the current battle; 0 when a battle layer is created, raised by
    // Monster::die, read by the result panel.
    static int m_nMonsterKilled;

    static BattleLayer* create();
    bool init() override;
    ~BattleLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    // Children leaving the layer leave the lists with them.
    void removeChild(engine::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // --- life cycle ---
    // Takes the profile's hero, prepares it for battle and places it at (300, 150).
    void initHero();
    // Called by the battle scene when the battle starts: the one-second arrival timer.
    void startBattleProcess();
    bool isBattleStarted() const { return m_bBattleStarted; }
    // Leaving the battle: lets go of the hero and empties the monster and attacker lists.
    void clear();
    void clearHero();
    void clearMonsters();

    // --- stage numbers ---
    static int getMonsterChosen();
    int initComingTime();
    int getWaveNum() const;
    int getTeamNum() const;

    // --- arrivals ---
    void addPresetMonsters();
    engine::Vec2 getNewMonsterPosition(bool preset) const;
    // False (and nothing added) for a position outside 0 <= y <= 300.
    bool addMonster(Monster* monster, const engine::Vec2& position);
    void createATeam(int count, bool preset);
    void createAWave();
    // The one-second tick: sound window, elapsed seconds, waves and teams.
    void comingMonsterCheck(float dt);
    void enemyWaveCheck(int t);
    void enemyTeamCheck(int t);
    // The arrival period is over: nothing more arrives.
    bool isComingTimeOver() const { return m_nComingSeconds >= m_nComingTime; }

    // --- decisions ---
    void updateAllMonstersAction(float dt);
    bool canAttackHero(Monster* monster);
    bool wantToAttack(Monster* monster);

    // --- hit resolution ---
    void checkBulletsAttackMonsters(float dt);
    void checkBulletsExplodeMonsters(Bullet* bullet);
    void checkBlackHoleAttackMonsters(Bullet* hole);
    void checkGrenadeAttackMonsters();
    void checkBombAttackHero();
    void playBulletExplode(Bullet* bullet);
    // Body box of a monster: (x - 60, y + 0.05 h, 120, 0.9 h), h its head top.
    static engine::Rect getMonsterBodyBox(const Monster* monster);
    // Content size times scale, centred on the position.
    static engine::Rect getBulletBox(const Bullet* bullet);

    // --- targeting ---
    bool hasEnemy() const;
    static engine::Point getMonsterHeartPosition(const Monster* monster);
    Monster* getFirstTargetMonster(const engine::Point& point);
    Monster* getBBQEnabledMonster(const engine::Point& point);
    void BBQFinished();
    bool heroHasFrontEnemy();
    bool heroHasBehindEnemy();
    void refreshMonsterStateWhenHeroRevive();

    // --- the lists ---
    const std::vector<Monster*>& getMonsters() const { return m_vMonsters; }
    const std::vector<Bullet*>& getBullets() const { return m_vBullets; }
    const std::vector<Bomb*>& getBombs() const { return m_vBombs; }
    const std::vector<Monster*>& getAttackers() const { return m_vAttackers; }
    const std::vector<Grenade*>& getGrenades() const { return m_vGrenades; }
    // Monsters leave the monster list when dead (Monster::dead).
    void removeMonster(Monster* monster);
    void addBullet(Bullet* bullet);
    void removeBullet(Bullet* bullet);
    void addBomb(Bomb* bomb);
    void removeBomb(Bomb* bomb);
    // Appending a monster already in the list changes nothing.
    void addAttacker(Monster* monster);
    void removeAttacker(Monster* monster);
    bool isAttacker(const Monster* monster) const;
    void addGrenade(Grenade* grenade);
    void removeGrenade(Grenade* grenade);

    // --- fields read by other parts ---
    Hero* getHero() const { return m_ptrHero; }
    engine::SpriteBatch* getBloodLayer() const { return m_ptrBloodLayer; }
    engine::SpriteBatch* getShadowLayer() const { return m_ptrShadowLayer; }
    engine::SpriteBatch* getLifeBarLayer() const { return m_ptrLifeBarLayer; }

    int m_nMonsterChosen = 1;
    int m_nComingSeconds = 0;
    int m_nComingTime = 0;
    int m_nNextWaveTime = FIRST_WAVE_TIME;
    int m_nNextTeamTime = FIRST_TEAM_TIME;
    int m_nLastGroupSize = 0;
    bool m_bBossWave = false;
    // Set by the dashboard when crystals buy a refill; read by the result panel.
    bool m_bCrystalRecoveryUsed = false;
    Monster* m_ptrBBQTarget = nullptr;
    float m_fBossAttackTimer = 0.f;
    float m_fDamageNumberTimer = 0.f;

    // Tests only: the layer's statics back to their start values.
    static void resetStatics();

    BattleLayer() = default;

    // --- how an arrival is chosen ---
    // An ordinary monster's kind, drawn by appear weight from the kinds in play.
    MonsterCatalogue::MonsterType drawOrdinaryKind() const;
    // The boss of place i of a boss wave, if that place holds one.
    bool chooseBoss(int i, MonsterCatalogue::MonsterType& kind) const;
    // The hit's explosion look: 0 hand gun, 1 shot gun, 2 rocket, 3 atom; -1 for none.
    static int explosionKind(const Bullet* bullet);

private:
    // Edges-inclusive boxes for the hit loop, as plain numbers.
    struct HitBox {
        float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
        static HitBox of(const engine::Rect& r) {
            return {r.getMinX(), r.getMinY(), r.getMaxX(), r.getMaxY()};
        }
        bool intersects(const HitBox& o) const {
            return !(maxX < o.minX || o.maxX < minX || maxY < o.minY || o.maxY < minY);
        }
        float midX() const { return (minX + maxX) * 0.5f; }
        float midY() const { return (minY + maxY) * 0.5f; }
    };
    struct HitTarget {
        Monster* monster = nullptr;
        HitBox box;
        bool attackable = false;
    };

    void forgetChild(engine::Node* child);
    bool isListedMonster(const Monster* monster) const;
    void collectTargets();
    void refreshTarget(HitTarget& target);
    // The hit tests' sweep along x: the attackable targets ordered by the left edges of their
    // boxes, so that a projectile is tested only against those it overlaps in x, still in the
    // monsters' order.
    void indexTargets();
    void reindexTarget(uint32_t target);
    // After a hit on target t: its box and state again, and its place in the sweep.
    void refreshHitTarget(uint32_t target);
    void collectCandidates(const HitBox& box, const Bullet* bullet);
    // Whether `bullet`, whose box is `box`, hits the target now (no side effect).
    bool wouldHit(const HitTarget& target, const HitBox& box, const Bullet* bullet) const;
    void explodeOnHit(Bullet* bullet);
    void explodeAntiTank(Bullet* bullet);
    void hitAroundGrenade(Grenade* grenade);
    void logHit(const Bullet* bullet, const Monster* monster) const;

    std::vector<Monster*> m_vMonsters;
    std::vector<Bullet*> m_vBullets;
    std::vector<Bomb*> m_vBombs;
    std::vector<Bomb*> m_vBombsChecked; // checkBombAttackHero's copy of the list
    std::vector<Monster*> m_vAttackers;
    std::vector<Grenade*> m_vGrenades;
    // Copies the per-frame loops walk, and the monsters' boxes of this frame's hit tests.
    std::vector<Monster*> m_vMonsterScratch;
    std::vector<Bullet*> m_vBulletScratch;
    std::vector<HitTarget> m_targets;
    std::vector<uint32_t> m_targetsByLeft;    // attackable targets with finite boxes, by box.minX
    std::vector<uint32_t> m_targetsUnordered; // attackable targets whose boxes hold no order (NaN)
    std::vector<uint32_t> m_candidates;       // a projectile's targets, in the monsters' order
    float m_fWidestTarget = 0.f;

    Hero* m_ptrHero = nullptr;
    engine::SpriteBatch* m_ptrBloodLayer = nullptr;
    engine::SpriteBatch* m_ptrShadowLayer = nullptr;
    engine::SpriteBatch* m_ptrLifeBarLayer = nullptr;
    bool m_bBattleStarted = false;
    // Frame time since flames last burnt their monsters.
    static float s_fFlameTickTimer;
};
