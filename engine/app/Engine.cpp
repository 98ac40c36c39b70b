#include "engine/app/Engine.h"

#include <atomic>
#include <cassert>
#include <string>

#include "engine/backend/Clock.h"
#include "engine/backend/NullBackends.h"
#include "engine/backend/RandomSource.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
std::atomic<uint64_t> g_seed{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "a crash handler reads the seed");
}

struct Engine::NullBackends {
    NullRenderDevice render;
    NullImageDecoder images;
    NullFontRasterizer fonts;
    NullAudioDevice audio;
    ManualClock clock;                // stands at 0
    SeededRandomSource random{0};
    StepTaskRunner tasks;
};

namespace {

void logRandomSource(const RandomSource& random) {
    g_seed.store(random.seed(), std::memory_order_relaxed);
    // The line that lets a run be had again with `--seed N`. Debug level: a player sees nothing
    // when all is well (crash dumps carry the seed too).
    logDebug(std::string("random source: ") + random.name() + ", seed " + std::to_string(random.seed()));
}

} // namespace

Engine::Engine(EngineConfig config, Backends backends)
    : m_config(std::move(config)), m_backends(backends), m_nulls(std::make_unique<NullBackends>()) {
    assert(g_current == nullptr && "only one engine at a time");
    if (!m_backends.render) m_backends.render = &m_nulls->render;
    if (!m_backends.images) m_backends.images = &m_nulls->images;
    if (!m_backends.fonts) m_backends.fonts = &m_nulls->fonts;
    if (!m_backends.audio) m_backends.audio = &m_nulls->audio;
    if (!m_backends.clock) {
        logWarning("engine: no clock was given; time stands at 0");
        m_backends.clock = &m_nulls->clock;
    }
    if (!m_backends.random) {
        logWarning("engine: no random source was given; drawing from the fixed seed 0");
        m_backends.random = &m_nulls->random;
    }
    if (!m_backends.tasks) m_backends.tasks = &m_nulls->tasks;
    g_current = this;
    logRandomSource(*m_backends.random);
}

void Engine::setRandomSource(RandomSource& random) {
    m_backends.random = &random;
    logRandomSource(random);
}

Engine::~Engine() {
    // Work still in the background may read files through a service, and its results hold
    // the engine's objects: all of it goes first.
    m_backends.tasks->clear();
    // Later services may use earlier ones while they shut down, so go in reverse.
    while (!m_services.empty()) {
        Slot slot = m_services.back();
        m_services.pop_back();
        slot.destroy(slot.object);
    }
    g_current = nullptr;
}

Engine& Engine::get() {
    assert(g_current && "no engine is running");
    return *g_current;
}

Engine* Engine::current() { return g_current; }

uint64_t Engine::currentSeed() { return g_seed.load(std::memory_order_relaxed); }

} // namespace engine
