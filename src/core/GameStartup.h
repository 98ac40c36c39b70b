// GameStartup: the one way the game starts, shared by the desktop program, gravok-sim, the Android library
// and the tests.
#pragma once

#include <string>

class AppDelegate;

// A platform starts the game in two steps, whatever it is:
//  1. nativeInit(), once per process as soon as the game's native side is loaded and before
//     any engine exists: crash capture goes in (through the capture layer set with
//     Hooks::setCaptureLayer), one debug line reaches the log and the application handler is
//     created. A platform that already knows its writable folder passes it, so that a crash
//     from the very first instruction on leaves a dump; one that does not (Android learns it
//     only from its activity) hands it over later with handOverDumpDirectory().
//  2. The platform creates its engine and launches appDelegate(). Launching hands over the
//     engine's writable folder if nobody did it before, compresses and announces the dumps of
//     earlier runs, loads the profile, and from then on host results go straight to the main
//     thread; the ones that arrived before were kept and are applied on the first frame.
// Before its engine goes, the platform calls engineStopping(): host results that arrive from
// then on are kept for the next engine instead of being posted to a dying director. A process
// that ends calls shutDown() instead, while its engine still runs: the scenes go while the
// statics they read are still there, then every game static (the profile and its catalogue
// objects are nodes, which must not outlive the engine).
class GameStartup {
public:
    static constexpr const char* NATIVE_INIT_LINE = "gravok: native side initialised";

    // Idempotent: a second call (a library loaded twice) changes nothing and returns the same
    // handler.
    static AppDelegate& nativeInit(const std::string& dumpDirectory = {});
    static bool isInitialised();
    // The handler nativeInit created; null before.
    static AppDelegate* appDelegate();
    // Crash dumps go to `directory` (ending with a separator) from now on.
    static void handOverDumpDirectory(const std::string& directory);
    static void engineStopping();
    static void shutDown();

    // The handler dropped and the start-up forgotten, for the next test's start.
    static void resetStatics();
};
