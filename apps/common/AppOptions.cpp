#include "AppOptions.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace gravok::app {

namespace {

bool parseCount(const std::string& text, uint64_t low, uint64_t high, uint64_t& out) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

// A pack is a folder holding the text tables the game always loads.
bool holdsPack(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
           std::filesystem::exists(dir / "strings_cn.xml", ec);
}

} // namespace

bool AppOptionsParser::parse(Program program, const std::vector<std::string>& arguments, AppOptions& out,
                             std::string& error) {
    out = AppOptions{};
    bool framesGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string arg = arguments[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            if (const size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= arguments.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        auto takeCount = [&](uint64_t low, uint64_t high, uint64_t& target) -> bool {
            if (!takeValue()) return false;
            if (!parseCount(value, low, high, target)) {
                error = arg + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not \"" + value + "\"";
                return false;
            }
            return true;
        };
        const bool desktop = program == Program::Desktop;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--frames") {
            if (!takeCount(1, 100'000'000, out.frames)) return false;
            framesGiven = true;
            out.framesGiven = true;
        } else if (arg == "--assets") {
            if (!takeValue()) return false;
            out.assets = value;
        } else if (arg == "--writable") {
            if (!takeValue()) return false;
            out.writable = value;
        } else if (arg == "--seed") {
            if (!takeCount(0, UINT64_MAX, out.seed)) return false;
            out.seedGiven = true;
        } else if (arg == (desktop ? "--record" : "--replay")) {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            (desktop ? out.recordInput : out.replayInput) = value;
        } else if (desktop && arg == "--gallery") {
            out.gallery = true;
            if (hasInlineValue) {
                if (value != "nodes" && value != "widgets") {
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
        } else if (!desktop && arg == "--battle-log") {
            if (!takeValue()) return false;
            if (value.empty()) {
                error = "--battle-log needs a file name";
                return false;
            }
            out.battleLog = value;
        } else if (arg == "--battle") {
            out.battle = true;
        } else if (arg == "--autoplay") {
            out.battle = true;
            out.autoplay = DEFAULT_AUTOPLAY_SKILL;
            if (hasInlineValue) {
                char* end = nullptr;
                const double skill = std::strtod(value.c_str(), &end);
                if (value.empty() || *end != '\0' || !(skill >= 0.0 && skill <= 1.0)) {
                    error = "--autoplay wants a skill from 0 to 1, not \"" + value + "\"";
                    return false;
                }
                out.autoplay = skill;
            }
        } else if (desktop && arg == "--menu") {
            static constexpr const char* TABS[] = {"hero", "skill", "gun", "shop", "jewel", "achievement"};
            out.menuTab = 0;
            if (hasInlineValue) {
                out.menuTab = -1;
                for (int tab = 0; tab < 6; ++tab)
                    if (value == TABS[tab]) out.menuTab = tab;
                if (out.menuTab < 0) {
                    error = "--menu wants hero, skill, gun, shop, jewel or achievement, not \"" + value + "\"";
                    return false;
                }
            }
        } else if (desktop && arg == "--lang") {
            if (!takeValue()) return false;
            if (value != "cn" && value != "en") {
                error = "--lang wants cn or en, not \"" + value + "\"";
                return false;
            }
            out.english = value == "en";
        } else if (arg == "--autoplay-revive") {
            out.autoplayRevive = true;
        } else if (arg == "--store") {
            if (!takeValue()) return false;
            if (value != "success" && value != "decline" && value != "off") {
                error = "--store wants success, decline or off, not \"" + value + "\"";
                return false;
            }
            out.store = value;
        } else if (desktop && (arg == "--width" || arg == "--height")) {
            uint64_t size = 0;
            if (!takeCount(64, 8192, size)) return false;
            (arg == "--width" ? out.width : out.height) = static_cast<int>(size);
        } else {
            error = "unknown option \"" + arguments[i] + "\" (try --help)";
            return false;
        }
    }
    if (!framesGiven) {
        if (!out.screenshot.empty()) out.frames = DEFAULT_SCREENSHOT_FRAMES;
        if (program == Program::Simulator) out.frames = DEFAULT_SIM_FRAMES;
    }
    return true;
}

std::string AppOptionsParser::usage(Program program) {
    if (program == Program::Simulator)
        return "usage: gravok-sim [--seed N] [--frames N] [--replay FILE] [--assets DIR] [--writable DIR]\n"
               "                  [--battle-log FILE] [--store=success|decline|off]\n"
               "  Starts the game on the headless backend as the phone does and steps N frames of 1/60 s\n"
               "  (default 600).\n"
               "  --replay FILE     play the input gravok --record wrote, with its seed (default: its frames + 60)\n"
               "  --battle-log FILE write the battle's event log to FILE\n"
               "  --battle          start with a battle at the profile's stage\n"
               "  --autoplay[=SKILL] a battle fought by the scripted player (skill 0 to 1, default 0.8)\n"
               "  --autoplay-revive the scripted player pays for a revive when the hero dies\n"
               "  --store=MODE      how the sandbox store answers purchases (36 frames after each)\n";
    return "usage: gravok [--gallery[=widgets]] [--screenshot FILE] [--frames N] [--store=success|decline|off]\n"
           "              [--assets DIR] [--writable DIR] [--width W] [--height H] [--seed N] [--timing]\n"
           "              [--record FILE] [--battle] [--autoplay[=SKILL]] [--autoplay-revive]\n"
           "  --gallery          show one example of every engine feature (=widgets: the widget page)\n"
           "  --screenshot FILE  write a PNG of the window after N frames (default 30) and exit\n"
           "  --frames N         draw N frames and exit\n"
           "  --store=MODE       how the desktop's sandbox store answers purchases\n"
           "  --record FILE      write the run's input and seed to FILE at exit (gravok-sim --replay plays it)\n"
           "  --battle           start with a battle at the profile's stage (keys: arrows/WASD, J/Space, 1-3, G, Esc)\n"
           "  --menu[=TAB]       start in the main menu on TAB (hero, skill, gun, shop, jewel, achievement)\n"
           "  --lang=cn|en       the language of the texts (default cn)\n"
           "  --autoplay[=SKILL] let the scripted player fight the battle (skill 0 to 1, default 0.8)\n";
}

std::string AppOptionsParser::findAssetDir(const std::string& explicitDir, const std::string& compiledDir) {
    if (!explicitDir.empty()) return explicitDir;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // <build>/apps/gravok/gravok or <build>/apps/gravok: at most three folders up.
        auto dir = exe.parent_path();
        for (int up = 0; up < 3 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path())
            if (holdsPack(dir / "assets")) return (dir / "assets").string();
    }
    if (holdsPack(compiledDir)) return compiledDir;
    return {};
}

std::string AppOptionsParser::userDataDir() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    const auto dir = base / "gravok";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir.string() + "/";
}

} // namespace gravok::app
