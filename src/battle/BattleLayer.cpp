// Sections: creation and life cycle; stage numbers; arrivals; decisions; hit resolution;
// explosions; targeting; the lists.
#include "battle/BattleLayer.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/Bomb.h"
#include "battle/Bullet.h"
#include "battle/Grenade.h"
#include "battle/Hero.h"
#include "battle/HeroArmatureUtil.h"
#include "battle/Monster.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/backend/RenderDevice.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteBatch.h"

#include <algorithm>
#include <cmath>

int BattleLayer::m_nMonsterKilled = 0;
// One clock shared by all flame projectiles, so several flames in the air do not shorten the time
// between damage ticks.
float BattleLayer::s_fFlameTickTimer = 0.f;

namespace {

const GameStatics::Registration s_registration("BattleLayer", &BattleLayer::resetStatics);

constexpr const char* BLOOD_TEXTURE = "Battle/bleeding.png";
constexpr const char* EFFECT_TEXTURE = "Battle/common_effect.png";
constexpr int BLOOD_Z = 301;
constexpr int SHADOW_Z = 0;
constexpr int LIFE_BAR_Z = 300;
constexpr int EXPLOSION_Z = 300;

// Removes the first match and keeps the order of the rest; an item that is not listed changes
// nothing.
template <class T> void eraseFrom(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Compares addresses after converting each item to Node, so a caller holding just a node pointer
// can search a typed list without knowing the node's real type.
template <class T> void eraseNode(std::vector<T*>& list, const engine::Node* node) {
    auto it = std::find_if(list.begin(), list.end(),
                           [node](T* item) { return static_cast<const engine::Node*>(item) == node; });
    if (it != list.end()) list.erase(it);
}

// Ignores null and items already listed, so one call to eraseFrom is enough to take an item out
// again.
template <class T> void appendOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Halves away from zero, as the wave sizes are rounded.
int roundHalfAway(float value) {
    return static_cast<int>(std::lround(value));
}

// The three kinds that must pass the stricter centre test in checkBulletsAttackMonsters, where a
// mere overlap of boxes is not enough.
bool isGunBullet(Bullet::BulletType type) {
    return type == Bullet::Hand_Gun_Bullet || type == Bullet::Shot_Gun_Bullet ||
           type == Bullet::Rocket_Launcher_Bullet;
}

// The explosion a hit shows: frames, count, time per frame, fade.
struct ExplosionLook {
    const char* prefix;
    int frames;
    float frameTime;
    float fade;
};

// Indexed by the result of explosionKind, so the order of the rows must match the numbers returned
// there.
constexpr ExplosionLook EXPLOSIONS[4] = {
    {"shouqiang-t-", 3, 0.083f, 0.05f},
    {"explode1-000", 6, 0.083f, 0.05f},
    {"rocket-000", 8, 0.083f, 0.05f},
    {"yuanzidan-zha-000", 9, 0.12f, 0.1f},
};

} // namespace

// --- creation and life cycle -----------------------------------------------------------------

BattleLayer* BattleLayer::create() {
    return engine::createAutoreleased<BattleLayer>();
}

BattleLayer::~BattleLayer() = default;

bool BattleLayer::init() {
    if (!Node::init()) return false;
    setContentSize({WORLD_WIDTH, WORLD_HEIGHT});
    m_nMonsterChosen = getMonsterChosen();
    initComingTime();
    initHero();
    // These counters are static and would otherwise carry over from the battle before.
    m_nMonsterKilled = 0;
    Monster::s_nShowingDmgNum = 0;
    return true;
}

void BattleLayer::resetStatics() {
    m_nMonsterKilled = 0;
    s_fFlameTickTimer = 0.f;
}

void BattleLayer::onEnter() {
    Node::onEnter();
    // The batches double as a mark that the layer has been entered before: entering again must
    // neither build them twice nor add a second set of preset monsters.
    if (!m_ptrBloodLayer) {
        m_ptrBloodLayer = engine::SpriteBatch::create(BLOOD_TEXTURE, EFFECT_BATCH_CAPACITY);
        m_ptrShadowLayer = engine::SpriteBatch::create(EFFECT_TEXTURE, EFFECT_BATCH_CAPACITY);
        m_ptrLifeBarLayer = engine::SpriteBatch::create(EFFECT_TEXTURE, EFFECT_BATCH_CAPACITY);
        // A missing texture still gives the effects a place to live (drawn as they can).
        if (!m_ptrBloodLayer)
            m_ptrBloodLayer = engine::SpriteBatch::createWithTexture(nullptr, EFFECT_BATCH_CAPACITY);
        if (!m_ptrShadowLayer)
            m_ptrShadowLayer = engine::SpriteBatch::createWithTexture(nullptr, EFFECT_BATCH_CAPACITY);
        if (!m_ptrLifeBarLayer)
            m_ptrLifeBarLayer = engine::SpriteBatch::createWithTexture(nullptr, EFFECT_BATCH_CAPACITY);
        if (m_ptrBloodLayer) addChild(m_ptrBloodLayer, BLOOD_Z);
        if (m_ptrShadowLayer) addChild(m_ptrShadowLayer, SHADOW_Z);
        if (m_ptrLifeBarLayer) addChild(m_ptrLifeBarLayer, LIFE_BAR_Z);
        addPresetMonsters();
    }
}

void BattleLayer::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    // Updates start only when the scene transition is over, so the preset monsters do not act
    // while the scene is still coming in.
    scheduleUpdate();
}

// Takes the hero from the player profile instead of creating one. A profile without a hero leaves
// m_ptrHero null, which the methods using it later have to check.
void BattleLayer::initHero() {
    m_ptrHero = Player::getInstance()->m_ptrHero;
    if (!m_ptrHero) return;
    m_ptrHero->initInBattle();
    addChild(m_ptrHero);
    m_ptrHero->setPosition(300.f, 150.f);
}

