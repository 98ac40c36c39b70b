// The seam between the game's crash reports and the platform's crash capture layer.
#pragma once

#include <string>

// Implemented by the platform (platform/crash on Linux and Android) and set with
// Hooks::setCaptureLayer before native initialisation; without one, crashes are not captured.
class CrashCapture {
public:
    // Runs inside the signal handler after a dump was written (or failed): only
    // async-signal-safe work is allowed there. Returns whether the dump counts as written.
    using DumpCallback = bool (*)(const char* dumpPath, void* context, bool succeeded);

    virtual ~CrashCapture() = default;
    // Starts capturing: dumps go into `directory` (ends with a separator), or nowhere until
    // setDirectory when it is empty (the platform does not know its writable folder yet).
    // Called once, at native initialisation. The handlers that were installed before are kept
    // and handed every signal after the dump, so a host's own signal handling (a JVM's) keeps
    // working.
    virtual bool install(const std::string& directory, DumpCallback callback, void* context) = 0;
    // Dumps go into `directory` from now on; false when it cannot be used (too long).
    virtual bool setDirectory(const std::string& directory) = 0;
};
