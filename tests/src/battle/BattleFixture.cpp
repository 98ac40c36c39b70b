/*
 * Builds one unbooted game per test, boots it at a chosen stage and runs a battle scene in it. The
 * stage goes into the store before the boot, so the profile is read with it; startBattle then
 * makes the scene and waitForStart steps it. The field pointer is only borrowed from the running
 * scene, and the hero is held by the profile through one retained reference, so every teardown or
 * restart first purges the director and then gives that reference back.
 */
#include "BattleFixture.h"

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"

#include <sstream>

namespace gravok::test {

void BattleFixture::SetUp() {
    GameHarnessOptions options;
    options.boot = false;
    m_game = std::make_unique<GameHarness>(options);
    m_harness = &m_game->harness();
    BattleLog::setSink(&m_log);
}

void BattleFixture::releaseHero() {
    // A battle still running when the test ends was never cleared: the hero the profile was
    // handed is given back here, as leaving the battle would have done.
    m_harness->director().purge();
    Player* player = Player::getInstance();
    if (Hero* left = player->m_ptrHero) {
        // The profile's pointer is cleared before the release, so nothing that runs during the
        // release can reach the hero through it.
        player->m_ptrHero = nullptr;
        left->release();
    }
    m_field = nullptr;
}

void BattleFixture::restart() {
    releaseHero();
    m_game->restart();
    m_harness = &m_game->harness();
}

void BattleFixture::TearDown() {
    // The log is detached first, so the battle's teardown writes nothing more into it.
    BattleLog::setSink(nullptr);
    releaseHero();
    m_harness = nullptr;
    m_field = nullptr;
    m_game.reset();
}

Player& BattleFixture::atStage(int stage, bool withHero) {
    store().setIntegerForKey(Player::STAGE, stage);
    if (!m_game->isBooted()) m_game->boot();
    Player* player = Player::getInstance();
    if (withHero && !player->m_ptrHero) {
        Hero* created = Hero::create();
        // This reference is the one that releaseHero gives back.
        created->retain();
        player->m_ptrHero = created;
    }
    return *player;
}

Player& BattleFixture::switchStage(int stage) {
    engine::AutoreleasePool::current().clear();
    Player::resetStatics();
    store().setIntegerForKey(Player::STAGE, stage);
    Player::getInstance()->Deserialize();
    return *Player::getInstance();
}

BattleField* BattleFixture::startBattle() {
    engine::Scene* scene = BattleField::createScene();
    m_harness->director().runWithScene(scene);
    m_field = BattleField::s_ptrBattleField;
    m_harness->stepFrames(1);
    return m_field;
}

void BattleFixture::waitForStart() {
    // Gives up after 600 frames without an error, so a caller that depends on the start has to
    // check for it.
    for (int i = 0; i < 600 && m_field && !m_field->m_bBattleStarted; ++i)
        m_harness->stepFrames(1);
}

BattleLayer* BattleFixture::layer() const {
    return m_field ? m_field->m_ptrBattleLayer : nullptr;
}

Hero* BattleFixture::hero() const {
    return Player::getInstance()->m_ptrHero;
}

size_t BattleFixture::countLines(const std::string& kind) const {
    std::istringstream lines(m_log.text());
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
        // A line begins with the frame and then the kind, so the second word is the one compared.
        std::istringstream words(line);
        std::string frame, word;
        words >> frame >> word;
        if (word == kind) ++count;
    }
    return count;
}

} // namespace gravok::test
