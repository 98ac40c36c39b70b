// Randomness seam: the only place the engine and the game draw random numbers from.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next32() = 0;
    // Uniform integer in [low, high], both inclusive; low > high are swapped. Unbiased.
    int uniformInt(int low, int high);
    // Uniform float in [0, 1).
    float uniformFloat();
};

// The platform's random device (std::random_device), the default.
class DeviceRandomSource final : public RandomSource {
public:
    DeviceRandomSource();
    ~DeviceRandomSource() override;
    uint32_t next32() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Reproducible source for tests and `gravok-sim --seed`.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(uint64_t seed) : m_state(seed) {}
    uint32_t next32() override;

private:
    uint64_t m_state;
};

} // namespace engine
