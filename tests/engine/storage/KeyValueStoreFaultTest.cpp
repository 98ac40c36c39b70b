// The store under a failing disk: start-up read errors, late reads, failed commits and their retries.
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/FaultyFiles.h"
#include "tests/engine/storage/LogCapture.h"
#include "tests/engine/storage/ScratchDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace engine {
namespace {

using test::FaultyFiles;
using test::LogCapture;
using test::ScratchDir;
using Call = FaultyFiles::Call;
using State = KeyValueStore::StoredState;

// The names are built from the store's own constants, so the faults set below hit the files the
// store really uses. The other two start from this one, which must therefore stay first: constants
// in one file are initialised from top to bottom.
const std::string CURRENT = KeyValueStore::FILE_NAME;
const std::string PREVIOUS = CURRENT + KeyValueStore::PREVIOUS_SUFFIX;
const std::string TEMPORARY = CURRENT + KeyValueStore::TEMPORARY_SUFFIX;

// Every file in the folder with its bytes, to show that nothing was moved, replaced or added.
std::map<std::string, std::vector<uint8_t>> snapshot(const ScratchDir& dir) {
    // Keyed by name, because a directory iterator promises no order and two snapshots are compared
    // as wholes.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files[entry.path().filename().string()] = dir.read(entry.path().filename().string());
    return files;
}

// A played profile on disk: the previous generation holds 1000 coins, the current one 5000.
void writeProfile(const ScratchDir& dir) {
    // It takes two commits to get both generations: the second one turns the file of the first
    // into the previous generation. A failed ASSERT in here leaves only this helper, while the
    // calling test goes on.
    KeyValueStore store(dir.path());
    store.setIntegerForKey("Coin", 1000);
    store.setIntegerForKey("Stage", 39);
    ASSERT_TRUE(store.commit());
    store.setIntegerForKey("Coin", 5000);
    store.setIntegerForKey("Stage", 40);
    store.setStringForKey("HeroEquipWeapon", "1,3");
    ASSERT_TRUE(store.commit());
}

// Opens the folder with a fresh store and no faults. The defaults differ from the stored values,
// so a store that fell back on them could not pass, and the empty log rules out that the previous
// generation was used.
void expectProfile(const ScratchDir& dir) {
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.getIntegerForKey("Coin", 2000), 5000);
    EXPECT_EQ(store.getIntegerForKey("Stage", 1), 40);
    EXPECT_EQ(store.getStringForKey("HeroEquipWeapon", ""), "1,3");
    EXPECT_TRUE(log.lines().empty()) << "the profile must read without a fallback: " << log.all();
}

