// In-process crash capture: signal handlers on an alternate stack that write a minidump.
#pragma once

#include "core/CrashCapture.h"

#include <string>

namespace crash {

// The capture layer for Linux and Android. Everything the handler needs is allocated by
// install(); the handler itself makes only async-signal-safe system calls.
class CrashHandler final : public CrashCapture {
public:
    static CrashHandler& instance();

    // An empty directory installs the handlers now and writes dumps once setDirectory gives one.
    // A second install only changes the directory.
    bool install(const std::string& directory, DumpCallback callback, void* context) override;
    bool setDirectory(const std::string& directory) override;
    // The file the run's input is being recorded to ("" = none): a dump's note names it after
    // the seed ("random seed N, replay FILE"), so the crash can be played again. False when the
    // path is too long to keep.
    bool setReplayFile(const std::string& path);
    // Where dumps go now ("" = nowhere yet).
    std::string directory() const;
    // Restores the previous signal handlers (tests; the game never uninstalls).
    void uninstall();
    bool isInstalled() const;
    // Writes a dump of the whole process without crashing; returns its path ("" on failure,
    // or while a crash is being written).
    std::string writeDumpNow();
    // Off: dumps hold the crashing thread alone, written in-process, without the helper that
    // stops the other threads (where ptrace is forbidden, or to compare). On by default.
    void setDumpAllThreads(bool all);

    // Gives the calling thread an alternate signal stack, so that it can overflow its stack and
    // still be reported; keeps one it has already if it is big enough. Call first thing on every
    // thread you start (the engine's workers do, through their start hook); programs that link
    // crash_thread_hook get it on every thread without asking. Not async-signal-safe.
    static bool prepareThread();

private:
    CrashHandler() = default;
};

} // namespace crash
