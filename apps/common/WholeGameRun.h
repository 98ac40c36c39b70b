// WholeGameRun: the headless whole-game run: from the title through a battle fought by the scripted player and back, told line by line.
#pragma once

#include "battle/ScriptedPlayer.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {
class HeadlessPlatform;
class Node;
class Widget;
} // namespace engine

namespace gravok::app {

class WholeGameRun;

// A longer play than the one battle: what happens between the screens the run passes through.
// Every call comes on the main thread between two steps of the game; none may step it.
class WholeGameVisitor {
public:
    virtual ~WholeGameVisitor() = default;
    // Every frame, before the run looks at the screen.
    virtual void everyFrame(WholeGameRun&) {}
    // Every frame the menu has been looked at, before the run answers a lesson: true while the
    // visitor is busy there (a dialog over the menu), and the run does nothing else this frame.
    virtual bool beforeLessons(WholeGameRun&) { return false; }
    // Every frame the menu has been looked at and no lesson is up: true while the visitor still
    // has something to do in the menu.
    virtual bool inMenu(WholeGameRun&) { return false; }
    // Once the menu has nothing more to do: Fight again (true) or Back to the title.
    virtual bool fightAgain(WholeGameRun&) { return false; }
    // The scripted player of the battle that is starting.
    virtual ScriptedPlayer::Options battlePlayer(WholeGameRun&, ScriptedPlayer::Options player) { return player; }
    // The result panel has come up.
    virtual void battleEnded(WholeGameRun&) {}
};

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
// every tap is one line on `out` (none when it is null), with its frame, so one seed gives one
// story. A visitor makes it a longer play: it acts in the menu and decides whether to fight again.
class WholeGameRun {
public:
    // A run that steps `platform` itself (run()).
    WholeGameRun(engine::HeadlessPlatform& platform, WholeGameOptions options, std::FILE* out,
                 WholeGameVisitor* visitor = nullptr);
    // A run stepped from outside, afterStep() after every step of the director (the desktop's
    // window, gravok --whole-game); it has no platform() for a visitor.
    WholeGameRun(WholeGameOptions options, std::FILE* out);
    // Steps the platform to the end of the run; its status().
    int run();
    // Looks at what the step left and acts as a person would; nothing once over().
    void afterStep();
    bool over() const { return m_status >= 0; }
    // 0 when it came back to the title, 1 when it got stuck or was stopped (the last line says
    // where), 2 when a screen's files are damaged (the last line says which); 1 while not over.
    int status() const { return m_status < 0 ? 1 : m_status; }
    // Ends the run after this frame, as stuck: `why` is its last line.
    void stop(const std::string& why);

    // The screen that runs now: "title", "main menu", "battle", with " + loading" while the
    // overlay is up and " (sliding in)" during a transition.
    static std::string screen();
    // The same without the overlay and the transition: "title", "main menu", "battle".
    static std::string baseScreen();

    // A finger down and up at the middle of the running scene's widget of that name, or of
    // `widget`; false (and no touch) when it is missing or takes no touches.
    bool tap(const char* widget);
    bool tap(engine::Widget* widget, const std::string& name);
    void say(const std::string& line);
    // The platform of a run that steps one (not of one stepped from outside).
    engine::HeadlessPlatform& platform() { return *m_platform; }
    uint64_t frame() const { return m_frame; }
    const std::string& lastScreen() const { return m_lastScreen; }
    int battlesFought() const { return m_battles; }
    const std::string& stopReason() const { return m_stopReason; }

private:
    enum class Step { Title, Menu, Battle, Result, TitleAgain, Done, Damaged };
    void step();
    // While a lesson of the tutorial is on the menu: answers its prompt as a player does (a tap
    // on the veil that moves it on, or on the control in the hole) and says so; false once no
    // lesson is up.
    bool followTutorial();
    bool settled(const char* name) const;
    // A notice on screen: damaged files end the run (status 2); a profile that cannot be read
    // is answered as a player who wants to play would, without saving. True while one is up.
    bool answerNotice();
    std::string profileLine() const;
    std::string battleLine() const;
    void menuStep();
    // A finger down and up at `at`, straight to the event dispatcher, as both platforms hand
    // their touches on.
    static void touch(engine::Vec2 at);

    engine::HeadlessPlatform* m_platform = nullptr;
    int m_status = -1;  // -1 while the run goes on
    WholeGameOptions m_options;
    std::FILE* m_out;
    WholeGameVisitor* m_visitor;
    std::string m_stopReason;
    int m_battles = 0;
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
