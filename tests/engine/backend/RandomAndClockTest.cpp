// Time and randomness by choice: what an engine does when it was given neither, and what the
// device-seeded source promises (its seed, logged, gives the run again).
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "tests/engine/storage/LogCapture.h"

using namespace engine;
using engine::test::LogCapture;

namespace {

std::vector<uint32_t> draws(RandomSource& random, int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(random.next32());
    return out;
}

// The seed line is at debug level.
class EngineSeams : public ::testing::Test {
protected:
    EngineSeams() { Log::setMinimumLevel(LogLevel::Debug); }
    ~EngineSeams() override { Log::setMinimumLevel(LogLevel::Info); }
};

} // namespace

TEST_F(EngineSeams, WithoutAClockOrRandomSourceItSaysSoAndNeverReadsTheMachine) {
    {
        LogCapture log;
        Engine engine(EngineConfig{}, Backends{});
        EXPECT_EQ(log.countContaining("no clock was given"), 1u) << log.all();
        EXPECT_EQ(log.countContaining("no random source was given"), 1u) << log.all();
        EXPECT_EQ(engine.clock().now(), 0.0);
        EXPECT_EQ(engine.clock().now(), 0.0);  // it stands: no wall clock behind it
        SeededRandomSource zero(0);
        EXPECT_EQ(draws(engine.random(), 8), draws(zero, 8));  // the same every run, not the device
        EXPECT_EQ(log.countContaining("random source: seeded, seed 0"), 1u) << log.all();
    }

    // Chosen explicitly: not a word about it, and the seed is logged.
    LogCapture log;
    ManualClock clock(5.0);
    SeededRandomSource random(77);
    Backends chosen;
    chosen.clock = &clock;
    chosen.random = &random;
    Engine engine(EngineConfig{}, chosen);
    EXPECT_EQ(log.countContaining("was given"), 0u) << log.all();
    EXPECT_EQ(engine.clock().now(), 5.0);
    EXPECT_EQ(log.countContaining("random source: seeded, seed 77"), 1u) << log.all();
}

TEST_F(EngineSeams, ADeviceSeededSourceReplaysFromItsLoggedSeed) {
    LogCapture log;
    DeviceRandomSource device;
    Backends backends;
    backends.random = &device;
    ManualClock clock;
    backends.clock = &clock;
    Engine engine(EngineConfig{}, backends);
    const std::string line = "random source: device-seeded, seed " + std::to_string(device.seed());
    EXPECT_EQ(log.countContaining(line), 1u) << log.all();

    // The seed decides the stream: a seeded source given it draws the same numbers.
    SeededRandomSource replay(device.seed());
    EXPECT_EQ(draws(device, 16), draws(replay, 16));
    // Two devices pick their own seeds (two equal 64-bit draws would be a broken device).
    EXPECT_NE(DeviceRandomSource().seed(), DeviceRandomSource().seed());

    SeededRandomSource fixed(9);
    engine.setRandomSource(fixed);  // --seed 9
    EXPECT_EQ(log.countContaining("random source: seeded, seed 9"), 1u) << log.all();
}
