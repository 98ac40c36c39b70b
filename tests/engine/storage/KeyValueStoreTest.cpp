/*
 * Drives KeyValueStore through real files in a scratch folder: values are set, committed, and then
 * read back through a second store opened on the same folder, so an expectation on stored data
 * tests the bytes on disk and not memory. Two files carry the state, the current generation and
 * the one before it, and several tests damage, remove or rename them between opens to see which
 * one gets loaded and what is logged. The last two tests run the store inside an Engine, where
 * flush() only requests a commit and the step, the background event or the engine's destruction
 * carries it out.
 */
#include "engine/storage/KeyValueStore.h"

#include <climits>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "tests/engine/storage/FaultyFiles.h"
#include "tests/engine/storage/LogCapture.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScratchDir;

const std::string CURRENT = KeyValueStore::FILE_NAME;
// The suffixes stack: the damaged suffix goes after the previous suffix, so the two generations
// are set aside under different names and neither can replace the other.
const std::string PREVIOUS = CURRENT + KeyValueStore::PREVIOUS_SUFFIX;
const std::string CURRENT_ASIDE = CURRENT + KeyValueStore::DAMAGED_SUFFIX;
const std::string PREVIOUS_ASIDE = PREVIOUS + KeyValueStore::DAMAGED_SUFFIX;

// Two generations on disk: "Coin" 1 in the previous one, 2 in the current one.
void writeTwoGenerations(const ScratchDir& dir) {
    // The store is local, so it is gone before the caller touches the files. ASSERT_TRUE in a
    // helper returns from the helper only; after a failed commit the calling test still runs on,
    // and its later failures are then a consequence of this one.
    KeyValueStore store(dir.path());
    store.setIntegerForKey("Coin", 1);
    store.setStringForKey("Name", "first");
    ASSERT_TRUE(store.commit());
    store.setIntegerForKey("Coin", 2);
    store.setStringForKey("Name", "second");
    ASSERT_TRUE(store.commit());
}

TEST(KeyValueStore, EmptyStoreReadsEveryDefaultAndSaysNothing) {
    ScratchDir dir;
    LogCapture log;
    // The log capture is created before the store, because loading happens in the constructor and
    // a message from there would otherwise be missed.
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.getIntegerForKey("Coin", 2000), 2000);
    EXPECT_EQ(store.getIntegerForKey("Coin"), 0);
    EXPECT_TRUE(store.getBoolForKey("Sound", true));
    EXPECT_FALSE(store.getBoolForKey("Sound"));
    EXPECT_FLOAT_EQ(store.getFloatForKey("x", 1.5f), 1.5f);
    EXPECT_EQ(store.getStringForKey("name", "hero"), "hero");
    EXPECT_FALSE(store.hasKey("Coin"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_FALSE(dir.exists(CURRENT)) << "opening must not write";
}

TEST(KeyValueStore, ValuesSurviveAFlushAndAReopen) {
    ScratchDir dir;
    {
        // The inner scope ends this store before the second one opens. Its end also shows that
        // destruction writes nothing by itself, since "Unflushed" was set after the commit and
        // must be absent on reopening.
        KeyValueStore store(dir.path());
        store.setIntegerForKey("Coin", -50);
        store.setIntegerForKey("Max", INT_MAX);
        store.setBoolForKey("Music", false);
        store.setFloatForKey("JoystickX", 123.25f);
        store.setStringForKey("Gun", "手枪 1");
        store.setStringForKey("Empty", "");
        store.setIntegerForKey("Gone", 7);
        store.removeKey("Gone");
        ASSERT_TRUE(store.commit());
        store.setIntegerForKey("Unflushed", 1);  // never flushed: must not appear below
    }
    LogCapture log;
    KeyValueStore store(dir.path());
    // The defaults passed here differ from the stored values, so a lost key cannot pass as a good
    // read: a missing "Music" would return true, a missing "Coin" 0.
    EXPECT_EQ(store.getIntegerForKey("Coin", 0), -50);
    EXPECT_EQ(store.getIntegerForKey("Max", 0), INT_MAX);
    EXPECT_FALSE(store.getBoolForKey("Music", true));
    EXPECT_FLOAT_EQ(store.getFloatForKey("JoystickX", 0.0f), 123.25f);
    EXPECT_EQ(store.getStringForKey("Gun", ""), "手枪 1");
    // An empty string is a stored value, not an absent key: the key exists and the default "x"
    // must not be returned.
    EXPECT_TRUE(store.hasKey("Empty"));
    EXPECT_EQ(store.getStringForKey("Empty", "x"), "");
    EXPECT_FALSE(store.hasKey("Gone"));
    EXPECT_FALSE(store.hasKey("Unflushed"));
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST(KeyValueStore, AValueOfAnotherTypeReadsAsTheDefault) {
    ScratchDir dir;
    {
        KeyValueStore store(dir.path());
        store.setIntegerForKey("int", 1);
        store.setBoolForKey("bool", true);
        store.setFloatForKey("float", 1.0f);
        store.setStringForKey("string", "1");
        ASSERT_TRUE(store.commit());
    }
    KeyValueStore store(dir.path());
    // Each key is read through the three getters that do not match its type, which makes twelve
    // mismatched reads over the four keys.
    for (const char* key : {"int", "bool", "float", "string"}) {
        const std::string k = key;
        if (k != "int") {
            // The stored values all stand for one, so a getter that converted "1", true or 1.0
            // would return 1 here and not the default -7.
            EXPECT_EQ(store.getIntegerForKey(key, -7), -7) << key;
        }
        if (k != "bool") {
            EXPECT_TRUE(store.getBoolForKey(key, true)) << key;
        }
        if (k != "float") {
            EXPECT_FLOAT_EQ(store.getFloatForKey(key, -7.0f), -7.0f) << key;
        }
        if (k != "string") {
            EXPECT_EQ(store.getStringForKey(key, "d"), "d") << key;
        }
    }
    // A later set of another type replaces the value and its type.
    store.setStringForKey("int", "now a string");
    EXPECT_EQ(store.getIntegerForKey("int", -7), -7);
    EXPECT_EQ(store.getStringForKey("int", ""), "now a string");
}

TEST(KeyValueStore, AFlushKeepsThePreviousGenerationAndAFlushWithoutChangesKeepsBoth) {
    ScratchDir dir;
    writeTwoGenerations(dir);
    {
        KeyValueStore store(dir.path());
        ASSERT_TRUE(store.commit());  // nothing changed: must not turn "2" into the previous generation
        store.setIntegerForKey("Coin", 2);  // the same value is no change either
        ASSERT_TRUE(store.commit());
    }
    EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey("Coin", 0), 2);
    // Renaming the previous file over the current one makes the next open load it. It must hold
    // Coin 1; had either commit above rotated the files, the previous generation would be a second
    // copy of Coin 2.
    std::filesystem::rename(dir / PREVIOUS, dir / CURRENT);
    EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey("Coin", 0), 1);
    EXPECT_FALSE(dir.exists(CURRENT + KeyValueStore::TEMPORARY_SUFFIX));
}

