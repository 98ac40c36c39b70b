// The profile over a disk that cannot be read at start-up: the game runs and saves, nothing it
// saves is written over the stored progress, and the next start reads all of it.
#include "core/Player.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/FaultyFiles.h"
#include "tests/support/game/GameHarness.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace gravok::test {
namespace {

using Call = engine::test::FaultyFiles::Call;

TEST(ProfileStoreFaults, ProgressThatCouldNotBeReadAtStartUpIsAllThereAtTheNextStart) {
    struct Case {
        const char* name;
        Call call;
        int error;
    };
    const Case cases[] = {
        {"too many open files", Call::OpenForReading, EMFILE},
        {"permission denied", Call::OpenForReading, EACCES},
        {"I/O error", Call::Read, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::FaultyFiles files;
        GameHarnessOptions options;
        options.boot = false;
        options.engine.storeFiles = &files;
        GameHarness game(options);
        {
            engine::KeyValueStore played(game.writableDir());
            played.setIntegerForKey(Player::COIN, 50000);
            played.setIntegerForKey(Player::CRYSTAL, 300);
            played.setIntegerForKey(Player::STAGE, 40);
            played.setIntegerForKey("Strength", 12);
            played.setIntegerForKey("Achieve_StagePass", 39);
            ASSERT_TRUE(played.commit());
        }

        files.fail(c.call, engine::KeyValueStore::FILE_NAME, c.error);
        ASSERT_TRUE(game.boot());
        EXPECT_EQ(game.player().Coin(), 2000) << "the game runs on the defaults";
        // It plays on and saves, while the disk stays bad and after it has come back.
        game.player().upgradeCoin(-500, true);
        game.stepSeconds(3.f);
        files.clear();
        game.player().upgradeCoin(-100, true);
        game.player().upgradeStage();
        game.stepSeconds(3.f);
        EXPECT_EQ(game.player().Coin(), 1400) << "on its values in memory";
        EXPECT_EQ(engine::KeyValueStore::getInstance().storedState(), engine::KeyValueStore::StoredState::HeldBack);
        EXPECT_EQ(game.countLog("cannot read", engine::LogLevel::Error), 1u);
        EXPECT_EQ(game.countLog("nothing of this run is written", engine::LogLevel::Error), 1u);

        game.restart();
        Player& again = game.player();
        EXPECT_EQ(again.Coin(), 50000);
        EXPECT_EQ(again.Crystal(), 300);
        EXPECT_EQ(again.Stage(), 40);
        EXPECT_EQ(again.m_strength.getLevel(), 12);
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("Achieve_StagePass", 0), 39);
    }
}

} // namespace
} // namespace gravok::test