TEST(KeyValueStoreFaults, AReadErrorAtStartUpKeepsEveryStoredValue) {
    struct Case {
        const char* name;
        Call call;
        std::string file;
        int error;
        // Damage done to the current generation first, so that the previous one is needed.
        enum { None, Damaged, Missing } current = None;
    };
    // The rows without a last entry leave the current file whole and fail a call on it. The last
    // two make the current file unusable first, so that the store has to turn to the previous one,
    // and fail there.
    const Case cases[] = {
        {"too many open files", Call::OpenForReading, CURRENT, EMFILE},
        {"too many open files in the system", Call::OpenForReading, CURRENT, ENFILE},
        {"permission denied", Call::OpenForReading, CURRENT, EACCES},
        {"I/O error while reading", Call::Read, CURRENT, EIO},
        {"I/O error on fstat", Call::Status, CURRENT, EIO},
        {"damaged current, previous denied", Call::OpenForReading, PREVIOUS, EACCES, Case::Damaged},
        {"missing current, previous out of descriptors", Call::OpenForReading, PREVIOUS, EMFILE,
         Case::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeProfile(dir);
        std::vector<uint8_t> current = dir.read(CURRENT);
        if (c.current == Case::Damaged) dir.write(CURRENT, std::string("not a store"));
        // The renamed file stays in the folder, so it belongs to both snapshots and can be put
        // back unchanged.
        if (c.current == Case::Missing)
            std::filesystem::rename(dir / CURRENT, dir / "kept-aside-by-the-test");
        // Taken after the damage was done: the store must leave even a damaged file as it found
        // it.
        const auto before = snapshot(dir);

        FaultyFiles files;
        // Given without a count, the fault lasts for the whole life of the store below, so every
        // later attempt to read meets it too.
        files.fail(c.call, c.file, c.error);
        {
            LogCapture log;
            KeyValueStore store(dir.path(), files);
            EXPECT_EQ(store.storedState(), State::Unreadable);
            ASSERT_EQ(log.lines().size(), 1u) << log.all();
            EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
            EXPECT_EQ(log.countContaining(std::strerror(c.error)), 1u) << log.all();
            EXPECT_EQ(log.countContaining("left as they are"), 1u) << log.all();

            // The game runs on defaults and saves; nothing may reach the disk, more than once.
            EXPECT_EQ(store.getIntegerForKey("Coin", 2000), 2000);
            // A value set while the files can't be read. It must be kept in memory, although each
            // of the ways to commit tried below fails.
            store.setIntegerForKey("Coin", 1950);
            store.flush();
            EXPECT_FALSE(store.commit());
            store.commitIfRequested();
            EXPECT_EQ(store.getIntegerForKey("Coin", 0), 1950) << "the values stay in memory";
            EXPECT_TRUE(store.isCommitRequested()) << "and the commit stays asked for";
            EXPECT_EQ(files.count(Call::CreateForWriting), 0);
            EXPECT_EQ(snapshot(dir), before) << "no file moved aside, replaced or added";
            EXPECT_EQ(log.lines().size(), 1u) << log.all();
        } // exits with the commit still failing
        // Compared again because the store's destructor has run by now, and it must not write
        // either.
        EXPECT_EQ(snapshot(dir), before);

        // Undoes the test's own damage, so that the last check sees whether the 5000 coins are
        // still there.
        if (c.current == Case::Damaged) dir.write(CURRENT, current);
        if (c.current == Case::Missing)
            std::filesystem::rename(dir / "kept-aside-by-the-test", dir / CURRENT);
        expectProfile(dir);
    }
}

TEST(KeyValueStoreFaults, FilesReadableAgainTakeWhatWasAddedButNeverLoseAStoredValue) {
    struct Case {
        const char* name;
        // Runs while the stored values are still unknown to the store, so the store can judge
        // these calls only later, when it reads the files.
        std::function<void(KeyValueStore&)> play;
        State after;
        int newValue; // "NewKey" on disk afterwards, -1 for absent
    };
    // What decides is whether a value on disk would be lost. Stage set to 40 equals the stored 40,
    // so the run is taken over and NewKey 8 is written. Coin set to 1950 would replace 5000, so
    // the whole run is held back and even the harmless NewKey stays off the disk.
    const Case cases[] = {
        {"only new keys", [](KeyValueStore& s) { s.setIntegerForKey("NewKey", 7); }, State::Read, 7},
        {"a stored key set to what it holds",
         [](KeyValueStore& s) {
             s.setIntegerForKey("Stage", 40);
             s.setIntegerForKey("NewKey", 8);
         },
         State::Read, 8},
        {"a stored value changed",
         [](KeyValueStore& s) {
             s.setIntegerForKey("NewKey", 9);
             s.setIntegerForKey("Coin", 1950);
         },
         State::HeldBack, -1},
        {"a stored key removed",
         [](KeyValueStore& s) {
             s.setIntegerForKey("NewKey", 10);
             s.removeKey("HeroEquipWeapon");
         },
         State::HeldBack, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeProfile(dir);
        const auto before = snapshot(dir);
        FaultyFiles files;
        files.fail(Call::OpenForReading, CURRENT, EMFILE, 1); // only the start-up read
        // Stands outside the block so that it also catches what the store says while it is
        // destroyed; the count is checked again after that.
        LogCapture log;
        {
            KeyValueStore store(dir.path(), files);
            ASSERT_EQ(store.storedState(), State::Unreadable);
            c.play(store);
            store.flush();
            // The single fault was used up by the start-up read, so this commit can read the files
            // and settle how the run goes on.
            store.commitAtEndOfStep();
            EXPECT_EQ(store.storedState(), c.after);
            EXPECT_EQ(log.lines().size(), 2u)
                << "one line for the failure, one for how it ended: " << log.all();
            // Held back is final for this run: a new key that conflicts with nothing is refused as
            // well, and no third line is logged.
            if (c.after == State::HeldBack) {
                EXPECT_EQ(snapshot(dir), before);
                store.setIntegerForKey("Later", 1);
                store.flush();
                EXPECT_FALSE(store.commit()) << "nothing of this run is written";
                EXPECT_EQ(log.lines().size(), 2u) << log.all();
            } else {
                // None of the cases that get here set Coin, so 5000 can only come from the files,
                // read after the failed start.
                EXPECT_EQ(store.getIntegerForKey("Coin", 0), 5000) << "stored values are readable now";
            }
        }
        EXPECT_EQ(log.lines().size(), 2u) << log.all();
        expectProfile(dir);
        EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey("NewKey", -1), c.newValue);
    }
}

TEST(KeyValueStoreFaults, AFailedCommitIsSaidOnceAndTriedAgainUntilItLands) {
    struct Case {
        const char* name;
        Call call;
        std::string file;
        int error;
    };
    // The rows follow a commit through its steps: create the temporary file, write, sync, close,
    // then rename it over the current one. The rename is matched by its target, hence CURRENT in
    // the last row.
    const Case cases[] = {
        {"disk full on create", Call::CreateForWriting, TEMPORARY, ENOSPC},
        {"disk full on write", Call::Write, TEMPORARY, ENOSPC},
        {"read-only disk", Call::CreateForWriting, TEMPORARY, EROFS},
        {"I/O error on sync", Call::Sync, TEMPORARY, EIO},
        {"I/O error on close", Call::Close, TEMPORARY, EIO},
        {"read-only on the final rename", Call::Rename, CURRENT, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeProfile(dir);
        FaultyFiles files;
        LogCapture log;
        KeyValueStore store(dir.path(), files);
        files.fail(c.call, c.file, c.error);

        store.setIntegerForKey("Coin", 4200);
        store.flush();
        store.commitAtEndOfStep();
        ASSERT_EQ(log.lines().size(), 1u) << log.all();
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.countContaining(std::strerror(c.error)), 1u) << log.all();
        EXPECT_EQ(log.countContaining("tried again"), 1u) << log.all();
        EXPECT_FALSE(dir.exists(TEMPORARY)) << "a failed commit leaves no temporary file";
        // This matters most in the rename row, where the failure comes last: the current
        // generation must still be in its place and load without a fallback.
        expectProfile(dir);

        // Not hammered every frame, not said again; the game goes on with its values.
        const int tries = files.count(Call::CreateForWriting);
        // After a failure exactly RETRY_STEPS steps pass without a try; the one after the loop
        // tries again. That second failure adds no log line.
        for (int step = 0; step < KeyValueStore::RETRY_STEPS; ++step)
            store.commitAtEndOfStep();
        EXPECT_EQ(files.count(Call::CreateForWriting), tries);
        store.commitAtEndOfStep();
        EXPECT_EQ(files.count(Call::CreateForWriting), tries + 1);
        EXPECT_EQ(store.getIntegerForKey("Coin", 0), 4200);
        EXPECT_EQ(log.lines().size(), 1u) << log.all();
        expectProfile(dir);

        // Going to the background does not wait for the pause.
        files.clear();
        store.setIntegerForKey("Stage", 41);
        // This is the third attempt, after the one at the end of the step and the retry after the
        // pause, hence the "2 failed tries" in the message.
        store.commitIfRequested();
        EXPECT_FALSE(store.isCommitRequested());
        EXPECT_EQ(log.countContaining("committed after 2 failed tries"), 1u) << log.all();
        // Opened beside the live store, so the values come from the disk and not from its memory.
        KeyValueStore again(dir.path());
        EXPECT_EQ(again.getIntegerForKey("Coin", 0), 4200);
        EXPECT_EQ(again.getIntegerForKey("Stage", 0), 41);
    }
}

TEST(KeyValueStoreFaults, AProfilePastTheSizeLimitIsNotWrittenUntilItFitsAgain) {
    ScratchDir dir;
    writeProfile(dir);
    const auto before = snapshot(dir);
    LogCapture log;
    KeyValueStore store(dir.path());
    // The one string of 5000 characters is over this limit by itself, whatever else the profile
    // holds.
    store.setSizeLimit(4096);
    store.setStringForKey("Big", std::string(5000, 'x'));
    store.setIntegerForKey("Coin", 4200);
    store.flush();
    store.commitAtEndOfStep();
    EXPECT_EQ(log.countContaining("would not load again"), 1u) << log.all();
    // The profile is refused as a whole: the small change to Coin stays in memory along with the
    // big string.
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_EQ(store.getIntegerForKey("Coin", 0), 4200);

    store.removeKey("Big");
    // No new flush is needed, since the earlier request still stands. The loop runs RETRY_STEPS +
    // 1 times, which takes it one step past the pause and so includes the retry.
    for (int step = 0; step <= KeyValueStore::RETRY_STEPS; ++step)
        store.commitAtEndOfStep();
    EXPECT_FALSE(store.isCommitRequested());
    EXPECT_EQ(log.lines().size(), 2u) << log.all();
    EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey("Coin", 0), 4200);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// A run the player chose to play without saving writes nothing of its own over the stored files;
// what the host gave in it lands on the stored values once, in one commit, when they read, and
// stays owed through a write that fails.
TEST(KeyValueStoreFaults, ACreditOfAnUnsavedRunLandsOnTheStoredValuesOnce) {
    ScratchDir dir;
    writeProfile(dir);
    FaultyFiles files;
    files.fail(Call::OpenForReading, CURRENT, EACCES);
    int landed = 0;
    {
        LogCapture log;
        KeyValueStore store(dir.path(), files);
        store.setCreditLandedListener([&landed] { ++landed; });
        store.keepThisRunUnsaved();
        store.setIntegerForKey("Coin", 2500); // the run's own balance, built on the defaults
        // A credit is an amount and the default to start from when nothing is stored. Coin has
        // 5000 on disk, so 25000 results, and neither the run's 2500 nor the default 2000 counts.
        // Grenade is not on disk, so 5 + 10 gives 15.
        store.creditInteger("Coin", 20000, 2000);
        store.creditInteger("Grenade", 10, 5); // not stored yet: its default counts
        store.creditBool("ShowAd", false);
        EXPECT_TRUE(store.isCommitRequested());
        EXPECT_FALSE(store.commit());
        EXPECT_TRUE(store.hasPendingCredit());

        files.clear();
        // One failure only: the next commit gets through the read but not the write, and the one
        // after it can land the credit.
        files.fail(Call::CreateForWriting, TEMPORARY, ENOSPC, 1);
        EXPECT_FALSE(store.commit()) << "read now, but the write fails";
        EXPECT_EQ(store.storedState(), State::HeldBack);
        EXPECT_TRUE(store.hasPendingCredit());
        EXPECT_EQ(landed, 0);
        store.commit();
        EXPECT_FALSE(store.hasPendingCredit());
        EXPECT_EQ(landed, 1);
        // The credit has landed by now. Another commit must neither add it again, which would give
        // 45000, nor write the run's own 2400.
        store.setIntegerForKey("Coin", 2400);
        store.flush();
        store.commit();
        EXPECT_EQ(landed, 1);
        EXPECT_FALSE(store.isSaved()) << "the run's own values are never written";
    }
    // Read after the first store is gone, so whatever its destructor did is included.
    KeyValueStore again(dir.path());
    EXPECT_EQ(again.getIntegerForKey("Coin", 0), 25000);
    EXPECT_EQ(again.getIntegerForKey("Grenade", 0), 15);
    EXPECT_FALSE(again.getBoolForKey("ShowAd", true));
    EXPECT_EQ(again.getIntegerForKey("Stage", 0), 40);
}

// A FIFO where the store's file belongs would block the first read for ever: it is no regular
// file, so it reads as damaged and is moved aside, and the previous generation loads.
TEST(KeyValueStoreFaults, AFifoWhereTheFileBelongsIsMovedAsideWithoutBlocking) {
    ScratchDir dir;
    writeProfile(dir);
    // The regular file has to go first, because mkfifo fails when the name is taken.
    std::filesystem::remove(dir / CURRENT);
    ASSERT_EQ(::mkfifo((dir / CURRENT).c_str(), 0600), 0);
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.storedState(), State::Read);
    // 1000 is the coin count of the previous generation; the 5000 went with the removed file.
    EXPECT_EQ(store.getIntegerForKey("Coin", 0), 1000);
    // Still a FIFO under the new name, which shows that it was renamed and not read, copied or
    // deleted.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / (CURRENT + KeyValueStore::DAMAGED_SUFFIX)));
}

} // namespace
} // namespace engine
