// One random draw: the device-seeded source against a seeded one, with the platform's random
// device asked on every draw beside them, as the devices drew before.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/backend/RandomSource.h"

namespace {

// A monster's roll: the shape Util::random(low, high) gives every draw.
template <class Source>
void rollMany(benchmark::State& state, Source& source) {
    for (auto _ : state) benchmark::DoNotOptimize(source.uniformInt(0, 99));
    state.SetItemsProcessed(state.iterations());
}

void BM_DrawDeviceSeeded(benchmark::State& state) {
    engine::DeviceRandomSource source;
    engine::RandomSource& seam = source;  // as the game reaches it, through the seam
    rollMany(state, seam);
}
BENCHMARK(BM_DrawDeviceSeeded);

void BM_DrawSeeded(benchmark::State& state) {
    engine::SeededRandomSource source(1);
    engine::RandomSource& seam = source;
    rollMany(state, seam);
}
BENCHMARK(BM_DrawSeeded);

// The baseline: one system call per draw.
class EveryDrawFromTheDevice final : public engine::RandomSource {
public:
    uint32_t next32() override { return m_device(); }

private:
    std::random_device m_device;
};

void BM_DrawAskingTheDeviceEachTime(benchmark::State& state) {
    EveryDrawFromTheDevice source;
    engine::RandomSource& seam = source;
    rollMany(state, seam);
}
BENCHMARK(BM_DrawAskingTheDeviceEachTime)->Unit(benchmark::kMicrosecond);

} // namespace