// Starts the one-second clock behind all later arrivals. Until this is called, update lets the
// monsters idle but checks neither the win nor projectiles and bombs.
void BattleLayer::startBattleProcess() {
    m_bBattleStarted = true;
    schedule([this](float dt) { comingMonsterCheck(dt); }, 1.0f, "comingMonsterCheck");
}

void BattleLayer::clear() {
    clearHero();
    clearMonsters();
}

// The hero stays a child of this layer; only his per-frame update is stopped and the shared
// armature helper released.
void BattleLayer::clearHero() {
    if (!m_ptrHero) return;
    m_ptrHero->unscheduleUpdate();
    HeroArmatureUtil::release();
}

// Empties the lists only. The monster nodes stay children of the layer until they are removed as
// such.
void BattleLayer::clearMonsters() {
    m_vMonsters.clear();
    m_vAttackers.clear();
    m_ptrBBQTarget = nullptr;
}

// Runs one frame: monsters decide first, then the win is checked, then projectiles and bombs are
// resolved against the new positions. Once the battle is won nothing here runs any more, though a
// win found in this frame still lets the rest of it finish.
void BattleLayer::update(float dt) {
    if (BattleField::s_bBattleWin) return;
    updateAllMonstersAction(dt);
    if (!m_bBattleStarted) return;
    // Only the layer belonging to the live battle field reports a win; a layer used on its own
    // skips this.
    if (BattleField* field = BattleField::s_ptrBattleField; field && field->m_ptrBattleLayer == this)
        field->checkBattleWin();
    checkBulletsAttackMonsters(dt);
    // Spent and hidden projectiles leave the list after the hit pass. A laser leaves too, hit or
    // not, so each time it is listed it gets a single pass and does not hurt a monster again in
    // every frame it is visible.
    std::erase_if(m_vBullets, [](const Bullet* b) {
        return !b->isVisible() || b->m_bHasHit || b->m_eBulletType == Bullet::Laser_Bullet;
    });
    checkBombAttackHero();
    std::erase_if(m_vBombs, [](const Bomb* b) { return b->m_bHitHero; });
    // The count of damage numbers starts again from zero after each window, whatever it had
    // reached.
    if (m_fDamageNumberTimer >= DAMAGE_NUMBER_WINDOW) {
        Monster::s_nShowingDmgNum = 0;
        m_fDamageNumberTimer = 0.f;
    } else {
        m_fDamageNumberTimer += dt;
    }
}

// --- stage numbers ---------------------------------------------------------------------------

int BattleLayer::getMonsterChosen() {
    const int s = Player::getInstance()->Stage();
    const int kinds = s <= 20 ? (s - 1) / 5 + 1 : (s - 21) / 10 + 5;
    return std::clamp(kinds, 1, MAX_MONSTER_KINDS);
}

// Sets how many seconds monsters keep arriving. Stage 1 has 30, stage 12 has 60 + 10 * 2 = 80, and
// from stage 60 on the cap of 180 holds.
int BattleLayer::initComingTime() {
    const int s = Player::getInstance()->Stage();
    m_nComingTime = s == 1 ? 30 : std::min(60 + 10 * (s / 5), 180);
    return m_nComingTime;
}

// Draws a wave size around a base that grows with the stage, with a bonus that fades out towards
// stage 100. Stage 10 has 0.4 + 2.5 + 0.9 = 3.8 and draws from 4 to 5; stage 25, a multiple of
// five with the higher factor 1.7, has 4.775 and draws from 5 to 7. Each call draws anew, so two
// calls may differ.
int BattleLayer::getWaveNum() const {
    const int s = Player::getInstance()->Stage();
    float base = static_cast<float>(s) / 25.0f + 2.5f;
    if (s >= 2 && s <= 99) {
        const float f = s <= 10 ? 1.0f : (s % 5 == 0 ? 1.7f : 1.5f);
        base += (1.0f - static_cast<float>(s) / 100.0f) * f;
    }
    if (base > 10.f) base = 10.f;
    return Util::random(roundHalfAway(base * 1.1f), roundHalfAway(base * 1.4f));
}

// Derives the upper limit from a fresh wave draw: 7 gives max(3, 5) = 5, while 4 gives 2 and is
// lifted to 3. Up to stage 10 the range is 1 to 2 instead.
int BattleLayer::getTeamNum() const {
    const int w = getWaveNum();
    int high = std::max(std::max(w / 2, w - 2), 3);
    int low = 2;
    if (Player::getInstance()->Stage() <= 10) {
        low = 1;
        high = 2;
    }
    // After a group of one the next team has at least two, so lone monsters do not come twice in a
    // row through this draw.
    if (m_nLastGroupSize == 1) low = 2;
    return Util::random(low, high);
}

// --- arrivals --------------------------------------------------------------------------------

void BattleLayer::addPresetMonsters() {
    const int s = Player::getInstance()->Stage();
    // Stage 40 gives 2 + 4 = 6, then 5 to 7 after the random step. The cap of 10 comes before that
    // step, so 11 is possible; stage 1 overrides it all with 2.
    int n = std::min(s / 20 + 4, 10);
    n += Util::random(-1, 1);
    if (s == 1) n = 2;
    createATeam(n, true);
}

engine::Vec2 BattleLayer::getNewMonsterPosition(bool preset) const {
    float x = static_cast<float>(Util::random(-200, 200));
    const float y = static_cast<float>(Util::random(0, 300));
    // Preset monsters stand on the field, from x 600 on, clear of the hero who starts at 300.
    // Others start outside it: a draw of -50 becomes -150 beyond the left end, a draw of 50
    // becomes 2196 on the right.
    if (preset)
        x = static_cast<float>(Util::random(600, 1946));
    else
        x = x < 0.f ? x - 100.f : x + 2146.f;
    return {x, y};
}

