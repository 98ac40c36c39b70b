// CatalogueFixture: a headless engine over the built asset pack, a profile loaded from its store, and a
// process restart.
#pragma once

#include "core/Player.h"
#include "engine/backend/RandomSource.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/Harness.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace gravok::test {

// Hands out the numbers a test queues, so a draw of [low, high] gives low + the number (for
// numbers below the span); an empty queue gives 0.
class ScriptedRandomSource final : public engine::RandomSource {
public:
    uint32_t next32() override {
        if (m_values.empty()) return 0;
        const uint32_t value = m_values.front();
        m_values.pop_front();
        return value;
    }
    void push(uint32_t value) { m_values.push_back(value); }

private:
    std::deque<uint32_t> m_values;
};

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
    Player& player() { return *Player::getInstance(); }
    // Loads the profile (and with it every catalogue) from what the store holds now.
    Player& load();
    // Drops the profile and loads a new one over the same in-memory store: for planting a stage
    // or a stored value and reading the catalogue again.
    Player& reload();
    // A new process: the store is read back from its file, so only what was flushed survives.
    Player& restartProcess();
    // Plants the profile's stage and reloads.
    Player& atStage(int stage);

    size_t warningsWith(const std::string& text) const {
        return m_harness->countLog(text, engine::LogLevel::Warning);
    }
    void clearLog() { m_harness->clearLog(); }

    ScriptedRandomSource m_random;
    std::unique_ptr<Harness> m_harness;

private:
    void shutDown();
};

} // namespace gravok::test
