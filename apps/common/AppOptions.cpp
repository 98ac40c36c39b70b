/*
 * Turns the command line of two programs into an AppOptions and settles which folders the run
 * reads and writes. parse() walks the arguments once, using the helpers of OptionText.h to split
 * and take values, and applies the checks and defaults that depend on several options after the
 * loop. For the assets, findAssetDir() picks a folder and checkAssetDir() then judges it, since a
 * folder named by the user comes back untested. For the writable side, userDataDir() or
 * makeScratchDir() supplies a path, and prepareWritableDir() creates and probes one. Nothing here
 * prints: problems come back as a false or empty result, mostly with one line in `error`.
 */
#include "AppOptions.h"

#include "OptionText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace gravok::app {

namespace {

// A pack is a folder holding the text tables the game always loads.
bool holdsPack(const std::filesystem::path& dir) {
    // The error_code overloads turn a failed lookup, such as a folder that may not be read, into a
    // plain false instead of an exception. The empty path is ruled out first because "" /
    // "strings_cn.xml" would look in the current directory.
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
           std::filesystem::exists(dir / "strings_cn.xml", ec);
}

// Accepts the text only when all of it is a number from 0 to 1, and writes `out` only then, so it
// can also serve as a test on an argument that may turn out to be something else.
bool parseSkill(const std::string& text, double& out) {
    char* end = nullptr;
    const double skill = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5x" leaves `end` on the x and is
    // refused. Empty text needs its own test, as it gives 0 with `end` already on the terminator.
    // The range is written as a negated "inside" test because NaN fails both comparisons and is
    // refused too.
    if (text.empty() || *end != '\0' || !(skill >= 0.0 && skill <= 1.0)) return false;
    out = skill;
    return true;
}

// The accepted page names. The text of the --gallery error lists them again, so the two have to
// change together.
bool isGalleryPage(const std::string& text) {
    return text == "nodes" || text == "widgets";
}

} // namespace

