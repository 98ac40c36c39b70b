// The engine instance: the chosen backends plus every engine service (director, caches, store,
// audio, ...). Services are created on first use and destroyed in reverse order of creation,
// so a module adds its service without this file knowing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class RenderDevice;
class ImageDecoder;
class FontRasterizer;
class AudioDevice;
class Clock;
class RandomSource;
class StoreFiles;
class TaskRunner;

struct EngineConfig {
    std::vector<std::string> assetRoots;  // searched in order by Files
    std::string writableDir;              // the key-value store, crash dumps, caches
    StoreFiles* storeFiles = nullptr;     // the key-value store's file calls; null: the real ones
    // The writable directory goes when the process ends (a simulation's scratch folder): the
    // key-value store's commits skip their disk syncs, which would guard nothing.
    bool throwAwayStore = false;
};

// Backend objects are owned by the caller (the app or the test harness) and must outlive the
// Engine. A null pointer selects the engine's null implementation of that interface. Time and
// randomness are chosen, never defaulted to the machine's: without a clock the engine's time
// stands at 0, without a random source it draws from the fixed seed 0, and it says so in one
// warning each.
struct Backends {
    RenderDevice* render = nullptr;
    ImageDecoder* images = nullptr;
    FontRasterizer* fonts = nullptr;
    AudioDevice* audio = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    // Background loading work; null: the step runner (work done at a fixed point of the next step).
    TaskRunner* tasks = nullptr;
};

class Engine {
public:
    Engine(EngineConfig config, Backends backends);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; only one exists at a time.
    static Engine& get();
    static Engine* current();

    const EngineConfig& config() const { return m_config; }
    RenderDevice& renderDevice() const { return *m_backends.render; }
    ImageDecoder& imageDecoder() const { return *m_backends.images; }
    FontRasterizer& fontRasterizer() const { return *m_backends.fonts; }
    AudioDevice& audioDevice() const { return *m_backends.audio; }
    Clock& clock() const { return *m_backends.clock; }
    RandomSource& random() const { return *m_backends.random; }
    TaskRunner& taskRunner() const { return *m_backends.tasks; }
    // Replaces the random source (tests, --seed); the caller keeps ownership. Logs its seed.
    void setRandomSource(RandomSource& random);
    // The seed of the random source the last engine took (0 before any): what a crash dump
    // records so the run can be had again. A lock-free read, safe inside a signal handler.
    static uint64_t currentSeed();

    // The service of type T, constructed as T(Engine&) on first use.
    template <class T>
    T& service() {
        for (auto& slot : m_services)
            if (slot.type == typeKey<T>()) return *static_cast<T*>(slot.object);
        auto* object = new T(*this);
        m_services.push_back({typeKey<T>(), object, [](void* p) { delete static_cast<T*>(p); }});
        return *object;
    }
    template <class T>
    bool hasService() const {
        for (auto& slot : m_services)
            if (slot.type == typeKey<T>()) return true;
        return false;
    }

private:
    // One address per service type. Comparing type_info objects compares their names, with a
    // strcmp for every other service on the way, and getInstance() runs many times a frame.
    template <class T>
    static const void* typeKey() {
        static const char key = 0;
        return &key;
    }
    struct Slot {
        const void* type;
        void* object;
        void (*destroy)(void*);
    };
    struct NullBackends;

    EngineConfig m_config;
    Backends m_backends;
    std::unique_ptr<NullBackends> m_nulls;
    std::vector<Slot> m_services;
};

} // namespace engine
