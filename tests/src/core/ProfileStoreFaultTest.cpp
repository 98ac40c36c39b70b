// The profile over a disk that cannot be read at start-up: the game tries again before it starts,
// then asks the player; nothing of a run on the defaults is written over the stored progress,
// and what the host paid for in such a run reaches the stored progress once, when it reads.
#include "core/Loading.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "core/ProfileStartup.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/FaultyFiles.h"
#include "tests/support/game/GameHarness.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>

namespace gravok::test {
namespace {

using Call = engine::test::FaultyFiles::Call;
using State = ProfileStartup::State;

constexpr float ALL_RETRIES = 0.1f + 0.2f + 0.4f;

// A played profile on disk (stage 40, 50,000 coins), a disk whose reads of it fail as asked,
// and the game not yet booted.
class ProfileStoreFaults : public testing::Test {
protected:
    void SetUp() override {
        GameHarnessOptions options;
        options.boot = false;
        options.engine.storeFiles = &m_files;
        m_game = std::make_unique<GameHarness>(options);
        engine::KeyValueStore played(m_game->writableDir());
        played.setIntegerForKey(Player::COIN, 50000);
        played.setIntegerForKey(Player::CRYSTAL, 300);
        played.setIntegerForKey(Player::STAGE, 40);
        played.setIntegerForKey("Strength", 12);
        played.setIntegerForKey("Achieve_StagePass", 39);
        ASSERT_TRUE(played.commit());
    }

    // Reads of the store fail with `error`, `times` times (-1: until cleared).
    void failReads(Call call, int error, int times = -1) { m_files.fail(call, engine::KeyValueStore::FILE_NAME, error, times); }
    GameHarness& game() { return *m_game; }
    Player& player() { return game().player(); }
    size_t hostCalls(const std::string& text) const {
        const auto calls = m_game->host().calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), text));
    }
    // The title's question, once the retries have run out.
    Notice* asked() {
        game().stepSeconds(ALL_RETRIES + 0.1f);
        return Notice::current();
    }
    void expectStoredProgress() {
        EXPECT_EQ(player().Coin(), 50000);
        EXPECT_EQ(player().Stage(), 40);
        EXPECT_EQ(player().m_strength.getLevel(), 12);
    }

    engine::test::FaultyFiles m_files;
    std::unique_ptr<GameHarness> m_game;
};

struct Fault {
    const char* name;
    Call call;
    int error;
};
const Fault FAULTS[] = {
    {"too many open files", Call::OpenForReading, EMFILE},
    {"permission denied", Call::OpenForReading, EACCES},
    {"I/O error", Call::Read, EIO},
};

// A read that fails for a moment (a burst of open files) is tried again before the game
// starts, on a blank screen, in the director's time: the run starts on the stored progress.
TEST_F(ProfileStoreFaults, AReadThatFailsForAMomentIsTriedAgainBeforeTheGameStarts) {
    for (const Fault& fault : FAULTS) {
        SCOPED_TRACE(fault.name);
        game().restart(false);
        failReads(fault.call, fault.error, 2); // the first read and the first retry
        ASSERT_TRUE(game().boot());
        EXPECT_EQ(ProfileStartup::state(), State::Retrying);
        EXPECT_EQ(game().findNode("ButtonPlay"), nullptr) << "the title waits for the profile";
        game().stepSeconds(0.1f + 0.2f + 0.05f);
        EXPECT_EQ(ProfileStartup::state(), State::Loaded);
        expectStoredProgress();
        EXPECT_NE(game().findNode("ButtonPlay"), nullptr);
        EXPECT_EQ(Notice::current(), nullptr);
        EXPECT_EQ(game().host().count("flurryLogEvent"), 0u);
        m_files.clear();
    }
}

