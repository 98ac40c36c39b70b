// CatalogueFixture: the game harness over the built asset pack, with the profile loaded when the test asks.
#pragma once

#include "core/Player.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace gravok::test {

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
    Player& player() { return *Player::getInstance(); }
    // Boots the game, which loads the profile (and with it every catalogue) from what the
    // store holds now.
    Player& load();
    // Drops the profile and loads a new one over the same in-memory store: for planting a stage
    // or a stored value and reading the catalogue again.
    Player& reload();
    // A new process: only what was committed to disk survives.
    Player& restartProcess();
    // Plants the profile's stage and reloads.
    Player& atStage(int stage);

    size_t warningsWith(const std::string& text) const { return m_game->warningsWith(text); }
    void clearLog() { m_game->clearLog(); }

    GameHarness& game() { return *m_game; }
    Harness& harness() { return m_game->harness(); }

private:
    std::unique_ptr<GameHarness> m_game;
};

} // namespace gravok::test
