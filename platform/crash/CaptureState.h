// Everything the crash handler and its dump helper touch, allocated at install and never freed.
#pragma once

#include "BuildIds.h"
#include "MinidumpWriter.h"
#include "ProcessMaps.h"
#include "core/CrashCapture.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <signal.h>
#include <ucontext.h>

namespace crash {

constexpr int CAPTURED_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int SIGNAL_COUNT = sizeof(CAPTURED_SIGNALS) / sizeof(CAPTURED_SIGNALS[0]);
constexpr size_t PATH_CAPACITY = 4096;
constexpr size_t MAPS_CAPACITY = 1 << 20;
constexpr size_t MAX_MODULES = 1024;
constexpr size_t MAX_THREADS = 512;
// Stack bytes kept per thread, from the stack pointer up: more for the crashing thread, whose
// frames matter most.
constexpr uint64_t CRASH_STACK_BYTES = 256 * 1024;
constexpr uint64_t THREAD_STACK_BYTES = 64 * 1024;
// How far below a readable mapping an overflowing stack pointer may be and still be taken for
// that stack's (the kernel's guard gap below a stack is 256 pages).
constexpr uint64_t STACK_GAP_LIMIT = 1024 * 1024 + 64 * 1024;
// Threads that crash while another one writes its dump wait for it, at most this long.
constexpr unsigned WAIT_FOR_WRITER_MS = 30000;
// The dump helper gets this long to stop the threads and write the dump.
constexpr unsigned HELPER_TIMEOUT_MS = 15000;
// Crashes of other threads that are waiting for the writer, told to the dump helper.
constexpr size_t PENDING_SLOTS = 8;

struct CaptureState {
    bool installed = false;
    // Two slots so that setDirectory never writes the one a crashing thread may be reading:
    // it fills the other and then publishes its index (-1 = no folder yet: no dump).
    char directories[2][PATH_CAPACITY] = {};
    std::atomic<int> directorySlot{-1};
    // The file the run's input is being recorded to, published the same way (-1 = none).
    char replayFiles[2][PATH_CAPACITY] = {};
    std::atomic<int> replaySlot{-1};
    char namePrefix[40] = {};
    char path[PATH_CAPACITY + 64] = {};
    unsigned dumpCounter = 0;
    CrashCapture::DumpCallback callback = nullptr;
    void* context = nullptr;
    struct sigaction previous[SIGNAL_COUNT] = {};
    stack_t previousAltStack = {};
    char* altStack = nullptr;
    uint8_t cpuCount = 1;  // sysconf is not async-signal-safe, so it is read at install
    bool useHelper = true; // every thread through the helper; off = the crashing thread alone

    // Preallocated room the dump is assembled in.
    char* maps = nullptr;
    size_t mapsLength = 0;
    Module* modules = nullptr;
    size_t moduleCount = 0;
    ThreadRecord* threads = nullptr; // [0] is the crashing thread
    size_t threadCount = 0;
    BuildIds buildIds;
    DumpWriter* writer = nullptr;
    char note[PATH_CAPACITY + 64] = {};

    // The crash being written.
    std::atomic<uint32_t> owner{0};   // the thread writing a dump (0 = none)
    std::atomic<int> crashWritten{0}; // a crash's dump is done: waiting threads may go on
    int signal = 0;
    int code = 0;
    uint64_t address = 0;
    uint32_t pid = 0;
    // Threads that crashed while the owner writes: their signal contexts, so the helper shows
    // where they crashed rather than where they wait. Written before the tid is published.
    const ucontext_t* pendingContexts[PENDING_SLOTS] = {};
    std::atomic<uint32_t> pendingTids[PENDING_SLOTS] = {};
};

extern CaptureState g_capture;

// Writes the dump into `fd` through a helper process that stops and reads every other thread.
// False when the helper could not be started or gave up; `fd` then holds nothing useful.
bool writeDumpWithHelper(CaptureState& state, int fd);

// Writes a dump of the crashing thread alone, from inside the crashed process.
bool writeDumpInProcess(CaptureState& state, int fd);

} // namespace crash