TEST(KeyValueStore, ADamagedFileFallsBackToThePreviousGenerationWithOneLogLine) {
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // The damage edits the bytes of a valid current file in place, so each case starts from a
    // fresh pair of good generations.
    struct Case {
        const char* name;
        Damage damage;
    };
    const Case cases[] = {
        {"flipped byte", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x01; }},
        {"truncated", [](std::vector<uint8_t>& b) { b.erase(b.end() - 3, b.end()); }},
        {"zero length", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"foreign file", [](std::vector<uint8_t>& b) { b.assign({'<', '?', 'x', 'm', 'l', ' ', 'v', '=', '1', '?', '>', '\n', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}); }},
        {"zeroed tail", [](std::vector<uint8_t>& b) { for (size_t i = b.size() / 2; i < b.size(); ++i) b[i] = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeTwoGenerations(dir);
        // The damaged bytes are kept in this variable because they are compared later with the
        // file that was set aside.
        auto damaged = dir.read(CURRENT);
        c.damage(damaged);
        dir.write(CURRENT, damaged);

        // One capture spans both opens below. The fallback logs a single line, and the count
        // checked again after the second open shows that the repaired folder loads silently.
        LogCapture log;
        {
            KeyValueStore store(dir.path());
            EXPECT_EQ(store.getIntegerForKey("Coin", 0), 1);
            EXPECT_EQ(store.getStringForKey("Name", ""), "first");
            ASSERT_EQ(log.lines().size(), 1u) << log.all();
            EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
            EXPECT_NE(log.lines()[0].text.find("previous generation"), std::string::npos) << log.all();
            EXPECT_NE(log.lines()[0].text.find(CURRENT_ASIDE), std::string::npos) << log.all();
            // The damaged bytes are kept, not deleted.
            EXPECT_EQ(dir.read(CURRENT_ASIDE), damaged);

            store.setIntegerForKey("Coin", 3);
            // The damaged file has already been moved aside, so this commit has no current file to
            // rotate. Coin 3 becomes the current generation and Coin 1 stays the previous one.
            ASSERT_TRUE(store.commit());
        }
        // The flush after the fallback must not have rotated anything damaged into place.
        KeyValueStore again(dir.path());
        EXPECT_EQ(again.getIntegerForKey("Coin", 0), 3);
        EXPECT_EQ(log.lines().size(), 1u) << log.all();
        // With Coin 3 removed, the load has to use the previous file. Reading 1 proves that it is
        // still the good generation. This open comes after the last log count, because a missing
        // current file is itself logged.
        std::filesystem::remove(dir / CURRENT);
        EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey("Coin", 0), 1) << "the good generation is still the previous one";
    }
}

