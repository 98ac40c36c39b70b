#include "battle/BattleLayer.h"

#include <algorithm>
#include <cmath>

#include "battle/Hero.h"
#include "battle/Monster.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/node/SpriteBatch.h"

int BattleLayer::m_nMonsterKilled = 0;
float BattleLayer::s_fFlameTickTimer = 0.f;

namespace {

template <class T> void eraseFrom(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// The projectile classes arrive with their own headers; until then a child leaving the layer is
// matched against the projectile lists by address (they derive from the engine's node alone).
template <class T> void eraseNode(std::vector<T*>& list, const engine::Node* node) {
    auto it = std::find_if(list.begin(), list.end(),
                           [node](const T* item) { return static_cast<const void*>(item) == node; });
    if (it != list.end()) list.erase(it);
}

template <class T> void appendOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Halves away from zero, as the wave sizes are rounded.
int roundHalfAway(float value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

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
    m_nMonsterKilled = 0;
    return true;
}

void BattleLayer::resetStatics() {
    m_nMonsterKilled = 0;
    s_fFlameTickTimer = 0.f;
}

void BattleLayer::onEnter() {
    Node::onEnter();
}

void BattleLayer::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    scheduleUpdate();
}

void BattleLayer::update(float dt) {
    updateAllMonstersAction(dt);
}

void BattleLayer::initHero() {
    m_ptrHero = Player::getInstance()->m_ptrHero;
    if (!m_ptrHero) return;
    addChild(m_ptrHero);
    m_ptrHero->setPosition(300.f, 150.f);
}

void BattleLayer::startBattleProcess() {
    m_bBattleStarted = true;
    schedule([this](float dt) { comingMonsterCheck(dt); }, 1.0f, "comingMonsterCheck");
}

void BattleLayer::clear() {
    clearHero();
    clearMonsters();
}

void BattleLayer::clearHero() {
    if (m_ptrHero) m_ptrHero->unscheduleUpdate();
}

void BattleLayer::clearMonsters() {
    m_vMonsters.clear();
    m_vAttackers.clear();
}

// --- stage numbers ---------------------------------------------------------------------------

int BattleLayer::getMonsterChosen() {
    const int s = Player::getInstance()->Stage();
    const int kinds = s <= 20 ? (s - 1) / 5 + 1 : (s - 21) / 10 + 5;
    return std::clamp(kinds, 1, MAX_MONSTER_KINDS);
}

int BattleLayer::initComingTime() {
    const int s = Player::getInstance()->Stage();
    m_nComingTime = s == 1 ? 30 : std::min(60 + 10 * (s / 5), 180);
    return m_nComingTime;
}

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

int BattleLayer::getTeamNum() const {
    const int w = getWaveNum();
    int high = std::max(std::max(w / 2, w - 2), 3);
    int low = 2;
    if (Player::getInstance()->Stage() <= 10) {
        low = 1;
        high = 2;
    }
    if (m_nLastGroupSize == 1) low = 2;
    return Util::random(low, high);
}

// --- arrivals (filled in with the monsters) ---------------------------------------------------

void BattleLayer::addPresetMonsters() {}

engine::Vec2 BattleLayer::getNewMonsterPosition(bool preset) const {
    float x = static_cast<float>(Util::random(-200, 200));
    const float y = static_cast<float>(Util::random(0, 300));
    if (preset)
        x = static_cast<float>(Util::random(600, 1946));
    else
        x = x < 0.f ? x - 100.f : x + 2146.f;
    return {x, y};
}

bool BattleLayer::addMonster(Monster* monster, const engine::Vec2& position) {
    if (!monster || position.y < 0.f || position.y > WORLD_HEIGHT) return false;
    m_vMonsters.push_back(monster);
    addChild(monster);
    monster->setPosition(position);
    return true;
}

void BattleLayer::createATeam(int, bool) {}
void BattleLayer::createAWave() {}

void BattleLayer::comingMonsterCheck(float) {
    Util::s_nSoundPlayingCount = 0;
    const int t = ++m_nComingSeconds;
    if (t >= 1 && t <= m_nComingTime) {
        enemyWaveCheck(t);
        enemyTeamCheck(t);
    }
}

void BattleLayer::enemyWaveCheck(int) {}
void BattleLayer::enemyTeamCheck(int) {}

// --- decisions -------------------------------------------------------------------------------

void BattleLayer::updateAllMonstersAction(float) {}
bool BattleLayer::canAttackHero(Monster*) { return false; }
bool BattleLayer::wantToAttack(Monster*) { return false; }

// --- hit resolution --------------------------------------------------------------------------

void BattleLayer::checkBulletsAttackMonsters(float) {}
void BattleLayer::checkBulletsExplodeMonsters(Bullet*) {}
void BattleLayer::checkBlackHoleAttackMonsters(Bullet*) {}
void BattleLayer::checkGrenadeAttackMonsters() {}
void BattleLayer::checkBombAttackHero() {}
void BattleLayer::playBulletExplode(Bullet*) {}

engine::Rect BattleLayer::getMonsterBodyBox(const Monster* monster) {
    const engine::Vec2 p = monster->getPosition();
    const float h = monster->getContentSize().height;
    return {p.x - 60.f, p.y + 0.05f * h, 120.f, 0.9f * h};
}

engine::Rect BattleLayer::getBulletBox(const Bullet*) { return {}; }

// --- targeting -------------------------------------------------------------------------------

bool BattleLayer::hasEnemy() const {
    return std::any_of(m_vMonsters.begin(), m_vMonsters.end(), [](const Monster* m) { return m->isAlive(); });
}

engine::Point BattleLayer::getMonsterHeartPosition(const Monster* monster) {
    const engine::Vec2 p = monster->getPosition();
    return {p.x, p.y + 0.4f * monster->getContentSize().height};
}

Monster* BattleLayer::getFirstTargetMonster(const engine::Point&) { return nullptr; }
Monster* BattleLayer::getBBQEnabledMonster(const engine::Point&) { return nullptr; }

void BattleLayer::BBQFinished() {
    removeChildByTag(BBQ_EFFECT_TAG);
    m_ptrBBQTarget = nullptr;
}

bool BattleLayer::heroHasFrontEnemy() { return false; }
bool BattleLayer::heroHasBehindEnemy() { return false; }
void BattleLayer::refreshMonsterStateWhenHeroRevive() {}

// --- the lists -------------------------------------------------------------------------------

void BattleLayer::removeMonster(Monster* monster) { eraseFrom(m_vMonsters, monster); }
void BattleLayer::addBullet(Bullet* bullet) { appendOnce(m_vBullets, bullet); }
void BattleLayer::removeBullet(Bullet* bullet) { eraseFrom(m_vBullets, bullet); }
void BattleLayer::addBomb(Bomb* bomb) { appendOnce(m_vBombs, bomb); }
void BattleLayer::removeBomb(Bomb* bomb) { eraseFrom(m_vBombs, bomb); }
void BattleLayer::addAttacker(Monster* monster) { appendOnce(m_vAttackers, monster); }
void BattleLayer::removeAttacker(Monster* monster) { eraseFrom(m_vAttackers, monster); }
bool BattleLayer::isAttacker(const Monster* monster) const {
    return std::find(m_vAttackers.begin(), m_vAttackers.end(), monster) != m_vAttackers.end();
}
void BattleLayer::addGrenade(Grenade* grenade) { appendOnce(m_vGrenades, grenade); }
void BattleLayer::removeGrenade(Grenade* grenade) { eraseFrom(m_vGrenades, grenade); }

void BattleLayer::forgetChild(engine::Node* child) {
    auto* monster = dynamic_cast<Monster*>(child);
    if (monster) {
        eraseFrom(m_vMonsters, monster);
        eraseFrom(m_vAttackers, monster);
        if (m_ptrBBQTarget == monster) m_ptrBBQTarget = nullptr;
        return;
    }
    if (child == m_ptrHero) {
        m_ptrHero = nullptr;
        return;
    }
    eraseNode(m_vBullets, child);
    eraseNode(m_vBombs, child);
    eraseNode(m_vGrenades, child);
}

void BattleLayer::removeChild(engine::Node* child, bool cleanup) {
    forgetChild(child);
    Node::removeChild(child, cleanup);
}

void BattleLayer::removeAllChildrenWithCleanup(bool cleanup) {
    m_vMonsters.clear();
    m_vAttackers.clear();
    m_vBullets.clear();
    m_vBombs.clear();
    m_vGrenades.clear();
    m_ptrBBQTarget = nullptr;
    m_ptrHero = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}
