// AppOptions: the command line of gravok and gravok-sim, and where their files live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gravok::app {

struct AppOptions {
    bool help = false;
    bool gallery = false;
    std::string galleryPage = "nodes";  // --gallery=widgets opens the second page
    bool timing = false;            // print how long the first frame took
    std::string screenshot;         // PNG written after `frames` frames
    uint64_t frames = 0;            // 0: run until the window closes (gravok) / the default (sim)
    bool framesGiven = false;
    std::string recordInput;        // gravok --record FILE: the run's input, for a headless replay
    std::string replayInput;        // gravok-sim --replay FILE: plays that input again
    std::string store = "success";  // the sandbox store's answer: success, decline or off
    std::string assets;             // --assets DIR, else found next to the build tree
    std::string writable;           // --writable DIR, else the user's data folder (sim: a fresh temp folder)
    std::string battleLog;          // sim: --battle-log FILE, the battle's event log
    std::string audioOut;           // sim: --audio FILE, the mix written as a WAV file, measured per screen
    std::string frameReport;        // gravok: --frame-report FILE, every frame's time and what it did
    bool wholeGame = false;         // gravok: --whole-game, the window plays the whole game by itself
    bool battle = false;            // --battle: the first scene is a battle at the profile's stage
    double autoplay = -1.0;         // --autoplay[=SKILL]: the scripted player fights (0..1), -1 off
    bool autoplayRevive = false;    // --autoplay-revive: it also pays for a revive
    int menuTab = -1;               // --menu[=TAB]: the first scene is the main menu on that tab (0-5)
    bool english = false;           // --lang en: English texts, pictures and fonts (default zh, Chinese)
    uint64_t seed = 1;
    bool seedGiven = false;
    int width = 1136;
    int height = 640;
};

class AppOptionsParser {
public:
    enum class Program { Desktop, Simulator };

    static constexpr uint64_t DEFAULT_SCREENSHOT_FRAMES = 30;
    static constexpr uint64_t DEFAULT_SIM_FRAMES = 600;
    static constexpr double DEFAULT_AUTOPLAY_SKILL = 0.8;

    // Parses argv[1..]; false with one line in `error` on an unknown option or a bad value.
    // Every option with a value takes it as `--opt value` or `--opt=value`; the two with an
    // optional value (--gallery, --autoplay) take the next argument only when it is one.
    static bool parse(Program program, const std::vector<std::string>& arguments, AppOptions& out, std::string& error);
    // Every option, what the keys do, where the files go.
    static std::string usage(Program program);

    // The asset pack: `explicitDir` when given, else `assets` beside the executable's folder (the
    // build tree puts the apps in <build>/apps and the pack in <build>/assets), else the pack of
    // the build tree the binary was compiled in. Empty when none holds a pack.
    static std::string findAssetDir(const std::string& explicitDir, const std::string& compiledDir);
    // Whether `dir` (what findAssetDir gave for `explicitDir`) is a pack; otherwise one line in
    // `error` saying what is wrong and what to do.
    static bool checkAssetDir(const std::string& dir, const std::string& explicitDir, std::string& error);
    // The desktop game's writable folder: $XDG_DATA_HOME/gravok or ~/.local/share/gravok.
    static std::string userDataDir();
    // Creates `dir` when missing and checks that a file can be written there (the store and
    // crash dumps go there); false with one line in `error` otherwise. `dir` gets its slash.
    static bool prepareWritableDir(std::string& dir, std::string& error);
    // A fresh folder under the system's temporary directory, named after `program`, ending with
    // its slash ("" when none could be made): a run that must not touch a player's profile
    // (a simulation, a demo) plays there, and removes it when done.
    static std::string makeScratchDir(const std::string& program);
};

} // namespace gravok::app
