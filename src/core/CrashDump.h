// Crash reports: installs capture, compresses the dumps of earlier runs and announces them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CrashDump {
public:
    static const std::string CRASH_DUMP_EXT;          // ".dmp"
    static const std::string CRASH_DUMP_ZIP_EXT;      // ".gz": a single gzip stream
    // What earlier versions named their gzip streams; still found and announced, never renamed.
    static const std::string CRASH_DUMP_OLD_ZIP_EXT;  // ".zip"
    // An old dump larger than this is left where it is, unread (ours are a few megabytes).
    static constexpr size_t MAX_DUMP_BYTES = 64u << 20;

    // Full paths of the dumps found at start, uncompressed and compressed (".gz" and ".zip"):
    // what JniUtil::sendDumpFiles() announces, so what the host looks for in the folder.
    static std::vector<std::string> s_CrashDumpFileNames;
    static std::vector<std::string> s_ZipedCrashDumpFileNames;

    // Native initialisation, before any engine exists: puts the capture layer's handlers in
    // (Hooks::setCaptureLayer), with the dump folder when the platform knows it already.
    // Once per process; later calls change nothing.
    static void installCapture(const std::string& directory);
    // The dump folder became known (or changed): dumps go there from now on.
    static void setDumpDirectory(const std::string& directory);
    // At launch, once the engine runs: capture into the writable folder (installed now if
    // native initialisation did not), then the dumps of earlier runs are compressed and the
    // host is told about the compressed ones. The folder is looked at once per process.
    static void InitCrashDump();
    static void CheckCrashDump(const std::string& directory);
    static void ZipCrashDump();
    // Handed to the capture layer; runs inside the signal handler, so it only reports.
    static bool dumpCallback(const char* dumpPath, void* context, bool succeeded);

    // As in a new process (GameStatics): the lists emptied, the folder to be looked at again and
    // the capture layer to be installed again (a capture layer that is asked twice keeps its
    // handlers and only takes the folder).
    static void resetStatics();
};
