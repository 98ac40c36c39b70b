// Crash reports: installs capture, compresses the dumps of earlier runs and announces them.
#pragma once

#include <string>
#include <vector>

class CrashCapture;

class CrashDump {
public:
    static const std::string CRASH_DUMP_EXT;      // ".dmp"
    static const std::string CRASH_DUMP_ZIP_EXT;  // ".zip" (a single gzip stream, not a ZIP archive)

    // Full paths of the dumps found at start, uncompressed and compressed.
    static std::vector<std::string> s_CrashDumpFileNames;
    static std::vector<std::string> s_ZipedCrashDumpFileNames;

    // The capture layer the app chose; must be set before InitCrashDump to capture anything.
    static void setCaptureLayer(CrashCapture* capture);

    // Once per process, before the app delegate runs: install capture into the writable
    // directory, compress the earlier dumps and tell the host about the compressed ones.
    static void InitCrashDump();
    static void CheckCrashDump(const std::string& directory);
    static void ZipCrashDump();
    // Handed to the capture layer; runs inside the signal handler, so it only reports.
    static bool dumpCallback(const char* dumpPath, void* context, bool succeeded);

private:
    static CrashCapture* s_ptrCapture;
};
