/*
 * Turns raw 32-bit draws into bounded integers and floats, and obtains a 64-bit seed from the
 * platform's random device.
 */
#include "engine/backend/RandomSource.h"

#include <random>
#include <utility>

namespace engine {

int RandomSource::uniformInt(int low, int high) {
    if (low > high) std::swap(low, high);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;  // 1 .. 2^32
    // The full int range has 2^32 values, which would become 0 in the 32-bit range below and
    // divide by zero.
    if (span > 0xffffffffull) return static_cast<int>(static_cast<int64_t>(low) + next32());
    // Rejection sampling keeps every value equally likely.
    const uint32_t range = static_cast<uint32_t>(span);
    // The largest multiple of range up to 2^32: for range 6 it is 4294967292, so the top four
    // draws are retried. When range is a power of two the multiple is 2^32, which the cast turns
    // into 0, meaning nothing is rejected.
    const uint32_t limit = static_cast<uint32_t>(0x100000000ull - (0x100000000ull % range));
    uint32_t r;
    do {
        r = next32();
    } while (limit != 0 && r >= limit);
    return static_cast<int>(static_cast<int64_t>(low) + r % range);
}

// A float holds 24 bits exactly, so the largest result is 1 - 2^-24 and cannot round up to 1.
float RandomSource::uniformFloat() { return static_cast<float>(next32() >> 8) * (1.0f / 16777216.0f); }

uint64_t DeviceRandomSource::deviceSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) | device();
}

} // namespace engine