// Refuses a null monster or a height outside the world. The x is not checked, because arriving
// monsters start beyond the field's ends on purpose.
bool BattleLayer::addMonster(Monster* monster, const engine::Vec2& position) {
    if (!monster || position.y < 0.f || position.y > WORLD_HEIGHT) return false;
    m_vMonsters.push_back(monster);
    addChild(monster);
    monster->setPosition(position);
    if (engine::Node* shadow = monster->getShadow()) shadow->setPosition(position);
    monster->setLifeBarPosX();
    BattleField* field = BattleField::s_ptrBattleField;
    // The radar is set up only if this layer sits in the live field and the dashboard already
    // exists; otherwise the monster is added without its dot being placed.
    if (field && getParent() == field && field->m_ptrDashBoard) {
        BattleDashBoard* dashboard = field->m_ptrDashBoard;
        monster->m_fRadarRatioX = dashboard->calcRatioX();
        monster->m_fRadarRatioY = dashboard->calcRatioY();
        if (engine::Sprite* dot = monster->getRadarPoint()) {
            dot->setVisible(false);
            // A dot that already has a parent is left where it is, since a node can have only one.
            if (dashboard->m_ptrRadarBatch && !dot->getParent()) dashboard->m_ptrRadarBatch->addChild(dot, 0);
            // The ratios are divisors from world to radar units, so a ratio of zero must not reach
            // the division.
            if (monster->m_fRadarRatioX != 0.f && monster->m_fRadarRatioY != 0.f)
                dot->setPosition(position.x / monster->m_fRadarRatioX, position.y / monster->m_fRadarRatioY);
        }
    }
    return true;
}

// Draws a kind by weight. The table holds running totals, so the draw goes up to the total of the
// last permitted kind and the first kind whose total reaches it wins: with totals of, say, 50, 80
// and 100, a draw of 65 picks kind 1.
Monster::MonsterType BattleLayer::drawOrdinaryKind() const {
    const int s = Player::getInstance()->Stage();
    // Stages 2 to 5 mix two kinds although their own count is 1. In a boss wave one is taken off,
    // because enemyWaveCheck has raised the count for the boss.
    int n = (s >= 2 && s <= 5) ? 2 : (m_bBossWave ? m_nMonsterChosen - 1 : m_nMonsterChosen);
    // Ordinary monsters come from the first six kinds at most; the higher ones appear only through
    // chooseBoss.
    n = std::clamp(n, 1, 6);
    const int r = Util::random(0, Monster::getTotalAppearWeight(static_cast<Monster::MonsterType>(n - 1)));
    for (int j = 0; j < n; ++j)
        if (r <= Monster::getTotalAppearWeight(static_cast<Monster::MonsterType>(j)))
            return static_cast<Monster::MonsterType>(j);
    return static_cast<Monster::MonsterType>(n - 1);
}

// Decides whether place i of the team is a boss and writes kind only when it returns true. Place 0
// is one in any boss wave, places 1 and 2 only on multiples of five. With the raised count, stage
// 12 has k = 4 and a single boss of kind 3; stage 55 has k = 9, with kind 7 or 8 first, then 7,
// then 7 or 8.
bool BattleLayer::chooseBoss(int i, Monster::MonsterType& kind) const {
    if (!m_bBossWave) return false;
    const int s = Player::getInstance()->Stage();
    const int k = m_nMonsterChosen;
    int chosen = -1;
    if (i == 0) {
        chosen = k - 1;
        if (s > 60)
            chosen = k - Util::random(1, 3);
        else if (s > 50)
            chosen = k - Util::random(1, 2);
    } else if (i == 1 && s % 5 == 0) {
        chosen = s > 60 ? static_cast<int>(Monster::MONSTER_DEMON) : k - 2;
    } else if (i == 2 && s % 5 == 0) {
        chosen = s > 60 ? k - Util::random(1, 3) : k - Util::random(1, 2);
    }
    // Places without a boss rule kept the -1 and are filled by drawOrdinaryKind.
    if (chosen < 0) return false;
    kind = static_cast<Monster::MonsterType>(std::clamp(chosen, 0, Monster::KIND_COUNT - 1));
    return true;
}

void BattleLayer::createATeam(int count, bool preset) {
    // A count of 0 asks for a random team size.
    if (count == 0) count = getTeamNum();
    // The cap is tested once for the whole team, so a team that starts just below it is still
    // added in full. Boss waves pass regardless, as the last wave must not be dropped.
    if (!m_bBossWave && m_vMonsters.size() >= MONSTER_CAP) {
        BATTLE_LOG("teamDropped", {{"size", count}, {"alive", static_cast<int>(m_vMonsters.size())}});
        return;
    }
    for (int i = 0; i < count; ++i) {
        Monster::MonsterType kind = Monster::MONSTER_ZOMBIE;
        const bool boss = chooseBoss(i, kind);
        if (!boss) kind = drawOrdinaryKind();
        Monster* monster = Monster::createMonster(kind, boss);
        if (!monster) continue;
        const engine::Vec2 at = getNewMonsterPosition(preset);
        if (addMonster(monster, at))
            BATTLE_LOG("spawn", {{"kind", static_cast<int>(kind)},
                                 {"boss", boss ? 1 : 0},
                                 {"preset", preset ? 1 : 0},
                                 {"x", static_cast<int>(at.x)},
                                 {"y", static_cast<int>(at.y)}});
    }
    // Remembers the size asked for, even if some monsters could not be created; getTeamNum reads
    // it for the next team.
    m_nLastGroupSize = count;
}

void BattleLayer::createAWave() {
    int n = getWaveNum();
    // A boss wave is half as large again, rounded down: 5 becomes 7.
    if (m_bBossWave) n = static_cast<int>(static_cast<float>(n) * 1.5f);
    BATTLE_LOG("wave", {{"second", m_nComingSeconds},
                        {"size", n},
                        {"boss", m_bBossWave ? 1 : 0},
                        {"kinds", m_nMonsterChosen}});
    createATeam(n, false);
    // Set here as well, because a wave dropped at the cap leaves createATeam before the size is
    // noted there.
    m_nLastGroupSize = n;
    Util::playSound("Audio/battle/horn.ogg", true);
}

