// gravok-sim as a person runs it: the game's start-up, a battle fought by the scripted player, its
// event log written to a file, or the whole game from the title and back; one seed gives one run,
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "tests/support/Harness.h"

namespace gravok::test {
namespace {

struct SimRun {
    int status = -1;
    std::string output;
    std::string log;
};

// `errors` true: what it says on stderr comes into the output too.
SimRun runSim(const std::string& arguments, bool errors = false) {
    const std::string folder = Harness::makeTemporaryFolder();
    const std::string logPath = folder + "battle.log";
    const std::string log = arguments.find("--battle-log") == std::string::npos ? " --battle-log '" + logPath + "'" : "";
    const std::string command =
        std::string("'") + GRAVOK_SIM_BINARY + "' " + arguments + log + " " + (errors ? "2>&1" : "2>/dev/null");
    SimRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> chunk{};
        while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) run.output += chunk.data();
        run.status = pclose(pipe);
    }
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

TEST(SimRunTest, ASeededBattleGivesTheSameEventLogEveryTimeAndAnotherSeedAnother) {
    // A minute of a stage-1 battle (a fresh profile's stage) fought by the scripted player.
    const std::string battle = "--battle --autoplay=1 --frames 3600";
    const SimRun first = runSim(battle + " --seed 11");
    const SimRun again = runSim(battle + " --seed 11");
    const SimRun other = runSim(battle + " --seed 12");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("gravok-sim: seed 11, 3600 frames stepped"), std::string::npos) << first.output;
    ASSERT_FALSE(first.log.empty());
    EXPECT_NE(first.log.find(" battleStart stage=1"), std::string::npos);
    EXPECT_NE(first.log.find(" monster_died "), std::string::npos) << "the player fought";
    EXPECT_TRUE(first.log == again.log) << "the same seed played twice gave two different logs";
    EXPECT_EQ(first.output, again.output);
    EXPECT_FALSE(first.log == other.log) << "another seed should give another battle";
}

TEST(SimRunTest, WithoutOptionsTheWholeGameGoesFromTheTitleThroughABattleAndBackTheSameWayEveryTime) {
    const SimRun first = runSim("--seed 5");
    const SimRun again = runSim("--seed=5");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, again.output) << "one seed, one story";
    size_t at = 0;
    for (const char* step : {"gravok-sim: the whole game, seed 5", "title", "tap ButtonPlay", "title + loading",
                             "main menu: stage 1", "tap FightButton", "main menu + loading", "battle: stage 1",
                             "result: won", "tap ButtonWinContinue", "battle + loading", "main menu: stage 2",
                             // the menu lesson ends at Fight: stage 2, then the jewel lesson
                             "tutorial step 20: tap the hole", "tutorial step 35: tap the hole", "battle: stage 2",
                             "main menu: stage 3", "tutorial step 41: tap the hole", "tutorial step 44: tap the veil",
                             "tap BackButton", "title", "back at the title"}) {
        const size_t found = first.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << "\"" << step << "\" after position " << at << " in\n" << first.output;
        at = found;
    }
    EXPECT_NE(first.log.find(" battleWon"), std::string::npos) << "the battle's log is written in the whole game too";
}

TEST(SimRunTest, ABadOptionIsOneLineAndExitCodeTwo) {
    const SimRun run = runSim("--autoplay=2");
    EXPECT_EQ(run.status >> 8, 2);
    EXPECT_TRUE(run.log.empty());
}

// A recording is outside input. What cannot be read is one line and status 2, never a hang, an
// abort or memory taken until the machine gives out; a recording cut in a line still plays.
TEST(SimRunTest, ARecordingThatCannotBeReadIsOneLineAndStatusTwo) {
    const std::string folder = Harness::makeTemporaryFolder();
    const std::string header = "gravok input 1\nseed 3\nframe-size 1136 640\n";
    auto write = [&folder](const char* name, const std::string& text) {
        std::ofstream(folder + name, std::ios::binary) << text;
        return folder + name;
    };
    const std::string fifo = folder + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        const char* says;
    } cases[] = {
        {"a folder", folder, "not a regular file"},
        {"a FIFO nobody writes", fifo, "not a regular file"},
        {"endless zeros", "/dev/zero", "not a regular file"},
        {"an event far in the future", write("far.rec", header + "1000000000000 touch-down 0 1 1\n"), "past the last"},
        {"an event at the last frame there is", write("wrap.rec", header + "18446744073709551615 key-down 4 0 0\n"),
         "past the last"},
        {"no recording", write("text.rec", "hello\n"), "not an input log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = runSim("--replay '" + c.path + "'", true);
        EXPECT_EQ(run.status >> 8, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }

    const SimRun cut = runSim("--replay '" + write("cut.rec", header + "30 touch-down 0 500 300\n31 touch-up 0 50") + "'", true);
    EXPECT_EQ(cut.status, 0) << cut.output;
    EXPECT_NE(cut.output.find("cut short after line 4"), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("90 frames stepped"), std::string::npos) << "its last whole line's frame + 60\n" << cut.output;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A run whose battle log never reached the disk, or whose every commit of the profile failed,
// says so and does not end as a success.
TEST(SimRunTest, AnOutputThatWasAskedForAndNotMadeFailsTheRun) {
    const std::string folder = Harness::makeTemporaryFolder();
    // Every commit of the store writes its temporary file first: a folder in its place fails them all.
    std::filesystem::create_directories(folder + "store.kv.tmp");
    const struct {
        const char* name;
        std::string arguments;
        const char* says;
    } cases[] = {
        {"a battle log on a full disk", "--battle-log /dev/full", "cannot write the battle log /dev/full"},
        {"a profile that could not be saved", "--writable '" + folder + "'", "was not saved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = runSim("--battle --autoplay=1 --frames 600 " + c.arguments, true);
        EXPECT_EQ(run.status >> 8, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace gravok::test
