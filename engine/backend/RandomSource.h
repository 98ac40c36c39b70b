// Randomness seam: the only place the engine and the game draw random numbers from.
#pragma once

#include <cstdint>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next32() = 0;
    // For the log line that names the source.
    virtual const char* name() const { return "scripted"; }
    // The seed that decides every draw: `--seed` with it gives the same run again. Sources that
    // play a script instead (tests) have none and say 0.
    virtual uint64_t seed() const { return 0; }
    // Uniform integer in [low, high], both inclusive; low > high are swapped. Unbiased.
    int uniformInt(int low, int high);
    // Uniform float in [0, 1).
    float uniformFloat();
};

// Reproducible source for tests and `--seed`: splitmix64, a few nanoseconds a draw.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed) : m_seed(seed), m_state(seed) {}
    const char* name() const override { return "seeded"; }
    uint32_t next32() override {
        // splitmix64: small, fast and good enough for game rolls; the seed fully decides the stream.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }
    uint64_t seed() const override { return m_seed; }

private:
    uint64_t m_seed;
    uint64_t m_state;
};

// The devices' source: the platform's random device picks the seed once, and the seeded
// generator draws from it, so a draw costs what a seeded one does (asking the device on every
// draw is a system call, ~23 µs). The seed is logged by the engine and goes into crash dumps,
// so a run seen once can be had again with `--seed`.
class DeviceRandomSource final : public RandomSource {
public:
    DeviceRandomSource() : m_generator(deviceSeed()) {}
    const char* name() const override { return "device-seeded"; }
    uint32_t next32() override { return m_generator.next32(); }
    uint64_t seed() const override { return m_generator.seed(); }
    // 64 bits from the platform's random device.
    static uint64_t deviceSeed();

private:
    SeededRandomSource m_generator;
};

} // namespace engine