// Runs once a second. The seconds keep counting after the arrival period, but waves and teams come
// only from second 1 to m_nComingTime. The sound counter is also cleared here, which gives the
// sounds a fresh allowance each second.
void BattleLayer::comingMonsterCheck(float) {
    Util::s_nSoundPlayingCount = 0;
    const int t = ++m_nComingSeconds;
    if (t >= 1 && t <= m_nComingTime) {
        enemyWaveCheck(t);
        enemyTeamCheck(t);
    }
}

void BattleLayer::enemyWaveCheck(int t) {
    if (t == m_nNextWaveTime) {
        // Less than one interval is left, so no further scheduled wave fits in the arrival period:
        // this one is the boss wave. The kind count is raised first so that its boss can be one
        // kind above the stage's ordinary ones.
        if (m_nComingTime - t < WAVE_INTERVAL) {
            m_nMonsterChosen = std::min(m_nMonsterChosen + 1, MAX_MONSTER_KINDS);
            m_bBossWave = true;
        }
        createAWave();
        // Both changes last for this single wave. Below the cap on kinds, lowering the count
        // undoes the raise, and later refills are ordinary waves again.
        if (m_bBossWave) {
            m_nMonsterChosen = std::max(m_nMonsterChosen - 1, 1);
            m_bBossWave = false;
        }
        m_nNextWaveTime += WAVE_INTERVAL;
    } else if (!hasEnemy() && t < m_nNextWaveTime) {
        // An emptied field is refilled at once; the schedule stays as it was.
        createAWave();
    }
}

void BattleLayer::enemyTeamCheck(int t) {
    // Testing for equality is enough because t grows by exactly one per call and the next time is
    // set at least ten seconds ahead.
    if (t != m_nNextTeamTime) return;
    BATTLE_LOG("team", {{"second", t}});
    createATeam(0, false);
    m_nNextTeamTime += Util::random(10, 12);
}

// --- decisions -------------------------------------------------------------------------------

void BattleLayer::updateAllMonstersAction(float dt) {
    // Monsters may leave the list (or spawn bombs) while deciding: walk a copy.
    m_vMonsterScratch.assign(m_vMonsters.begin(), m_vMonsters.end());
    for (Monster* monster : m_vMonsterScratch) {
        if (!monster) continue; // left the layer during this loop
        monster->update(dt);
        const int state = monster->getState();
        // A boss gets an extra chance to attack while idling or walking, without first having to
        // become ready. The timer belongs to the layer, so two bosses in such a state advance it
        // twice per frame and share its attacks.
        if (monster->isBoss() && monster->isAlive() &&
            (state == Monster::STATE_IDLE || state == Monster::STATE_WALK) && !monster->outOfField() &&
            !monster->isMageTooClose()) {
            m_fBossAttackTimer += dt;
            if (m_fBossAttackTimer >= BOSS_ATTACK_INTERVAL) {
                // Reset before the attack is known to be possible: a boss refused by canAttackHero
                // waits a full interval for the next extra chance.
                m_fBossAttackTimer = 0.f;
                if (canAttackHero(monster) && monster->m_nLaserCharge == 0) {
                    monster->attackOrPrepare();
                    monster->m_bEnraged = true;
                    continue;
                }
            }
        }
        // Only a monster that is ready gets a new decision; in any other state it is left to
        // finish what it is doing.
        if (monster->getState() != Monster::STATE_READY) continue;
        if (!m_bBattleStarted) {
            monster->idle();
            continue;
        }
        if (monster->m_nHP <= 0 || !monster->isAlive()) continue;
        // Comes before the attack test, so a monster still outside the field walks in first
        // instead of attacking from beyond its end.
        if (monster->outOfField() || monster->isMageTooClose()) {
            monster->walkInAhead();
            continue;
        }
        // Attack is tried first, then a separate roll sends the monster towards the hero, and
        // failing both it idles and loses its laser charge.
        if (canAttackHero(monster) && monster->m_nLaserCharge == 0) {
            monster->attackOrPrepare();
            if (monster->getType() == Monster::MONSTER_LASER && Util::random(0, 1) != 0)
                monster->m_bEnraged = true;
        } else if (wantToAttack(monster)) {
            monster->walkToHero();
        } else {
            monster->m_nLaserCharge = 0;
            monster->idle();
        }
    }
}

// Applies the attack rules in turn: none in the quiet opening seconds, a roll against the
// monster's rate, the range, and the limit on simultaneous attackers. The roll can refuse only a
// monster already engaged, so one that is not yet engaged skips that hurdle. With a rate of 30,
// draws of 0 to 30 pass.
bool BattleLayer::canAttackHero(Monster* monster) {
    if (m_nComingSeconds <= QUIET_SECONDS) return false;
    const int r = Util::random(0, 100);
    if (r > monster->getAttackRatePercent() && monster->m_bEngaged) return false;
    if (!monster->isHeroInAttackRange()) return false;
    if (m_vAttackers.size() >= MAX_ATTACKERS) return false;
    return true;
}

bool BattleLayer::wantToAttack(Monster* monster) {
    return Util::random(0, 100) <= monster->getAttackRatePercent();
}

// --- hit resolution --------------------------------------------------------------------------

engine::Rect BattleLayer::getMonsterBodyBox(const Monster* monster) {
    const engine::Vec2 p = monster->getPosition();
    const float h = monster->getMonsterHeadTop();
    return {p.x - 60.f, p.y + 0.05f * h, 120.f, 0.9f * h};
}

engine::Rect BattleLayer::getBulletBox(const Bullet* bullet) {
    const engine::Size size = bullet->getContentSize();
    // A mirrored projectile has a negative scale; without the absolute value its box would have a
    // negative width and the overlap test would fail.
    const float w = std::fabs(size.width * bullet->getScaleX());
    const float h = std::fabs(size.height * bullet->getScaleY());
    const engine::Vec2 p = bullet->getPosition();
    return {p.x - w / 2.f, p.y - h / 2.f, w, h};
}