// Handles the arguments from left to right, so a repeated option with a value keeps the last one
// given. It stops at the first mistake, and `out` then holds whatever was read up to that point: a
// caller should use it only when the result is true.
bool AppOptionsParser::parse(Program program, const std::vector<std::string>& arguments, AppOptions& out,
                             std::string& error) {
    // Starting from fresh defaults means nothing from an earlier parse into the same object
    // survives.
    out = AppOptions{};
    bool framesGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because splitInlineValue() cuts it down to the bare name: "--seed=5" becomes arg
        // "--seed" and value "5", while arguments[i] keeps the full spelling.
        std::string arg = arguments[i];
        std::string value;
        // True even for "--record=", where the value is present but empty. That is why the options
        // that name a file or folder test for an empty value themselves.
        bool hasInlineValue = splitInlineValue(arg, value);
        // Captures `i` by reference: when the value is the next argument, the index moves onto it
        // and the loop's own ++i then passes it. The next argument is taken whatever it looks
        // like, so "--assets --battle" makes "--battle" the folder.
        auto takeValue = [&] { return takeOptionValue(arguments, i, hasInlineValue, arg, value, error); };
        // An optional value: the next argument, only when it is one (so "--gallery --frames 5"
        // still reads --frames as an option).
        auto takeOptional = [&](auto isValue) -> bool {
            // The test runs before `i` moves, so an argument that does not fit stays in place and
            // is read as an option of its own on the next turn.
            if (i + 1 >= arguments.size() || !isValue(arguments[i + 1])) return false;
            value = arguments[++i];
            return true;
        };
        // Takes a value and reads it as a whole number, both bounds included. `target` is left
        // alone when the text is refused, and the message quotes the limits passed in, so it stays
        // right when a caller changes them.
        auto takeCount = [&](uint64_t low, uint64_t high, uint64_t& target) -> bool {
            if (!takeValue()) return false;
            // The parameters are all uint64_t, so parseWholeNumber() deduces a single type from
            // the bounds and the target. Reading into an unsigned type also refuses a minus sign,
            // rather than wrapping "-1" to a huge number.
            if (!parseWholeNumber(value, low, high, target)) {
                error = arg + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not \"" + value + "\"";
                return false;
            }
            return true;
        };
        // Branches tied to one program test this flag in their condition, so an option that
        // belongs to the other program drops through to the last branch and is reported as
        // unknown.
        const bool desktop = program == Program::Desktop;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--frames") {
            // The lower bound is 1 because 0 in out.frames already means that no count was set.
            if (!takeCount(1, 100'000'000, out.frames)) return false;
            // The local flag decides about the defaults below the loop, and the copy in `out`
            // tells the caller that the count was the user's own choice.
            framesGiven = true;
            out.framesGiven = true;
        } else if (arg == "--assets") {
            if (!takeValue()) return false;
            out.assets = value;
        } else if (arg == "--writable") {
            if (!takeValue()) return false;
            // An empty folder name would quietly mean the default one: the player's own profile.
            if (value.empty()) {
                error = "--writable needs a folder";
                return false;
            }
            out.writable = value;
        } else if (arg == "--seed") {
            // The whole uint64_t range is a valid seed, 0 included, so no value is free to mean
            // "not given". seedGiven carries that instead.
            if (!takeCount(0, UINT64_MAX, out.seed)) return false;
            out.seedGiven = true;
        } else if (arg == (desktop ? "--record" : "--replay")) {
            // Each program knows one name of this pair: the desktop writes the recording and the
            // simulator plays it. `arg` is the name that matched, so the messages can use it for
            // both.
            if (!takeValue()) return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            (desktop ? out.recordInput : out.replayInput) = value;
        } else if (desktop && arg == "--gallery") {
            out.gallery = true;
            // Marking a taken argument as inline sends both spellings through the check below.
            // With "--gallery=foo" that check reports the bad page, while "--gallery foo" leaves
            // foo for the next turn, where it is an unknown option.
            if (!hasInlineValue && takeOptional(isGalleryPage)) hasInlineValue = true;
            if (hasInlineValue) {
                if (!isGalleryPage(value)) {
                    error = "--gallery wants nodes or widgets, not \"" + value + "\"";
                    return false;
                }
                out.galleryPage = value;
            }
        } else if (desktop && arg == "--timing") {
            out.timing = true;
        } else if (desktop && arg == "--screenshot") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = value;
        } else if (arg == (desktop ? "--frame-report" : "--audio")) {
            // A pair like --record and --replay: the desktop's report and the simulator's sound
            // file share the handling and differ only in the field that is filled.
            if (!takeValue()) return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            (desktop ? out.frameReport : out.audioOut) = value;
        } else if (desktop && arg == "--whole-game") {
            out.wholeGame = true;
        } else if (arg == "--battle-log") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--battle-log needs a file name";
                return false;
            }
            out.battleLog = value;
        } else if (arg == "--battle") {
            out.battle = true;
        } else if (arg == "--autoplay") {
            // The scripted player needs a battle to fight, so --autoplay switches one on without
            // --battle being given.
            out.battle = true;
            // Set before looking for a skill, so a bare --autoplay gets the default. For
            // "--autoplay 0.5" the next argument parses, the index moves past it, and 0.5 replaces
            // the default below.
            out.autoplay = DEFAULT_AUTOPLAY_SKILL;
            double skill = 0.0;
            if (!hasInlineValue && takeOptional([&skill](const std::string& v) { return parseSkill(v, skill); }))
                hasInlineValue = true;
            if (hasInlineValue) {
                // Parses the text again even when it came from the next argument. The inline
                // spelling has not been tested yet, and this way one path serves both.
                if (!parseSkill(value, skill)) {
                    error = "--autoplay wants a skill from 0 to 1, not \"" + value + "\"";
                    return false;
                }
                out.autoplay = skill;
            }
        } else if (desktop && arg == "--menu") {
            // Static, so the lambda below can use the table without capturing it. The position in
            // the table is the tab number stored in menuTab, so the order matters, and the loop's
            // limit of 6 must match the number of names.
            static constexpr const char* TABS[] = {"hero", "skill", "gun", "shop", "jewel", "achievement"};
            out.menuTab = 0;
            if (!hasInlineValue && takeOptional([](const std::string& v) {
                    for (const char* tab : TABS)
                        if (v == tab) return true;
                    return false;
                }))
                hasInlineValue = true;
            if (hasInlineValue) {
                // -1 serves as "not found" during the search. "--menu=shop" matches at index 3 and
                // stores 3; a name that matches nothing leaves -1 and ends in the error.
                out.menuTab = -1;
                for (int tab = 0; tab < 6; ++tab)
                    if (value == TABS[tab]) out.menuTab = tab;
                if (out.menuTab < 0) {
                    error = "--menu wants hero, skill, gun, shop, jewel or achievement, not \"" + value + "\"";
                    return false;
                }
            }
        } else if (arg == "--autoplay-revive") {
            // Unlike --autoplay, this does not switch a battle on; it only sets its own flag.
            out.autoplayRevive = true;
        } else if (arg == "--lang") {
            if (!takeValue()) return false;
            // cn is taken for zh too: the menu's first command line named Chinese so.
            if (value != "zh" && value != "cn" && value != "en") {
                error = "--lang wants zh or en, not \"" + value + "\"";
                return false;
            }
            // zh and cn both end up as false, so a later --lang zh undoes an earlier --lang en.
            out.english = value == "en";
        } else if (arg == "--store") {
            if (!takeValue()) return false;
            if (value != "success" && value != "decline" && value != "off") {
                error = "--store wants success, decline or off, not \"" + value + "\"";
                return false;
            }
            out.store = value;
        } else if (desktop && (arg == "--width" || arg == "--height")) {
            // takeCount() fills a uint64_t while the fields are int. The upper bound of 8192 keeps
            // the cast below from losing anything.
            uint64_t size = 0;
            if (!takeCount(64, 8192, size)) return false;
            (arg == "--width" ? out.width : out.height) = static_cast<int>(size);
        } else {
            // Quotes arguments[i] rather than `arg`, so the user sees the option as typed, with
            // any "=value" still attached.
            error = "unknown option \"" + arguments[i] + "\" (try --help)";
            return false;
        }
    }
    // Tested after the loop, because only then are all the options known: the conflict is found
    // whichever side of --whole-game the other option stands on. An --autoplay conflicts as well,
    // since it sets `battle`.
    if (out.wholeGame && (out.battle || out.menuTab >= 0 || out.gallery || !out.screenshot.empty() || !out.recordInput.empty())) {
        // It plays from the title with its own touches, which a recording would not replay.
        error = "--whole-game plays from the title by itself: it takes no --battle, --menu, --gallery, --screenshot or --record";
        return false;
    }
    // Defaults wait until here because they depend on the program and on --screenshot, which may
    // come after other options. A desktop run without a screenshot keeps 0 and so has no frame
    // limit.
    if (!framesGiven) {
        if (!out.screenshot.empty()) out.frames = DEFAULT_SCREENSHOT_FRAMES;
        if (program == Program::Simulator) out.frames = DEFAULT_SIM_FRAMES;
    }
    return true;
}