TEST(KeyValueStore, AMissingCurrentFileLoadsThePreviousGenerationAndSaysSo) {
    ScratchDir dir;
    writeTwoGenerations(dir);
    std::filesystem::remove(dir / CURRENT);  // as a kill between the two renames of a flush leaves it
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.getIntegerForKey("Coin", 0), 1);
    EXPECT_EQ(log.countContaining("missing"), 1u) << log.all();
    // Nothing was set since loading, so the absent file alone makes this commit write. Compare the
    // unchanged store with both files present, where a commit leaves them as they are.
    ASSERT_TRUE(store.commit()) << "an unchanged store still writes its missing current file";
    EXPECT_TRUE(dir.exists(CURRENT));
}

TEST(KeyValueStore, WhenBothGenerationsAreDamagedTheyAreMovedAsideAndTheStoreStartsEmpty) {
    ScratchDir dir;
    writeTwoGenerations(dir);
    dir.write(CURRENT, std::string("garbage one"));
    dir.write(PREVIOUS, std::string("garbage two"));
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.getIntegerForKey("Coin", 2000), 2000);
    ASSERT_EQ(log.lines().size(), 1u) << log.all();
    // Losing both generations is logged as an error, while a fallback that still found data is
    // only a warning.
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("empty store"), std::string::npos);
    EXPECT_EQ(dir.read(CURRENT_ASIDE), std::vector<uint8_t>({'g', 'a', 'r', 'b', 'a', 'g', 'e', ' ', 'o', 'n', 'e'}));
    EXPECT_EQ(dir.read(PREVIOUS_ASIDE), std::vector<uint8_t>({'g', 'a', 'r', 'b', 'a', 'g', 'e', ' ', 't', 'w', 'o'}));

    // A second damage does not overwrite what was set aside the first time.
    store.setIntegerForKey("Coin", 9);
    ASSERT_TRUE(store.commit());
    // The name for the damaged current file is already taken by "garbage one", so this second
    // damaged file has to get a numbered name.
    dir.write(CURRENT, std::string("garbage three"));
    KeyValueStore again(dir.path());
    EXPECT_TRUE(dir.exists(CURRENT_ASIDE + ".1"));
    // "garbage one" is 11 bytes and "garbage three" is 13, so a size of 11 shows that the first
    // set-aside file was not overwritten.
    EXPECT_EQ(dir.read(CURRENT_ASIDE).size(), 11u);
}

TEST(KeyValueStore, KeysThatCouldNotBeReadBackAreRefused) {
    ScratchDir dir;
    LogCapture log;
    KeyValueStore store(dir.path());
    const std::string tooLong(KeyValueFile::MAX_KEY_LENGTH + 1, 'k');
    // The explicit length keeps the NUL inside the key. Without it the string would end at the NUL
    // and become "a", an ordinary valid key.
    const std::string withNul("a\0b", 3);
    for (const std::string& key : {std::string(), tooLong, withNul}) {
        store.setIntegerForKey(key, 1);
        store.setStringForKey(key, "x");
        EXPECT_FALSE(store.hasKey(key));
    }
    store.setStringForKey("big", std::string(KeyValueFile::MAX_STRING_LENGTH + 1, 's'));
    EXPECT_FALSE(store.hasKey("big"));
    // Three bad keys with two sets each give six lines, and the oversized string gives the
    // seventh.
    EXPECT_EQ(log.lines().size(), 7u) << log.all();
    // The limit itself is allowed: a key of exactly MAX_KEY_LENGTH is accepted and can be read
    // back, one character more is refused above.
    store.setIntegerForKey(std::string(KeyValueFile::MAX_KEY_LENGTH, 'k'), 5);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(KeyValueStore(dir.path()).getIntegerForKey(std::string(KeyValueFile::MAX_KEY_LENGTH, 'k'), 0), 5);
}