// Brings a cached target up to date after a hit, which may have killed or moved the monster. The
// pointer is null if the monster left the layer during the hit, and the entry is then left alone.
void BattleLayer::refreshTarget(HitTarget& target) {
    if (!target.monster) return;
    target.attackable = target.monster->canBeAttacked();
    target.box = HitBox::of(getMonsterBodyBox(target.monster));
}

void BattleLayer::collectTargets() {
    m_targets.clear();
    m_targets.reserve(m_vMonsters.size());
    for (Monster* monster : m_vMonsters) {
        HitTarget target{monster, {}, false};
        refreshTarget(target);
        m_targets.push_back(target);
    }
    indexTargets();
}

namespace {

bool boxOrders(float minX, float maxX) { return std::isfinite(minX) && std::isfinite(maxX); }

} // namespace

void BattleLayer::indexTargets() {
    m_targetsByLeft.clear();
    m_targetsUnordered.clear();
    m_fWidestTarget = 0.f;
    for (uint32_t t = 0; t < m_targets.size(); ++t) {
        const HitTarget& target = m_targets[t];
        if (!target.attackable) continue;
        if (!boxOrders(target.box.minX, target.box.maxX)) {
            m_targetsUnordered.push_back(t);
            continue;
        }
        m_targetsByLeft.push_back(t);
        m_fWidestTarget = std::max(m_fWidestTarget, target.box.maxX - target.box.minX);
    }
    std::sort(m_targetsByLeft.begin(), m_targetsByLeft.end(),
              [this](uint32_t a, uint32_t b) { return m_targets[a].box.minX < m_targets[b].box.minX; });
}

void BattleLayer::refreshHitTarget(uint32_t t) {
    if (t >= m_targets.size()) return; // the hit cleared the battle
    refreshTarget(m_targets[t]);
    reindexTarget(t);
}

// A hit refreshed the target's box and whether it can be hit again: its place follows.
void BattleLayer::reindexTarget(uint32_t t) {
    std::erase(m_targetsByLeft, t);
    std::erase(m_targetsUnordered, t);
    const HitTarget& target = m_targets[t];
    if (!target.attackable) return;
    if (!boxOrders(target.box.minX, target.box.maxX)) {
        m_targetsUnordered.push_back(t);
        return;
    }
    m_fWidestTarget = std::max(m_fWidestTarget, target.box.maxX - target.box.minX);
    const auto at = std::lower_bound(m_targetsByLeft.begin(), m_targetsByLeft.end(), target.box.minX,
                                     [this](uint32_t a, float x) { return m_targets[a].box.minX < x; });
    m_targetsByLeft.insert(at, t);
}

bool BattleLayer::wouldHit(const HitTarget& target, const HitBox& box, const Bullet* bullet) const {
    if (!target.attackable || !box.intersects(target.box)) return false;
    const Bullet::BulletType type = bullet->m_eBulletType;
    if (isGunBullet(type)) {
        const float cy = box.midY();
        if (cy < target.box.minY || cy > target.box.maxY) return false;
        if (type == Bullet::Rocket_Launcher_Bullet) {
            const float cx = box.midX();
            if (cx < target.box.minX || cx > target.box.maxX) return false;
        }
    }
    return type != Bullet::Flame_Gun_Bullet || s_fFlameTickTimer >= FLAME_TICK;
}

// The targets a projectile would hit as things stand, in the monsters' order. Only those that
// can overlap it in x are tested (a box that overlaps starts no further left than the widest
// box before the projectile's left edge), by the test the hits are made by. A hit changes only
// its own target (refreshed and placed again; a monster the battle forgets is left unhittable),
// so each target found is tested again at its turn, no target left out could be hit then, and
// the hits are those of testing every pair.
void BattleLayer::collectCandidates(const HitBox& box, const Bullet* bullet) {
    m_candidates.clear();
    const auto consider = [&](uint32_t t) {
        if (wouldHit(m_targets[t], box, bullet)) m_candidates.push_back(t);
    };
    if (!boxOrders(box.minX, box.maxX)) {
        for (uint32_t t : m_targetsByLeft) consider(t);
    } else {
        const auto first = std::lower_bound(m_targetsByLeft.begin(), m_targetsByLeft.end(), box.minX - m_fWidestTarget,
                                            [this](uint32_t a, float x) { return m_targets[a].box.minX < x; });
        for (auto it = first; it != m_targetsByLeft.end() && !(box.maxX < m_targets[*it].box.minX); ++it) consider(*it);
    }
    for (uint32_t t : m_targetsUnordered) consider(t);
    std::sort(m_candidates.begin(), m_candidates.end());
}

void BattleLayer::checkBulletsAttackMonsters(float dt) {
    s_fFlameTickTimer += dt;
    bool flameTicked = false;
    if (m_vBullets.empty()) {
        if (s_fFlameTickTimer >= FLAME_TICK) s_fFlameTickTimer = 0.f;
        return;
    }
    collectTargets();
    // Hits may dismiss projectiles or spawn new ones: walk a copy, skipping what has left.
    m_vBulletScratch.assign(m_vBullets.begin(), m_vBullets.end());
    for (Bullet* bullet : m_vBulletScratch) {
        if (!bullet || bullet->getParent() != this || !bullet->isVisible() || bullet->m_bHasHit) continue;
        const Bullet::BulletType type = bullet->m_eBulletType;
        if (type == Bullet::Black_Hole_Bullet) continue;
        const HitBox box = HitBox::of(getBulletBox(bullet));
        collectCandidates(box, bullet);
        for (const uint32_t t : m_candidates) {
            if (t >= m_targets.size()) break; // the battle was cleared by a hit
            HitTarget& target = m_targets[t];
            if (!wouldHit(target, box, bullet)) continue;
            if (!bullet->getParent()) break; // the last hit took the projectile away
            if (type == Bullet::Flame_Gun_Bullet) {
                target.monster->beAttacked(bullet);
                flameTicked = true;
                refreshHitTarget(t);
                continue;
            }
            if (type == Bullet::Laser_Bullet) {
                target.monster->beAttacked(bullet);
                refreshHitTarget(t);
                continue; // the beam pierces
            }
            target.monster->beAttacked(bullet);
            refreshHitTarget(t);
            logHit(bullet, target.monster);
            if (type == Bullet::Anti_Tank_Bullet)
                explodeAntiTank(bullet);
            else
                explodeOnHit(bullet);
            break;
        }
    }
    if (flameTicked || s_fFlameTickTimer >= FLAME_TICK) s_fFlameTickTimer = 0.f;
}

