/*
 * Checks the battle log from number format to file: how values and texts are written, how a line
 * is put together, and when lines are produced at all. A line goes from the BATTLE_LOG macro to
 * the one sink set at the time, and a null sink means the log is off. The sinks here are locals
 * that the log only points to, so they have to be unset when a test is done.
 */
#include "core/BattleLog.h"

#include "core/GameStatics.h"
#include "engine/node/Node.h"
#include "tests/support/Stage.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace {

using gravok::test::Stage;

// Turns the log off in its destructor, so this also happens when an ASSERT leaves the test early.
struct LogOff {
    ~LogOff() { BattleLog::setSink(nullptr); }
};

TEST(BattleLogTest, FloatsPrintTheSameEverywhere) {
    struct Case {
        float value;
        const char* text;
    };
    // At most three decimals, with trailing zeros cut and no exponent. What rounds to nothing
    // prints as 0 without a sign, so -0.0004 and 0.0004 read the same. 0.0005f is stored slightly
    // above 0.0005 and therefore rounds up to 0.001.
    const Case cases[] = {
        {0.f, "0"},
        {-0.f, "0"},
        {1.f, "1"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {-2.25f, "-2.25"},
        {301.123456f, "301.123"},
        {0.0004f, "0"},
        {-0.0004f, "0"},
        {0.0005f, "0.001"},
        {1e9f, "1000000000"},
        {1.f / 3.f, "0.333"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleLog::formatFloat(c.value), c.text) << c.value;
}

TEST(BattleLogTest, LineHoldsFrameKindAndFieldsInOrder) {
    const std::string name = "ice dragon";
    // The field types are mixed on purpose: a bool prints as 1, and a text is quoted only if it
    // needs it, here for the blank in the name. Fields keep the order given, as lines are compared
    // as text.
    EXPECT_EQ(BattleLog::formatLine(12, "spawn",
                                    {{"type", 8},
                                     {"x", 1946.5f},
                                     {"boss", true},
                                     {"name", name},
                                     {"side", "right"},
                                     {"dt", 0.25},
                                     {"hp", -3LL}}),
              "12 spawn type=8 x=1946.5 boss=1 name=\"ice dragon\" side=right dt=0.25 hp=-3");
    EXPECT_EQ(BattleLog::formatLine(0, "tick", {}), "0 tick");
}

TEST(BattleLogTest, TextsThatWouldBreakTheLineAreQuoted) {
    struct Case {
        const char* value;
        const char* field;
    };
    // Quoting keeps an event on one line and its fields separable. UTF-8 bytes are negative where
    // char is signed, so a plain test for values below 32 would wrongly escape them.
    const Case cases[] = {
        {"zombie", "t=zombie"},
        {"", "t=\"\""},
        {"a=b", "t=\"a=b\""},
        {"say \"hi\"", "t=\"say \\\"hi\\\"\""},
        {"back\\slash", "t=\"back\\\\slash\""},
        {"two\nlines", "t=\"two\\nlines\""},
        {"tab\there", "t=\"tab\\there\""},
        {"bell\x07", "t=\"bell\\x07\""},
        {"\xe5\x83\xb5\xe5\xb0\xb8", "t=\xe5\x83\xb5\xe5\xb0\xb8"}, // UTF-8 stays as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleLog::formatLine(1, "k", {{"t", c.value}}), std::string("1 k ") + c.field) << c.value;
}

TEST(BattleLogTest, OffByDefaultAndFieldsAreNotBuiltWhileOff) {
    LogOff off;
    BattleLog::resetStatics();
    ASSERT_FALSE(BattleLog::isOn());
    int built = 0;
    // Counts its own calls, which shows whether the macro evaluated its fields.
    auto costly = [&built] {
        ++built;
        return 7;
    };
    BATTLE_LOG("hit", {{"damage", costly()}});
    EXPECT_EQ(built, 0);

    BattleLog::StringSink sink;
    BattleLog::setSink(&sink);
    BATTLE_LOG("hit", {{"damage", costly()}});
    EXPECT_EQ(built, 1);
    EXPECT_EQ(sink.text(), "0 hit damage=7\n"); // no engine: frame 0
}

TEST(BattleLogTest, LinesCarryTheDirectorsFrameNumber) {
    LogOff off;
    Stage stage;
    BattleLog::StringSink sink;
    BattleLog::setSink(&sink);
    BATTLE_LOG("start");
    // The small extra pushes the delay just past two frames, so float rounding cannot decide the
    // frame: it fires on the third. The fourth step shows that it fires once.
    stage.node->scheduleOnce([](float) { BATTLE_LOG("timer", {{"n", 1}}); }, 2.f / 60.f + 1e-4f, "log");
    stage.harness.stepFrames(4);
    EXPECT_EQ(sink.text(), "0 start\n3 timer n=1\n");
}

TEST(BattleLogTest, GameStaticsResetTurnsTheLogOff) {
    LogOff off;
    BattleLog::StringSink sink;
    BattleLog::setSink(&sink);
    GameStatics::resetAll();
    EXPECT_FALSE(BattleLog::isOn());
    // Being registered is what lets resetAll() reach the log.
    EXPECT_TRUE(GameStatics::has("BattleLog"));
}

TEST(BattleLogTest, FileSinkWritesOneLinePerEvent) {
    LogOff off;
    Stage stage; // for its temporary writable folder
    const std::string path = stage.harness.writableDir() + "battle.log";
    {
        BattleLog::FileSink sink(path);
        ASSERT_TRUE(sink.ok());
        BattleLog::setSink(&sink);
        BATTLE_LOG("kill", {{"monster", 3}, {"coins", 12}});
        BATTLE_LOG("win");
        // Unset before the block ends, because the sink is destroyed there. That also closes the
        // file, so the whole text can be read back.
        BattleLog::setSink(nullptr);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "0 kill monster=3 coins=12\n0 win\n");

    // Opening a file does not create missing folders, so this sink fails to open.
    BattleLog::FileSink nowhere(stage.harness.writableDir() + "missing/folder/battle.log");
    EXPECT_FALSE(nowhere.ok());
    nowhere.writeLine("dropped"); // harmless
}

} // namespace