// The text is written by hand and not built from the parser. A new option, or a changed default
// such as the 30 and 600 frames, the skill of 0.8 or the 1136 x 640 window, has to be edited here
// as well.
std::string AppOptionsParser::usage(Program program) {
    // Options both programs take.
    const std::string common =
        "  --seed N            the random seed (the same seed and input give the same run)\n"
        "  --lang zh|en        the language of the texts and fonts (default zh, Chinese)\n"
        "  --store MODE        how the stand-in store answers purchases: success (default), decline, off\n"
        "  --assets DIR        the asset pack (default: the one the build made, build/<preset>/assets)\n"
        "  --battle            start with a battle at the profile's stage instead of the title\n"
        "  --autoplay[=SKILL]  that battle fought by the scripted player (skill 0 to 1, default 0.8)\n"
        "  --autoplay-revive   the scripted player pays for a revive when the hero dies\n"
        "  --battle-log FILE   write the battle's event log to FILE\n"
        "  --help              this text\n"
        "Every option with a value takes it as --opt value or --opt=value. A bad option or value, a\n"
        "missing asset pack or a writable folder that cannot be made ends with status 2.\n";
    if (program == Program::Simulator)
        return "usage: gravok-sim [options]\n"
               "Runs the game headless, seeded, in fixed 1/60 s frames, through the start-up the phone uses.\n"
               "Without --battle or --replay it plays the whole game: the title, the loading screen, the\n"
               "main menu, a battle fought by the scripted player, the result, back to the menu and the\n"
               "title, and prints each screen and tap with its frame.\n"
               "  --frames N          step N frames (default: until the whole game is done; 600 with --battle)\n"
               "  --replay FILE       play the input gravok --record wrote, with its seed (default frames: its last + 60)\n"
               "  --writable DIR      the folder of the store (default: a fresh temporary folder, removed at exit)\n"
               "  --audio FILE        render the run's sound through the desktop's mixer into FILE (WAV, 44.1 kHz\n"
               "                      stereo float) and print its loudness, true peak and clipped samples per screen\n" +
               common;
    return "usage: gravok [options]\n"
           "Plays the game in a window, starting at the title screen. Without a display (or when the\n"
           "window cannot be opened) it says so and plays the headless whole game instead (gravok-sim),\n"
           "a demo in a fresh folder of its own: the profile in --writable DIR only when that is given.\n"
           "  --gallery[=PAGE]    the engine gallery instead of the game (PAGE nodes or widgets)\n"
           "  --frames N          draw N frames, then exit\n"
           "  --screenshot FILE   write a PNG of the window after N frames (default 30) and exit; with\n"
           "                      --seed the same picture every run (one step a frame, loads in lockstep)\n"
           "  --timing            print the time from start to the first drawn frame\n"
           "  --frame-report FILE when the window closes, write every frame's time to FILE: median, p95,\n"
           "                      p99, max, and each frame over 33 ms with what it did\n"
           "  --whole-game        the window plays the whole game by itself as gravok-sim does (title, menu,\n"
           "                      a battle fought by the scripted player, back to the title), in a fresh folder\n"
           "                      unless --writable is given, then closes\n"
           "  --record FILE       write the run's input and seed to FILE as it goes (gravok-sim --replay FILE);\n"
           "                      the store then answers in frames, and a crash dump names FILE (needs a window)\n"
           "  --writable DIR      the folder of the store and crash dumps (default ~/.local/share/gravok)\n"
           "  --width W, --height H  the window's size (default 1136 x 640)\n"
           "  --menu[=TAB]        start in the main menu on TAB (hero, skill, gun, shop, jewel, achievement)\n" +
           common +
           "Keys: the mouse is the finger. Escape or Backspace is the back key: it quits on the title,\n"
           "goes back to the title from the menu and pauses a battle. In a battle: arrows or WASD steer,\n"
           "J or Space shoots, 1 2 3 fire the skill groups, G throws a grenade.\n"
           "A game pad (any SDL knows): the left stick or the d-pad steers, A or the right trigger\n"
           "shoots, X Y and the right shoulder fire the skill groups, the left shoulder or trigger\n"
           "throws a grenade, Start pauses and B goes back; on the title, the menu and the dialogs the\n"
           "stick or d-pad moves a frame from button to button and A presses the one it is on.\n";
}

