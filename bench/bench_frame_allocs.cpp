// Heap allocations in a battle frame (its step and its drawing), counted by a malloc hook: the median,
// the 90th percentile and the most of one frame, at stage 1 and at stage 100.
#include "bench/BattleRig.h"
#include "battle/BattleComplete.h"
#include "battle/ScriptedPlayer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <string>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

// The hook: every allocation of the process goes through these, and the ones made while a
// frame is measured are counted. glibc lets a program put its own malloc in front of its own.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};

// ALLOC_SITES=N: the N call chains that allocate most in the measured frames, on stderr at the
// end (three callers deep, past malloc and operator new), kept in a table that allocates nothing.
struct Site {
    void* chain[3];
    uint64_t count;
};
constexpr size_t SITES = 1 << 14;
Site g_sites[SITES];
bool g_recordSites = false;
thread_local bool t_inHook = false;

void recordSite() {
    void* frames[6];
    const int depth = backtrace(frames, 6);
    if (depth < 6) return;
    size_t hash = 0;
    for (int i = 3; i < 6; ++i) hash = hash * 31 + reinterpret_cast<uintptr_t>(frames[i]);
    for (size_t probe = 0; probe < SITES; ++probe) {
        Site& site = g_sites[(hash + probe) % SITES];
        if (site.count == 0) {
            for (int i = 0; i < 3; ++i) site.chain[i] = frames[3 + i];
        } else if (!std::equal(site.chain, site.chain + 3, frames + 3)) {
            continue;
        }
        ++site.count;
        return;
    }
}

void counted() {
    if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_recordSites) return;
    t_inHook = true;
    recordSite();
    t_inHook = false;
}

void printSites(size_t most) {
    std::vector<const Site*> used;
    for (const Site& site : g_sites)
        if (site.count) used.push_back(&site);
    std::sort(used.begin(), used.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
    for (size_t i = 0; i < used.size() && i < most; ++i) {
        char** names = backtrace_symbols(const_cast<void* const*>(used[i]->chain), 3);
        std::fprintf(stderr, "%8llu", static_cast<unsigned long long>(used[i]->count));
        for (int k = 0; k < 3 && names; ++k) {
            std::string name = names[k];
            const size_t open = name.find('('), plus = name.find('+', open);
            if (open != std::string::npos && plus != std::string::npos) {
                int status = 0;
                char* plain = abi::__cxa_demangle(name.substr(open + 1, plus - open - 1).c_str(), nullptr, nullptr, &status);
                if (status == 0 && plain) name = plain;
                std::free(plain);
            }
            std::fprintf(stderr, "%s %s", k ? "  <" : "", name.substr(0, 110).c_str());
        }
        std::fprintf(stderr, "\n");
        std::free(names);
    }
}

} // namespace

extern "C" {
void* malloc(size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    counted();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    counted();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    counted();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* pointer) {
    __libc_free(pointer);
}
}

namespace {

using bench::BattleRig;
using bench::FRAME;

// One measured frame, apart so that a profiler can be told to look only inside it
// (valgrind --tool=callgrind --toggle-collect='*measuredFrame*' shows where the allocations come from).
[[gnu::noinline]] uint64_t measuredFrame(BattleRig& rig) {
    g_allocations = 0;
    g_counting = true;
    rig.platform().stepFrame(FRAME);
    g_counting = false;
    return g_allocations;
}

// Every frame from the battle's start to its result panel (or `maxSeconds`), played by the
// scripted player; with `standing` the hero cannot die, so a late stage runs its whole arrival
// period. The counts of the frames, one per frame.
std::vector<uint64_t> countBattle(int stage, bool standing, float maxSeconds) {
    BattleRig rig(stage);
    ScriptedPlayer::Options options;
    options.skill = 1.f;
    ScriptedPlayer::attachToBattle(options);
    BattleField* field = rig.field();
    std::vector<uint64_t> counts;
    counts.reserve(static_cast<size_t>(maxSeconds * 60.f));
    for (int frame = 0; frame < static_cast<int>(maxSeconds * 60.f); ++frame) {
        if (field->m_ptrBattleComplete && field->m_ptrBattleComplete->isVisible()) break;
        if (standing) rig.keepHeroStanding();
        counts.push_back(measuredFrame(rig));
    }
    return counts;
}

void report(benchmark::State& state, std::vector<uint64_t> counts) {
    if (counts.empty()) return;
    std::sort(counts.begin(), counts.end());
    const auto at = [&](double share) { return static_cast<double>(counts[static_cast<size_t>(share * (counts.size() - 1))]); };
    state.counters["frames"] = static_cast<double>(counts.size());
    double total = 0;
    for (uint64_t c : counts) total += static_cast<double>(c);
    state.counters["mean"] = total / static_cast<double>(counts.size());
    state.counters["median"] = at(0.5);
    state.counters["p90"] = at(0.9);
    state.counters["p99"] = at(0.99);
    state.counters["max"] = static_cast<double>(counts.back());
    state.counters["zero_pct"] =
        100.0 * static_cast<double>(std::count(counts.begin(), counts.end(), 0)) / static_cast<double>(counts.size());
}

void BM_AllocationsPerFrameStage1(benchmark::State& state) {
    std::vector<uint64_t> counts;
    for (auto _ : state) counts = countBattle(1, false, 600.f);
    report(state, counts);
}
BENCHMARK(BM_AllocationsPerFrameStage1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The arrival period (180 s) and a minute after it, the hero kept standing.
void BM_AllocationsPerFrameStage100(benchmark::State& state) {
    std::vector<uint64_t> counts;
    for (auto _ : state) counts = countBattle(100, true, 240.f);
    report(state, counts);
}
BENCHMARK(BM_AllocationsPerFrameStage100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    const char* sites = std::getenv("ALLOC_SITES");
    if (sites) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder before anything is counted
        g_recordSites = true;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sites) printSites(static_cast<size_t>(std::max(1, std::atoi(sites))));
    return 0;
}