void BattleLayer::logHit(const Bullet* bullet, const Monster* monster) const {
    BATTLE_LOG("hit", {{"bullet", static_cast<int>(bullet->m_eBulletType)},
                       {"monster", static_cast<int>(monster->getType())},
                       {"damage", bullet->m_nDamage},
                       {"hp", monster->m_nHP}});
}

// Ends the flight at the point of impact and hides the projectile, but keeps the node for another
// 0.166 seconds, since the delayed blast runs as its own action and reads its position. An
// explosive one may then hurt the directly hit monster a second time.
void BattleLayer::explodeOnHit(Bullet* bullet) {
    bullet->stopAllActions();
    bullet->m_bHasHit = true;
    bullet->setVisible(false);
    bullet->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.166f), engine::CallFunc::create([this, bullet] {
                                     checkBulletsExplodeMonsters(bullet);
                                     bullet->dismiss();
                                 })));
    playBulletExplode(bullet);
}

void BattleLayer::explodeAntiTank(Bullet* bullet) {
    bullet->stopAllActions();
    bullet->m_bHasHit = true;
    const float direction = bullet->m_flyVector.x < 0.f ? -1.f : 1.f;
    auto* fly =
        engine::Sequence::create(engine::MoveBy::create(0.1f, {100.f * direction, 0.f}),
                                 engine::CallFunc::create([this, bullet] { playBulletExplode(bullet); }));
    auto* blast =
        engine::Sequence::create(engine::DelayTime::create(0.266f), engine::CallFunc::create([this, bullet] {
                                     checkBulletsExplodeMonsters(bullet);
                                     bullet->dismiss();
                                 }));
    bullet->runAction(engine::Spawn::create(fly, blast));
}

void BattleLayer::checkBulletsExplodeMonsters(Bullet* bullet) {
    if (!bullet || !bullet->m_bExplosive) return;
    const engine::Vec2 at = bullet->getPosition();
    const engine::Vec2 half = bullet->m_explodeHalfSize;
    const HitBox area{at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y};
    // The second limit cuts off the corners of the area: with a half width of 100, a monster whose
    // position is 170 or more away is spared even if its body overlaps the box.
    const float reach = std::fabs(half.x + 70.f);
    // A hit may remove monsters from the layer, so a copy is walked and each entry is checked
    // against the live list before it is used.
    const std::vector<Monster*> monsters = m_vMonsters;
    for (Monster* monster : monsters) {
        if (!isListedMonster(monster) || !monster->canBeAttacked()) continue;
        if (!area.intersects(HitBox::of(getMonsterBodyBox(monster)))) continue;
        if (monster->getPosition().distance(at) >= reach) continue;
        // Set before the hit, so that beAttacked already finds the projectile marked as exploding.
        bullet->m_bExploding = true;
        monster->beAttacked(bullet);
    }
}

void BattleLayer::checkBlackHoleAttackMonsters(Bullet* hole) {
    if (!hole) return;
    const engine::Vec2 at = hole->getPosition();
    const engine::Vec2 half = hole->m_explodeHalfSize;
    const float reach = std::fabs(half.x + 70.f);
    const std::vector<Monster*> monsters = m_vMonsters;
    for (Monster* monster : monsters) {
        if (!isListedMonster(monster) || !monster->canBeAttacked()) continue;
        // Uses the heart point instead of the body box, so a monster whose edge alone reaches into
        // the hole is not hurt.
        const engine::Vec2 heart = getMonsterHeartPosition(monster);
        if (std::fabs(heart.x - at.x) > half.x || std::fabs(heart.y - at.y) > half.y) continue;
        if (heart.distance(at) >= reach) continue;
        monster->beAttacked(hole);
    }
}

void BattleLayer::checkGrenadeAttackMonsters() {
    std::vector<Grenade*> grenades = m_vGrenades;
    for (Grenade* grenade : grenades) {
        // An earlier burst in this loop may have taken this grenade out of the list, so the copied
        // pointer is looked up before it is used.
        if (std::find(m_vGrenades.begin(), m_vGrenades.end(), grenade) == m_vGrenades.end()) continue;
        // Only the grenade touching the ground now bursts; those still flying wait for theirs.
        if (!grenade->isBursting()) continue;
        hitAroundGrenade(grenade);
    }
}

void BattleLayer::hitAroundGrenade(Grenade* grenade) {
    const engine::Vec2 at = grenade->getPosition();
    const engine::Vec2 half = grenade->m_explodeHalfSize;
    const std::vector<Monster*> monsters = m_vMonsters;
    for (Monster* monster : monsters) {
        if (!isListedMonster(monster) || !monster->canBeAttacked()) continue;
        const engine::Vec2 p = monster->getPosition();
        // A circle clipped to a flat band. With half sizes of 200 and 60, a monster 150 away on
        // the same line is hit, while one 70 further up the field is not, though it is nearer.
        if (p.distance(at) < half.x && std::fabs(p.y - at.y) < half.y) monster->beAttacked(grenade);
    }
}