// Tries the explicit folder, then the folders around the executable, then the compiled-in one. An
// explicit folder is returned without checking for a pack, so a mistyped --assets gets its own
// message from checkAssetDir() instead of silently falling back to another pack.
std::string AppOptionsParser::findAssetDir(const std::string& explicitDir, const std::string& compiledDir) {
    std::error_code ec;
    if (!explicitDir.empty()) {
        // A loaded sheet names its texture by the sheet's full path, and the engine searches its
        // roots again for any path that is not absolute: a relative root would be joined twice.
        const std::filesystem::path absolute = std::filesystem::absolute(explicitDir, ec);
        // If the current directory cannot be determined the text is handed back as given.
        // Otherwise "." and ".." are folded away by text alone, without looking at the disk.
        return ec ? explicitDir : absolute.lexically_normal().string();
    }
    // The link leads to the running binary itself, so the search does not depend on the current
    // directory or on how the program was started. Where the link cannot be read, the search goes
    // straight to compiledDir.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // <build>/apps/gravok/gravok or <build>/apps/gravok: at most three folders up.
        auto dir = exe.parent_path();
        // For /b/apps/gravok/gravok this tries /b/apps/gravok/assets, /b/apps/assets and then
        // /b/assets. The loop ends early at the root, whose parent is itself.
        for (int up = 0; up < 3 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path())
            if (holdsPack(dir / "assets")) return (dir / "assets").string();
    }
    if (holdsPack(compiledDir)) return compiledDir;
    return {};
}

