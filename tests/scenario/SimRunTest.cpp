// gravok-sim as a person runs it: the game's start-up, a battle fought by the scripted player, its
// event log written to a file, or the whole game from the title and back; one seed gives one run,
// byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/Harness.h"

namespace gravok::test {
namespace {

struct SimRun {
    int status = -1;
    std::string output;
    std::string log;
};

SimRun runSim(const std::string& arguments) {
    const std::string folder = Harness::makeTemporaryFolder();
    const std::string logPath = folder + "battle.log";
    const std::string command =
        std::string("'") + GRAVOK_SIM_BINARY + "' " + arguments + " --battle-log '" + logPath + "' 2>/dev/null";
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

} // namespace
} // namespace gravok::test
