// In-process crash capture: signal handlers on an alternate stack that write a minidump.
#pragma once

#include <string>

#include "core/CrashCapture.h"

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
    // Writes a dump of the calling thread without crashing; returns its path ("" on failure).
    std::string writeDumpNow();

private:
    CrashHandler() = default;
};

} // namespace crash