TEST(KeyValueStore, AWritableFolderThatIsAFileIsUnreadableNotEmpty) {
    ScratchDir dir;
    dir.write("not-a-folder", std::string("x"));
    LogCapture log;
    KeyValueStore store(dir / "not-a-folder");
    EXPECT_EQ(store.storedState(), KeyValueStore::StoredState::Unreadable);
    store.setIntegerForKey("Coin", 5);
    // An unreadable store refuses to commit, yet it keeps working in memory: Coin still reads 5
    // below. The refusal adds no log line, so the total stays at the one from opening.
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(log.countContaining("cannot read"), 1u) << log.all();
    EXPECT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_EQ(store.getIntegerForKey("Coin", 0), 5);
}

// The engine's store: a flush only asks; the end of the step commits once, with everything set
// by then; the background and the exit do not wait for a step.
TEST(KeyValueStore, TheEngineStoreCommitsAtTheEndOfTheStepInTheBackgroundAndOnExit) {
    ScratchDir dir;
    // Declared before the engine, which gets a pointer to it through the config, so it outlives
    // the engine and can still be counted after the engine is gone.
    test::FaultyFiles files;  // nothing fails: it counts
    EngineConfig config{{}, dir / "writable"};
    config.storeFiles = &files;
    // Opens a separate store for each read and does not pass it the counting files, so these
    // checks leave the counts alone. A result of -1 means the key is not on disk.
    auto onDisk = [&](const char* key) { return KeyValueStore(dir / "writable").getIntegerForKey(key, -1); };
    {
        Engine engine(config, Backends{});
        Director& director = engine.service<Director>();
        KeyValueStore& store = KeyValueStore::getInstance();
        EXPECT_EQ(&store, &engine.service<KeyValueStore>());

        // A purchase: the price, the item and an achievement, each followed by a flush.
        store.setIntegerForKey("Crystal", 5);
        store.flush();
        store.setIntegerForKey("Jewel_Life_lv0", 1);
        store.flush();
        store.setIntegerForKey("Achieve_JewelCollect", 1);
        store.flush();
        store.setIntegerForKey("TutorialStep", 3);  // no flush of its own, same frame
        EXPECT_EQ(files.count(test::FaultyFiles::Call::CreateForWriting), 0) << "a flush never writes";
        EXPECT_EQ(onDisk("Crystal"), -1);
        director.step(1.f / 60.f);
        EXPECT_EQ(files.count(test::FaultyFiles::Call::CreateForWriting), 1);
        EXPECT_EQ(files.count(test::FaultyFiles::Call::Sync), 2) << "the file and its folder";
        EXPECT_EQ(onDisk("Crystal"), 5);
        EXPECT_EQ(onDisk("Jewel_Life_lv0"), 1);
        EXPECT_EQ(onDisk("Achieve_JewelCollect"), 1);
        EXPECT_EQ(onDisk("TutorialStep"), 3);

        // A value set without a flush waits for the next one that asks.
        store.setIntegerForKey("Grenade", 4);
        // The store has a changed value but no request, so this step leaves the disk as it was.
        director.step(1.f / 60.f);
        EXPECT_EQ(onDisk("Grenade"), -1);
        store.flush();
        EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Background);
        EXPECT_EQ(onDisk("Grenade"), 4) << "written on going to the background, before any step";

        store.setIntegerForKey("Stage", 2);
        store.flush();
    }
    EXPECT_EQ(onDisk("Stage"), 2) << "written on exit";
    // One file creation for each commit: the first step, the background event and the exit. The
    // step without a request added none.
    EXPECT_EQ(files.count(test::FaultyFiles::Call::CreateForWriting), 3);
}

// A simulation's store goes with its folder: its commits land the same way, without the syncs.
TEST(KeyValueStore, AThrowAwayStoreCommitsWithoutSyncing) {
    ScratchDir dir;
    test::FaultyFiles files;
    EngineConfig config{{}, dir / "writable"};
    config.storeFiles = &files;
    config.throwAwayStore = true;
    {
        Engine engine(config, Backends{});
        Director& director = engine.service<Director>();
        KeyValueStore::getInstance().setIntegerForKey("Coin", 7);
        KeyValueStore::getInstance().flush();
        director.step(1.f / 60.f);
        KeyValueStore::getInstance().setIntegerForKey("Coin", 8);
        KeyValueStore::getInstance().flush();
    }
    // The step commits Coin 7 and the engine's destruction commits Coin 8, which makes two file
    // creations.
    EXPECT_EQ(files.count(test::FaultyFiles::Call::CreateForWriting), 2);
    EXPECT_EQ(files.count(test::FaultyFiles::Call::Sync), 0);
    EXPECT_EQ(KeyValueStore(dir / "writable").getIntegerForKey("Coin", -1), 8);
}

} // namespace
} // namespace engine