void BattleLayer::checkBombAttackHero() {
    if (!m_ptrHero || m_vBombs.empty()) return;
    const engine::Vec2 hero = m_ptrHero->getPosition();
    const HitBox heroBox{hero.x - 20.f, hero.y, hero.x + 20.f, hero.y + 170.f};
    // A copy, since a hit may end a bomb; kept with its room, as this runs every frame.
    std::vector<Bomb*>& bombs = m_vBombsChecked;
    bombs.assign(m_vBombs.begin(), m_vBombs.end());
    for (Bomb* bomb : bombs) {
        if (bomb->getParent() != this || !bomb->isVisible() || bomb->m_bHitHero) continue;
        const engine::Size size = bomb->getContentSize();
        const engine::Vec2 p = bomb->getPosition();
        const HitBox box{p.x - size.width / 4.f, p.y - size.height / 4.f, p.x + size.width / 4.f,
                         p.y + size.height / 4.f};
        if (!box.intersects(heroBox)) continue;
        Monster* thrower = bomb->getMonster();
        m_ptrHero->beAttacked(thrower);
        bomb->stopAllActions();
        bomb->setVisible(false);
        bomb->m_bHitHero = true;
        bomb->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                 engine::CallFunc::create([bomb] { bomb->dismiss(); })));
        if (thrower) {
            switch (thrower->getType()) {
            case Monster::MONSTER_GOBLIN:
            case Monster::MONSTER_VAMPIRE:
            case Monster::MONSTER_NAGA:
            case Monster::MONSTER_DRAGON:
            case Monster::MONSTER_ICE_DRAGON:
                thrower->playBombExplodeAnimation(bomb, false);
                break;
            default:
                break;
            }
        }
        if (!m_ptrHero) return; // the hit may have ended the hero's part in this battle
    }
}

// --- explosions ------------------------------------------------------------------------------

int BattleLayer::explosionKind(const Bullet* bullet) {
    Weapon* weapon = bullet->m_ptrWeapon;
    if (!weapon) return -1;
    const int gunKind = static_cast<int>(weapon->getWeaponType());
    if (gunKind >= 0 && gunKind <= 2) return gunKind;
    if (bullet->m_eBulletType == Bullet::Anti_Tank_Bullet) return 2;
    if (bullet->m_eBulletType == Bullet::Atom_Bomb_Bullet) return 3;
    return -1;
}

void BattleLayer::playBulletExplode(Bullet* bullet) {
    if (!bullet) return;
    const int kind = explosionKind(bullet);
    if (kind < 0) return;
    const ExplosionLook& look = EXPLOSIONS[kind];
    // The first frame is loaded on its own to find out whether the frames exist before the
    // animation is built from them.
    const std::string first = std::string(look.prefix) + "1.png";
    engine::Sprite* blast = engine::Sprite::createWithSpriteFrameName(first);
    if (!blast) return; // a pack without these frames shows no explosion
    const float direction = bullet->m_flyVector.x < 0.f ? -1.f : 1.f;
    blast->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    blast->setAnchorPoint({0.5f, 0.5f});
    // Shows the burst 30 units ahead in the direction of flight instead of at the projectile's
    // middle.
    engine::Vec2 at = bullet->getPosition() + engine::Vec2{30.f * direction, 0.f};
    if (kind == 1) blast->setScale(0.5f);
    const float animation = look.frameTime * static_cast<float>(look.frames);
    auto* frames = static_cast<engine::FiniteTimeAction*>(
        Util::CreateAnimationAction(look.frames, look.prefix, look.frameTime, false));
    blast->runAction(
        engine::Sequence::create(frames, engine::FadeOut::create(look.fade), engine::RemoveSelf::create()));
    switch (bullet->m_eBulletType) {
    case Bullet::Rocket_Launcher_Bullet:
        // Growth lasts slightly longer than the frames: 8 * 0.083 + 0.04 = 0.704 seconds, so it
        // reaches into the fade.
        blast->runAction(engine::ScaleTo::create(animation + 0.04f, 1.5f));
        Util::playSound("Audio/hero/rocket_explode.ogg", true);
        break;
    case Bullet::Anti_Tank_Bullet:
        blast->runAction(engine::ScaleTo::create(animation + 0.04f, 2.0f));
        Util::playSound("Audio/battle/anti_tank.ogg", true);
        break;
    case Bullet::Atom_Bomb_Bullet: {
        blast->setAnchorPoint({0.5f, 0.45f});
        at.x += 10.f * direction;
        // The nine frames take 1.08 seconds, which makes t 1.18: the cloud swells for 0.472
        // seconds, then shrinks while rising 100 units for another 0.708.
        const float t = animation + 0.1f;
        blast->runAction(
            engine::Sequence::create(engine::ScaleTo::create(0.4f * t, 2.0f),
                                     engine::Spawn::create(engine::ScaleTo::create(0.6f * t, 1.0f),
                                                           engine::MoveBy::create(0.6f * t, {0.f, 100.f}))));
        Util::playSound("Audio/battle/nuclear.ogg", true);
        break;
    }
    default:
        break;
    }
    blast->setPosition(at);
    addChild(blast, EXPLOSION_Z);
}

// --- targeting -------------------------------------------------------------------------------

bool BattleLayer::hasEnemy() const {
    return std::any_of(m_vMonsters.begin(), m_vMonsters.end(), [](const Monster* m) { return m->isAlive(); });
}

engine::Point BattleLayer::getMonsterHeartPosition(const Monster* monster) {
    const engine::Vec2 p = monster->getPosition();
    return {p.x, p.y + 0.4f * monster->getContentSize().height};
}

// Finds the nearest attackable monster on the side the hero faces; without a hero, right is
// assumed. A monster whose heart has exactly the same x as the point is on neither side and is
// passed over.
Monster* BattleLayer::getFirstTargetMonster(const engine::Point& point) {
    const bool facingRight = !m_ptrHero || m_ptrHero->getDirection() == 1;
    Monster* best = nullptr;
    float bestDistance = 0.f;
    // The nearest in creation order among equals: the first strictly nearer one wins.
    for (Monster* monster : m_vMonsters) {
        if (!monster->canBeAttacked()) continue;
        const engine::Vec2 heart = getMonsterHeartPosition(monster);
        if (facingRight ? !(heart.x > point.x) : !(heart.x < point.x)) continue;
        const float distance = heart.distance(point);
        if (!best || distance < bestDistance) {
            best = monster;
            bestDistance = distance;
        }
    }
    return best;
}

