// WholeGameRun: the headless whole-game run: from the title through a battle fought by the scripted player and back, told line by line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
class HeadlessPlatform;
class Node;
} // namespace engine

namespace gravok::app {

struct WholeGameOptions {
    // Gives up (and says where it stood) after this many frames.
    uint64_t maxFrames = 60ull * 60 * 15;
    // The scripted player's skill (0 to 1) and whether it pays for a revive.
    float skill = 1.f;
    bool acceptRevive = false;
};

// Plays a launched game the way a person would, through touches on the screens' own widgets:
// start on the title, the loading screen, Fight in the menu, the battle (the scripted player),
// Continue on the result panel, back in the menu, Back to the title. Every screen reached and
// every tap is one line on `out`, with its frame, so one seed gives one story.
class WholeGameRun {
public:
    WholeGameRun(engine::HeadlessPlatform& platform, WholeGameOptions options, std::FILE* out);
    // 0 when it came back to the title, 1 when it got stuck (the last line says where).
    int run();

    // The screen that runs now: "title", "main menu", "battle", with " + loading" while the
    // overlay is up and " (sliding in)" during a transition.
    static std::string screen();
    // The same without the overlay and the transition: "title", "main menu", "battle".
    static std::string baseScreen();

private:
    enum class Step { Title, Menu, Battle, Result, MenuAgain, TitleAgain, Done };
    void frame();
    void say(const std::string& line);
    bool tap(const char* widget);
    // While a lesson of the tutorial is on the menu: answers its prompt as a player does (a tap
    // on the veil that moves it on, or on the control in the hole) and says so; false once no
    // lesson is up.
    bool followTutorial();
    bool settled(const char* name) const;
    std::string profileLine() const;
    std::string battleLine() const;

    engine::HeadlessPlatform& m_platform;
    WholeGameOptions m_options;
    std::FILE* m_out;
    Step m_step = Step::Title;
    std::string m_lastScreen;
    uint64_t m_frame = 0;
    uint64_t m_since = 0;  // the frame the current step began waiting on a settled screen
    int m_stageBefore = 0;
    int m_coinsBefore = 0;
    int m_crystalsBefore = 0;
    bool m_playerAttached = false;
    uint64_t m_lastTutorialTap = 0;
};

// How a program's game ends: the profile's one reference to the menu's hero goes (the menu made
// it and it outlives the scenes, as the marker that the menu's pictures are loaded), then
// GameStartup::shutDown().
void shutDownGame();

} // namespace gravok::app
