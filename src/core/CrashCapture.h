// The seam between the game's crash reports and the platform's crash capture layer.
#pragma once

#include <string>

// Implemented by the platform (platform/crash on Linux and Android) and installed by the app
// before CrashDump::InitCrashDump runs; without one, crashes are simply not captured.
class CrashCapture {
public:
    // Runs inside the signal handler after a dump was written (or failed): only
    // async-signal-safe work is allowed there. Returns whether the dump counts as written.
    using DumpCallback = bool (*)(const char* dumpPath, void* context, bool succeeded);

    virtual ~CrashCapture() = default;
    // Starts capturing: dumps go into `directory` (ends with a separator). Called once, on the
    // main thread, before the game starts.
    virtual bool install(const std::string& directory, DumpCallback callback, void* context) = 0;
};
