// The recorded-input file: it reads back exactly what was written, and a broken one is refused
// with one clear line instead of replaying garbage.
#include <gtest/gtest.h>

#include <string>

#include "engine/event/InputLog.h"

using namespace engine;

TEST(InputLog, ReadsBackEveryEventBitForBit) {
    InputLog log;
    // The largest 64-bit value: a seed read through a double or a signed number would come back
    // changed.
    log.seed = 18446744073709551615ull;
    log.frameSize = {1136.f, 640.f};
    using Kind = InputEvent::Kind;
    // Frame numbers may repeat and may skip, but they don't fall, since the parser refuses that. A
    // third and 1e-7 need enough digits in the text to give back the same float.
    log.events = {{0, Kind::TouchDown, 0, {0.1f, 1.f / 3.f}},   {0, Kind::TouchDown, 2, {-5.f, 1e-7f}},
                  {3, Kind::TouchMove, 0, {1023.99994f, 767.5f}}, {3, Kind::KeyDown, 0, {}},
                  {9, Kind::Background, 0, {}},                  {9, Kind::FrameSize, 0, {800.f, 600.f}},
                  {12, Kind::TouchCancel, 2, {}}};
    InputLog read;
    std::string error;
    ASSERT_TRUE(InputLog::parse(log.toText(), read, error)) << error;
    EXPECT_EQ(read.seed, log.seed);
    EXPECT_EQ(read.frameSize, log.frameSize);
    EXPECT_EQ(read.events, log.events);
}

TEST(InputLog, ABrokenFileIsRefusedWithTheLineItBreaksOn) {
    const std::string header = "gravok input 1\nseed 5\nframe-size 800 600\n";
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"not a log", "hello\n", "line 1"},
        {"no seed", "gravok input 1\nseed x\nframe-size 1 1\n", "line 2"},
        {"header cut short", "gravok input 1\nseed 5\n", "line 2"},
        {"unknown kind", header + "3 jump 0 1 1\n", "line 4"},
        {"a word missing", header + "3 touch-down 0 1\n", "line 4"},
        {"not a number", header + "3 touch-down 0 1 nan\n", "line 4"},
        {"frames going backwards", header + "5 touch-down 0 1 1\n4 touch-up 0 1 1\n", "line 5"},
        {"a negative frame", header + "-1 touch-down 0 1 1\n", "line 4"},
        // past a day of play: a replay would run for ever, or wrap near 2^64 and never play it
        {"a frame past the limit", header + "1000000000000 touch-down 0 1 1\n", "line 4"},
        {"the last frame there is", header + "18446744073709551615 touch-down 0 1 1\n", "line 4"},
    };
    for (const auto& c : cases) {
        InputLog read;
        read.seed = 99;
        std::string error;
        EXPECT_FALSE(InputLog::parse(c.text, read, error)) << c.name;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(read.events.empty()) << c.name;
        EXPECT_EQ(read.seed, 0u) << c.name;
    }
}

// The recorder writes as the run goes, so a crash or a full disk leaves its last line unfinished:
// the recording still plays, up to its last whole line, and says so. An unfinished line is
// dropped even when it reads as one ("4 touch-up 0 10 2" was "... 10 250" before the cut).
TEST(InputLog, ARecordingCutInTheMiddleOfALinePlaysUpToItsLastWholeLine) {
    const std::string header = "gravok input 1\nseed 5\nframe-size 800 600\n";
    const struct {
        const char* name;
        std::string text;
        size_t events;
        bool cut;
    } cases[] = {
        {"whole", header + "3 touch-down 0 10 20\n4 touch-up 0 10 250\n", 2, false},
        {"cut in a number", header + "3 touch-down 0 10 20\n4 touch-up 0 10 2", 1, true},
        {"cut in a word", header + "3 touch-down 0 10 20\n4 tou", 1, true},
        {"cut after the header", header + "3 touch-d", 0, true},
    };
    for (const auto& c : cases) {
        InputLog read;
        std::string error, warning;
        ASSERT_TRUE(InputLog::parse(c.text, read, error, &warning)) << c.name << ": " << error;
        EXPECT_EQ(read.events.size(), c.events) << c.name;
        EXPECT_EQ(read.seed, 5u) << c.name;
        EXPECT_EQ(warning.find("cut short") != std::string::npos, c.cut) << c.name << ": " << warning;
    }
}
