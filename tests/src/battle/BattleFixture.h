// BattleFixture: the game booted at a chosen stage with its hero, and a battle scene run on the headless
// engine.
#pragma once

#include "core/BattleLog.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class BattleField;
class BattleLayer;
class Hero;
class Player;

namespace gravok::test {

class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A profile whose stored stage is `stage` (every catalogue loaded), and its hero, held by the
    // profile as the main menu would hand it over.
    Player& atStage(int stage, bool withHero = true);
    // A new profile at another stage, as after the player moved on (no hero).
    Player& switchStage(int stage);
    // Runs a battle scene at the profile's stage; returns its layer. The entry transition ends
    // within the first frame.
    BattleField* startBattle();
    // Steps until the battle has started (the opening sweep of stages from 2 on takes 2.7 s).
    void waitForStart();
    // A new life of the process over the same writable folder (the battle is gone).
    void restart();
    BattleLayer* layer() const;
    Hero* hero() const;
    engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
    // What the battle wrote to its event log so far.
    const std::string& log() const { return m_log.text(); }
    size_t countLines(const std::string& kind) const;

    void releaseHero();

    BattleLog::StringSink m_log;
    std::unique_ptr<GameHarness> m_game;
    Harness* m_harness = nullptr;
    BattleField* m_field = nullptr;
};

} // namespace gravok::test