// When the reads keep failing the title says so and asks; the host's analytics hear of it. A
// retry that reads loads the stored progress; one that does not leaves the question up.
TEST_F(ProfileStoreFaults, TheTitleAsksAndARetryThatReadsLoadsTheStoredProgress) {
    for (const Fault& fault : FAULTS) {
        SCOPED_TRACE(fault.name);
        game().restart(false);
        failReads(fault.call, fault.error);
        ASSERT_TRUE(game().boot());
        Notice* notice = asked();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->kind(), Notice::Kind::ProfileUnreadable);
        EXPECT_EQ(notice->choiceCount(), 2u);
        EXPECT_NE(notice->text().find(std::strerror(fault.error)), std::string::npos) << notice->text();
        EXPECT_EQ(hostCalls(std::string("flurryLogEvent (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V ") +
                            ProfileStartup::ANALYTICS_EVENT + " Error " + std::strerror(fault.error)),
                  1u);
        EXPECT_FALSE(game().tapNode("ButtonPlay") && Loading::s_ptrLoading) << "start waits for the answer";

        const std::string before = notice->text();
        notice->choose(0); // retry, still failing
        EXPECT_EQ(Notice::current(), notice);
        EXPECT_NE(notice->text(), before) << "it says that it still cannot read";

        m_files.clear();
        notice->choose(0);
        EXPECT_EQ(Notice::current(), nullptr);
        EXPECT_EQ(ProfileStartup::state(), State::Loaded);
        expectStoredProgress();
    }
}

// Playing without saving runs on the defaults and never writes over the stored progress; what
// the host paid for in that run (a coin pack, the ad-free state) is added to the stored
// progress once, when its files read, and the host hears the balance is stored only then.
TEST_F(ProfileStoreFaults, APlayWithoutSavingKeepsTheStoredProgressAndAddsWhatWasPaidOnce) {
    failReads(Call::OpenForReading, EACCES);
    ASSERT_TRUE(game().boot());
    Notice* notice = asked();
    ASSERT_NE(notice, nullptr);
    notice->choose(1);
    EXPECT_EQ(ProfileStartup::state(), State::Unsaved);
    EXPECT_EQ(player().Coin(), 2000) << "the defaults";
    game().host().clear();

    game().host().answerPayment(1, true); // 50,000 coins
    game().stepFrames(2);
    EXPECT_EQ(player().Coin(), 52000);
    player().paymentDone();
    player().upgradeCoin(-500, true); // spent in this run: not the stored progress's business
    player().upgradeStage();
    game().stepSeconds(3.f);
    EXPECT_EQ(hostCalls("checkBuyCache (I)V 1"), 0u) << "nothing is stored yet";

    m_files.clear();
    game().stepSeconds(2.f); // the next try of the commit reads the files
    EXPECT_EQ(hostCalls("checkBuyCache (I)V 1"), 1u);
    game().stepSeconds(3.f);
    player().upgradeCoin(-100, true);
    game().stepSeconds(3.f);
    EXPECT_EQ(hostCalls("checkBuyCache (I)V 1"), 1u);
    EXPECT_EQ(player().Coin(), 51400) << "the run goes on with its own values";

    game().restart();
    EXPECT_EQ(player().Coin(), 100000) << "the stored 50,000 and the pack's 50,000, once";
    EXPECT_EQ(player().Stage(), 40);
    EXPECT_EQ(player().m_strength.getLevel(), 12);
    EXPECT_FALSE(player().HasNotPaidYet());
}

// A run whose files never read keeps nothing on disk for the paid pack: the host was never told
// the balance is stored, so it still holds the purchase, and the stored progress is untouched.
TEST_F(ProfileStoreFaults, ARunWhoseFilesNeverReadLeavesTheStoredProgressAndTheHostsPurchaseAsTheyWere) {
    failReads(Call::Read, EIO);
    ASSERT_TRUE(game().boot());
    ASSERT_NE(asked(), nullptr);
    Notice::current()->choose(1);
    game().host().clear();
    game().host().answerPayment(3, true);
    game().stepSeconds(5.f);
    EXPECT_EQ(hostCalls("checkBuyCache (I)V 1"), 0u);
    m_files.clear();
    game().restart();
    expectStoredProgress();
    EXPECT_EQ(player().Crystal(), 300);
}

} // namespace
} // namespace gravok::test