Monster* BattleLayer::getBBQEnabledMonster(const engine::Point& point) {
    m_ptrBBQTarget = getFirstTargetMonster(point);
    if (m_ptrBBQTarget) {
        const engine::Vec2 heart = getMonsterHeartPosition(m_ptrBBQTarget);
        // Only the nearest monster is considered. If it is more than 400 away across or 100 in
        // depth, the answer is null, even if another one further off would meet the depth limit.
        if (std::fabs(heart.x - point.x) <= 400.f && std::fabs(m_ptrBBQTarget->getHeroDistance().y) <= 100.f)
            return m_ptrBBQTarget;
    }
    m_ptrBBQTarget = nullptr;
    return nullptr;
}

void BattleLayer::BBQFinished() {
    removeChildByTag(BBQ_EFFECT_TAG);
    m_ptrBBQTarget = nullptr;
}

bool BattleLayer::heroHasFrontEnemy() {
    if (!m_ptrHero) return false;
    // Measures from 100 above the hero's feet, roughly level with the monsters' hearts, and
    // accepts a target up to 650 away horizontally.
    const engine::Point p = m_ptrHero->getPosition() + engine::Vec2{0.f, 100.f};
    Monster* monster = getFirstTargetMonster(p);
    return monster && std::fabs(getMonsterHeartPosition(monster).x - p.x) <= 650.f;
}

bool BattleLayer::heroHasBehindEnemy() {
    if (!m_ptrHero) return false;
    const int direction = m_ptrHero->m_nDirection;
    // Turns the hero round for the length of one query by writing the field directly, then
    // restores it, so the front search answers for his back. An early exit between the two writes
    // would leave him facing the wrong way.
    m_ptrHero->m_nDirection = direction == 1 ? 0 : 1;
    const bool found = heroHasFrontEnemy();
    m_ptrHero->m_nDirection = direction;
    return found;
}

// Monsters caught in their attack state are made ready again, so the next update has them decide
// afresh.
void BattleLayer::refreshMonsterStateWhenHeroRevive() {
    for (Monster* monster : m_vMonsters)
        if (monster->getState() == Monster::STATE_ATTACK) monster->setState(Monster::STATE_READY);
}

// --- the lists -------------------------------------------------------------------------------

void BattleLayer::removeMonster(Monster* monster) {
    eraseFrom(m_vMonsters, monster);
}
void BattleLayer::addBullet(Bullet* bullet) {
    appendOnce(m_vBullets, bullet);
}
void BattleLayer::removeBullet(Bullet* bullet) {
    eraseFrom(m_vBullets, bullet);
}
void BattleLayer::addBomb(Bomb* bomb) {
    appendOnce(m_vBombs, bomb);
}
void BattleLayer::removeBomb(Bomb* bomb) {
    eraseFrom(m_vBombs, bomb);
}
void BattleLayer::addAttacker(Monster* monster) {
    appendOnce(m_vAttackers, monster);
}
void BattleLayer::removeAttacker(Monster* monster) {
    eraseFrom(m_vAttackers, monster);
}
bool BattleLayer::isAttacker(const Monster* monster) const {
    return std::find(m_vAttackers.begin(), m_vAttackers.end(), monster) != m_vAttackers.end();
}
void BattleLayer::addGrenade(Grenade* grenade) {
    appendOnce(m_vGrenades, grenade);
}
void BattleLayer::removeGrenade(Grenade* grenade) {
    eraseFrom(m_vGrenades, grenade);
}

// Drops each pointer the layer holds to a child that is leaving, including those in the working
// copies of running loops. The copies get null instead of being shortened, since erasing an entry
// would upset the loop walking them.
void BattleLayer::forgetChild(engine::Node* child) {
    if (auto* monster = dynamic_cast<Monster*>(child)) {
        eraseFrom(m_vMonsters, monster);
        eraseFrom(m_vAttackers, monster);
        if (m_ptrBBQTarget == monster) m_ptrBBQTarget = nullptr;
        // Loops in progress skip it from now on.
        for (HitTarget& target : m_targets)
            if (target.monster == monster) target = HitTarget{};
        std::replace(m_vMonsterScratch.begin(), m_vMonsterScratch.end(), monster,
                     static_cast<Monster*>(nullptr));
        return;
    }
    if (child == m_ptrHero) {
        m_ptrHero = nullptr;
        return;
    }
    eraseNode(m_vBullets, child);
    eraseNode(m_vBombs, child);
    eraseNode(m_vGrenades, child);
    for (Bullet*& bullet : m_vBulletScratch)
        if (static_cast<engine::Node*>(bullet) == child) bullet = nullptr;
}

bool BattleLayer::isListedMonster(const Monster* monster) const {
    return std::find(m_vMonsters.begin(), m_vMonsters.end(), monster) != m_vMonsters.end();
}

void BattleLayer::removeChild(engine::Node* child, bool cleanup) {
    // Must come first: the base call may free the child, and forgetChild still needs a live object
    // for its type check.
    forgetChild(child);
    Node::removeChild(child, cleanup);
}

void BattleLayer::removeAllChildrenWithCleanup(bool cleanup) {
    m_vMonsters.clear();
    m_vAttackers.clear();
    m_vBullets.clear();
    m_vBombs.clear();
    m_vGrenades.clear();
    m_targets.clear();
    // Overwritten with null, not cleared, so a loop walking a copy keeps valid iterators and skips
    // what is left.
    std::fill(m_vMonsterScratch.begin(), m_vMonsterScratch.end(), nullptr);
    std::fill(m_vBulletScratch.begin(), m_vBulletScratch.end(), nullptr);
    m_ptrBBQTarget = nullptr;
    m_ptrHero = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}