// Only builds the path, ending in a slash; creating it is left to prepareWritableDir(). A variable
// that is set but empty counts as missing, and with neither variable usable the data goes under
// the system's temporary directory.
std::string AppOptionsParser::userDataDir() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return (base / "gravok").string() + "/";
}

// The tests run from the most basic failure to the most specific, so the message names the first
// thing that is really wrong.
bool AppOptionsParser::checkAssetDir(const std::string& dir, const std::string& explicitDir, std::string& error) {
    std::error_code ec;
    if (dir.empty()) {
        error = "no asset pack found: build it (make build, or cmake --build --preset dev) or pass --assets DIR";
        return false;
    }
    // The message can name --assets without asking where `dir` came from: a folder that
    // findAssetDir() found by searching had already passed holdsPack().
    if (!std::filesystem::is_directory(dir, ec)) {
        error = "--assets " + dir + ": no such folder";
        return false;
    }
    if (!holdsPack(dir)) {
        error = (explicitDir.empty() ? dir : "--assets " + dir) +
                ": not an asset pack (no strings_cn.xml there); build the pack or name the folder the build wrote";
        return false;
    }
    return true;
}

std::string AppOptionsParser::makeScratchDir(const std::string& program) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / (program + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in the string's own buffer and creates the folder,
    // so `pattern` holds the real name afterwards. `ec` is tested first: without a temporary
    // directory the pattern would be relative and the folder would land in the current one.
    if (ec || !mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

bool AppOptionsParser::prepareWritableDir(std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "--writable needs a folder";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path path(dir);
    std::filesystem::create_directories(path, ec);
    // Creating a folder that already exists is no error, so an existing profile passes. The second
    // test makes sure that what stands at the path is a folder.
    if (ec || !std::filesystem::is_directory(path)) {
        error = "cannot create the writable folder " + dir + (ec ? ": " + ec.message() : ": a file is in the way");
        return false;
    }
    // The store commits by renaming a fresh file in, and crash dumps land here: try once.
    const std::filesystem::path probe = path / ".gravok-write-test";
    { std::ofstream(probe) << "x"; }
    // The stream in the block above is closed by the end of its statement, so the file is complete
    // by now. The answer is kept before the removal, which reuses `ec`.
    const bool written = std::filesystem::exists(probe, ec);
    std::filesystem::remove(probe, ec);
    if (!written) {
        error = "cannot write in the folder " + dir;
        return false;
    }
    // Added last, so the messages above show the folder as the caller named it. back() is valid
    // because an empty name was refused at the top.
    if (dir.back() != '/') dir += '/';
    return true;
}

} // namespace gravok::app
