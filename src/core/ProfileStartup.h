// ProfileStartup: the profile's load at launch, and what happens when its stored files cannot be read.
#pragma once

#include <functional>
#include <string>

// At launch the profile loads before the first scene runs. When the store's files cannot be read
// (too many open files, permission denied, an I/O error) the game does not start on the
// defaults at once: that would throw the run's progress away (two won stages, a crystal pack)
// the moment the files read again. It reads them again a few times with a short back-off (0.1,
// 0.2 and 0.4 s of the director's time, so tests step through it), with a blank screen. If they
// still cannot be read, the host's analytics hear of it and the title asks the player: retry,
// or play without saving. Playing without saving loads the defaults and keeps the run off the
// stored files; what the host gives in it is kept as a credit for them (KeyValueStore).
// A first scene other than the title (the desktop's quick battle or menu) plays without saving.
class ProfileStartup {
public:
    enum class State {
        NotStarted,
        Retrying,   // the start-up reads, on a blank screen
        Asking,     // they failed: the title asks the player
        Loaded,     // the profile loaded from the stored files (or a first start)
        Unsaved,    // the profile loaded on the defaults; this run is not saved
    };

    static constexpr int RETRIES = 3;
    static constexpr float FIRST_RETRY_DELAY = 0.1f; // each wait twice the one before
    static constexpr const char* ANALYTICS_EVENT = "ProfileUnreadable";

    // Launch, once the frame interval is set: loads the profile (calling `loaded` right after,
    // before any scene's first frame) and runs the first scene, or begins the retries.
    static void start(std::function<void()> loaded);
    static State state();
    // Why the files cannot be read, in a few words.
    static std::string reason();

    // The title's two answers while the state is Asking. retry(): true when the files read now
    // and the profile is loaded from them; otherwise the question stays.
    static bool retry();
    static void playWithoutSaving();

    static void resetStatics();
};
