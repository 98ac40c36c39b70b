// CoreFixture: the game harness over a temporary asset folder the test fills, with the profile not yet loaded.
#pragma once

#include "tests/support/game/GameHarness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gravok::test {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the asset root (parents created).
    void writeAsset(const std::string& name, const std::string& contents);
    // An XML property list whose root dict holds these key/string pairs.
    static std::string plist(const std::vector<std::pair<std::string, std::string>>& entries);

    // A new life of the process over the same writable folder, not yet booted: only what was
    // committed survives.
    void restartProcess() { m_game->restart(false); }
    // Boots the game's start-up (the profile is loaded there).
    void boot() { ASSERT_TRUE(m_game->boot()); }
    // Lines logged at warning level or above since SetUp.
    std::vector<std::string> warnings() const;
    void stepFrame() { m_game->stepFrames(1); }

    GameHarness& game() { return *m_game; }
    engine::HeadlessPlatform& platform() { return m_game->platform(); }
    FakeHost& host() { return m_game->host(); }
    const std::string& writableDir() const { return m_game->writableDir(); }

    std::filesystem::path m_assets;

private:
    std::unique_ptr<GameHarness> m_game;
};

} // namespace gravok::test
