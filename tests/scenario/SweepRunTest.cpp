// gravok-sim playing many seeded battles: the same figures serial and in parallel, the report's
// table, CSV and chart, and the options it refuses.
#include "tests/scenario/SimBinary.h"
#include "tests/support/Harness.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace gravok::test {
namespace {

using SweepRun = SimRun;

class SweepRunTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal there instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }
    // File names are appended without a separator, so the folder's path must end in one.
    std::string m_folder = Harness::makeTemporaryFolder();
};

TEST_F(SweepRunTest, BattlesInParallelTellWhatASerialRunTellsInTheSameOrder) {
    // Two stages, two battles each: a short sweep whose battles end in another order when they
    // run side by side.
    const std::string sweep = "--stage 2-3 --battles 2 --seed 40 --max-seconds 200 --no-progress";
    const SweepRun serial = runSim(sweep + " --battle-log '" + m_folder + "serial.log'");
    const SweepRun parallel = runSim(sweep + " --jobs 4 --battle-log '" + m_folder + "parallel.log'");
    ASSERT_EQ(serial.status, 0) << serial.output;
    EXPECT_EQ(serial.output, parallel.output);
    const std::string log = readFile(m_folder + "serial.log");
    EXPECT_TRUE(log == readFile(m_folder + "parallel.log"))
        << "the battles' logs differ between the two runs";

    // A line per battle in order, each with its own seed; the logs follow one another.
    EXPECT_NE(serial.output.find("battle 1/4 stage 2 seed 40: "), std::string::npos) << serial.output;
    // Two stages of two battles make four, and the seeds count up from 40, so the last one has 40
    // + 3 = 43.
    EXPECT_NE(serial.output.find("battle 4/4 stage 3 seed 43: "), std::string::npos) << serial.output;
    size_t starts = 0;
    for (size_t at = log.find(" battleStart "); at != std::string::npos;
         at = log.find(" battleStart ", at + 1))
        ++starts;
    // One start per battle; this also rules out that the logs above were equal because both were
    // empty.
    EXPECT_EQ(starts, 4u);

    // The fourth battle played alone is the fourth battle of the sweep.
    const SweepRun alone = runSim("--stage 3 --seed 43 --max-seconds 200 --no-progress");
    ASSERT_EQ(alone.status, 0);
    const std::string fourth = serial.output.substr(serial.output.find("battle 4/4"));
    // The text before the first colon holds the battle's number within its sweep, which differs
    // here, so only what follows is compared. Battle 4 is the last, so its text runs to the end of
    // the output.
    EXPECT_EQ(alone.output.substr(alone.output.find(':')), fourth.substr(fourth.find(':')));
}

TEST_F(SweepRunTest, TheReportIsATableACsvAndAChart) {
    const std::string csv = m_folder + "report.csv";
    const std::string chart = m_folder + "report.png";
    const SweepRun run = runSim("--stage 4-5 --battles 1 --seed 7 --kit new --jobs 2 --report --csv '" + csv +
                                "' --chart '" + chart + "' --no-progress");
    ASSERT_EQ(run.status, 0) << run.output;
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(run.output.rfind("stage battles  won %  length s", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\n    4       1 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n  all       2 "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("battle 1/2"), std::string::npos) << "the report replaces the battle lines";

    const std::string table = readFile(csv);
    EXPECT_EQ(table.rfind("stage,battles,wins,win_rate,unfinished,mean_seconds,kills_zombie,", 0), 0u)
        << table;
    EXPECT_NE(table.find("\n4,1,"), std::string::npos) << table;
    EXPECT_NE(table.find("\n5,1,"), std::string::npos) << table;

    // An RGB PNG of 1000 x 600.
    const std::string png = readFile(chart);
    // The signature takes 8 bytes and the IHDR chunk 25, so a file with anything after them is
    // longer than 33.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are big-endian: 0x03e8 is 1000 and 0x0258 is 600. The explicit length is
    // needed because the text contains zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xe8\0\0\x02\x58", 8));
}

// Four shards played side by side by GNU parallel, as they would be on four hosts, merge into
// what one run tells: the same lines, and the same report, CSV and chart. A shard missing or
// given twice is refused.
TEST_F(SweepRunTest, FourShardsThroughGnuParallelMergeIntoTheWholeRun) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel (Debian's parallel) is not installed";
    const std::string sweep = "--stage 2-5 --battles 2 --seed 21 --max-seconds 200 --no-progress";
    const std::string shard = m_folder + "shard-";
    const std::string shards = std::string("parallel --will-cite --halt now,fail=1 -j 4 '") + GRAVOK_SIM_BINARY +
                               "' " + sweep + " --shard {}/4 --csv '" + shard + "{}.csv' ::: 1 2 3 4 >/dev/null 2>&1";
    ASSERT_EQ(std::system(shards.c_str()), 0) << shards;
    std::string files;
    for (int k = 1; k <= 4; ++k)
        files += " '" + shard + std::to_string(k) + ".csv'";

    const auto made = [&](const std::string& name) {
        return " --report --csv '" + m_folder + name + ".csv' --chart '" + m_folder + name + ".png'";
    };
    const SweepRun merged = runSim("--merge" + files + made("merged"));
    const SweepRun whole = runSim(sweep + " --jobs 4" + made("whole"));
    ASSERT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.output, whole.output);
    EXPECT_TRUE(readFile(m_folder + "merged.csv") == readFile(m_folder + "whole.csv"));
    EXPECT_TRUE(readFile(m_folder + "merged.png") == readFile(m_folder + "whole.png"));
    EXPECT_EQ(runSim("--merge" + files).output, runSim(sweep + " --jobs 4").output) << "the battles' lines";

    EXPECT_EQ(runSim("--merge '" + shard + "1.csv' '" + shard + "2.csv' '" + shard + "3.csv'").status, 2);
    EXPECT_EQ(runSim("--merge" + files + " '" + shard + "4.csv'").status, 2);
}

TEST_F(SweepRunTest, TheSkillAloneIsTheWholeGamesPlayer) {
    const SweepRun run = runSim("--skill 0.3 --seed 3");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("gravok-sim: the whole game, seed 3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the scripted player takes the controls (skill 0.30)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("battle 1/1"), std::string::npos) << run.output;
}

TEST_F(SweepRunTest, BadSweepOptionsAreOneLineAndExitCodeTwo) {
    for (const char* arguments : {"--stage 0", "--stage 9-3", "--stage x", "--battles 0", "--jobs 999",
                                  "--skill 1.5", "--kit rich", "--csv", "--stage 2 --replay some.rec",
                                  "--stage 2 --shard 3/2", "--stage 2 --shard 1/2 --report", "--merge",
                                  "--merge a.csv --stage 2", "--merge missing.csv"}) {
        SCOPED_TRACE(arguments);
        const SweepRun run = runSim(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.output.empty()) << run.output;
    }
}

} // namespace
} // namespace gravok::test
