/*
 * Plays the game from the title through the menu and battles back to the title by sending touches
 * as a player would. After each frame afterStep() counts it and calls step(), a state machine that
 * reads the current screen, answers notices and lessons, and presses the next button. run() drives
 * the frames itself when it has a platform; otherwise the owner of the window calls afterStep().
 * An optional visitor can take over a menu frame, adjust the scripted player or ask for more
 * battles. shutDownGame() takes the game apart afterwards.
 */
#include "WholeGameRun.h"

#include "backends/headless/HeadlessPlatform.h"
#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/ScriptedPlayer.h"
#include "core/Cover.h"
#include "core/GameStartup.h"
#include "core/Loading.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"

#include <algorithm>
#include <string_view>

namespace gravok::app {

namespace {

// Frames a screen is looked at before its button is pressed, as a person would.
constexpr uint64_t LOOK_FRAMES = 60;
constexpr int TAP_FINGER = 7;

engine::Widget* runningWidget(std::string_view name) {
    return engine::findWidget(engine::Director::getInstance().getRunningScene(), name);
}

std::string number(int n) {
    return std::to_string(n);
}

} // namespace

WholeGameRun::WholeGameRun(engine::HeadlessPlatform& platform, WholeGameOptions options, std::FILE* out,
                           WholeGameVisitor* visitor)
    : m_platform(&platform), m_options(options), m_out(out), m_visitor(visitor) {}

// Without a platform run() has nothing to step, so the run advances only through afterStep().
WholeGameRun::WholeGameRun(WholeGameOptions options, std::FILE* out) : m_options(options), m_out(out), m_visitor(nullptr) {}

// Finger down and up go out in the same frame, at the same point and with the same id, so they
// form one complete tap.
void WholeGameRun::touch(engine::Vec2 at) {
    engine::EventDispatcher::getInstance().dispatchTouchDown(TAP_FINGER, at);
    engine::EventDispatcher::getInstance().dispatchTouchUp(TAP_FINGER, at);
}

// Builds names such as "battle + loading (sliding in)". Other methods compare against the bare
// name, so a suffix is enough to hold back taps while a screen is loading or moving.
std::string WholeGameRun::screen() {
    engine::Director& director = engine::Director::getInstance();
    std::string name = "nothing";
    if (engine::Scene* scene = director.getRunningScene())
        for (engine::Node* child : scene->getChildren()) {
            if (dynamic_cast<Cover*>(child)) name = "title";
            if (dynamic_cast<MainMenu*>(child)) name = "main menu";
            if (dynamic_cast<BattleField*>(child)) name = "battle";
        }
    if (Loading::s_ptrLoading) name += " + loading";
    if (director.isInTransition()) name += " (sliding in)";
    return name;
}

// A suffix that is absent gives npos, so min() picks the earlier one present, or the whole name.
// "battle + loading" is cut at 6 to "battle".
std::string WholeGameRun::baseScreen() {
    std::string name = screen();
    return name.substr(0, std::min(name.find(" +"), name.find(" (")));
}

void WholeGameRun::say(const std::string& line) {
    if (m_out)
        std::fprintf(m_out, "  frame %6llu  %s\n", static_cast<unsigned long long>(m_frame), line.c_str());
}

// m_since restarts when the screen's name changes, so a loading or sliding phase does not count
// towards the wait.
bool WholeGameRun::settled(const char* name) const {
    return m_lastScreen == name && m_frame - m_since >= LOOK_FRAMES;
}

bool WholeGameRun::tap(const char* name) {
    return tap(runningWidget(name), name);
}

// Presses the middle of the widget. False means that it is missing or disabled and nothing was
// sent, so callers simply try again on a later frame.
bool WholeGameRun::tap(engine::Widget* widget, const std::string& name) {
    if (!widget || !widget->isTouchEnabled()) return false;
    const engine::Size& size = widget->getContentSize();
    const engine::Vec2 at = widget->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    touch(at);
    say("tap " + name);
    return true;
}

// Keeps the first reason only. The run ends when afterStep() sees it, not here.
void WholeGameRun::stop(const std::string& why) {
    if (m_stopReason.empty()) m_stopReason = why;
}

// True means the lesson owns this frame, even when nothing was tapped, and menuStep() must then
// leave the menu's buttons alone.
bool WholeGameRun::followTutorial() {
    Tutorial* lesson = Tutorial::running();
    if (!lesson || !lesson->isShown()) return false;
    const Tutorial::Prompt prompt = lesson->getPrompt();
    // A step that shows no veil moves on by itself.
    if (!prompt.veil || m_frame - m_lastTutorialTap < LOOK_FRAMES) return true;
    // The step wants a press in its hole, but the hole has no width yet: wait.
    if (!prompt.veilTapMovesOn && prompt.hole.size.width <= 0.f) return true;
    const engine::Vec2 at =
        prompt.veilTapMovesOn ? prompt.veilPoint : engine::Vec2{prompt.hole.getMidX(), prompt.hole.getMidY()};
    m_lastTutorialTap = m_frame;
    // A fresh profile's first lesson is a hole over Fight: the player presses Fight.
    if (engine::Widget* fight = runningWidget("FightButton");
        m_battles == 0 && !prompt.veilTapMovesOn && fight && fight->hitTest(at) && tap("FightButton"))
        return true;
    touch(at);
    say("tutorial step " + number(prompt.storedStep - 1) + ": tap " + (prompt.veilTapMovesOn ? "the veil" : "the hole"));
    return true;
}

std::string WholeGameRun::profileLine() const {
    const Player* profile = Player::getInstance();
    return "stage " + number(profile->Stage()) + ", " + number(profile->Coin()) + " coins, " +
           number(profile->Crystal()) + " crystals, " + number(profile->Grenade()) + " grenades";
}

// Gains are the profile now minus what menuStep() last noted: 120 coins before and 150 now print
// as 30. Anything spent during the battle lowers the figure.
std::string WholeGameRun::battleLine() const {
    const Player* profile = Player::getInstance();
    std::string line = BattleField::s_bBattleWin ? "won" : "lost";
    line += ": coins " + number(profile->Coin() - m_coinsBefore) + ", crystals " +
            number(profile->Crystal() - m_crystalsBefore) + ", stage " + number(m_stageBefore) + " -> " +
            number(profile->Stage());
    return line;
}

void WholeGameRun::menuStep() {
    // A lesson may end at Fight: the battle has begun without a tap of ours.
    if (m_lastScreen == "battle") {
        m_step = Step::Battle;
        m_playerAttached = false;
        return;
    }
    if (m_lastScreen == "main menu") {
        // What the next battle is measured against, whoever starts it.
        const Player* profile = Player::getInstance();
        // Noted again on each frame of the menu, so purchases made there are not counted as part
        // of the battle.
        m_stageBefore = profile->Stage();
        m_coinsBefore = profile->Coin();
        m_crystalsBefore = profile->Crystal();
    }
    if (!settled("main menu")) return;
    // The order matters: a visitor may act ahead of the lessons, a lesson comes before the
    // visitor's own menu work, and the choice to fight or leave is made only when none of them
    // claimed the frame.
    if (m_visitor && m_visitor->beforeLessons(*this)) return;
    if (followTutorial()) return;
    if (m_visitor && m_visitor->inMenu(*this)) return;
    // One battle from the first menu; after that the visitor says.
    const bool fight = m_visitor ? m_visitor->fightAgain(*this) : m_battles == 0;
    if (fight) {
        if (tap("FightButton")) {
            m_step = Step::Battle;
            m_playerAttached = false;
        }
    } else if (tap("BackButton")) {
        m_step = Step::TitleAgain;
    }
}

// True for as long as a notice is up, which keeps step() from pressing buttons underneath it.
bool WholeGameRun::answerNotice() {
    Notice* notice = Notice::current();
    if (!notice) return false;
    if (notice->kind() == Notice::Kind::DamagedFiles) {
        say("the game cannot go on: " + notice->title() + ": " + notice->text());
        m_step = Step::Damaged;
        return true;
    }
    // The stored progress cannot be read: a person who wants to play plays without saving.
    if (m_frame - m_since >= LOOK_FRAMES && notice->choiceCount() > 1) {
        say("the profile cannot be read: tap \"" + notice->choiceLabel(1) + "\"");
        notice->choose(1);
        // Restarts the wait, so another choice is not made on the very next frame.
        m_since = m_frame;
    }
    return true;
}

void WholeGameRun::step() {
    const std::string now = screen();
    if (now != m_lastScreen) {
        std::string line = now;
        if (now == "main menu") line += ": " + profileLine();
        if (now == "battle") line += ": stage " + number(Player::getInstance()->Stage());
        say(line);
        m_lastScreen = now;
        m_since = m_frame;
    }
    if (m_visitor) m_visitor->everyFrame(*this);
    if (answerNotice()) return;
    switch (m_step) {
    case Step::Title:
        if (settled("title") && tap("ButtonPlay")) m_step = Step::Menu;
        break;
    case Step::Menu:
        menuStep();
        // When a lesson started the battle, the player is attached in this same frame. After our
        // own tap the screen is still the menu, and the battle step waits.
        if (m_step != Step::Battle) break;
        [[fallthrough]];
    case Step::Battle:
        if (m_lastScreen != "battle") break;
        if (!m_playerAttached) {
            ScriptedPlayer::Options player;
            player.skill = m_options.skill;
            player.acceptRevive = m_options.acceptRevive;
            if (m_visitor) player = m_visitor->battlePlayer(*this, player);
            // A null result leaves the flag false, so attaching is tried again on the next frame.
            m_playerAttached = ScriptedPlayer::attachToBattle(player) != nullptr;
            if (m_playerAttached) say("the scripted player takes the controls (skill " + std::to_string(player.skill).substr(0, 4) + ")");
        }
        if (BattleField* field = BattleField::s_ptrBattleField)
            if (field->m_ptrBattleComplete && field->m_ptrBattleComplete->getParent()) {
                say("result: " + battleLine());
                // Counted before the visitor is called, so battleEnded() already sees this battle
                // included.
                ++m_battles;
                if (m_visitor) m_visitor->battleEnded(*this);
                m_step = Step::Result;
                // The panel opens without changing the screen's name, so the wait has to be
                // restarted by hand.
                m_since = m_frame;
            }
        break;
    case Step::Result:
        // The panel's buttons take touches once its counters have run.
        if (m_frame - m_since >= LOOK_FRAMES && (tap("ButtonWinContinue") || tap("ButtonFailRetry")))
            m_step = Step::Menu;
        break;
    case Step::TitleAgain:
        if (m_lastScreen == "title") m_step = Step::Done;
        break;
    case Step::Done:
    case Step::Damaged:
        break;
    }
}

// To be called once after each frame; it does nothing once the run is over. Finishing outranks a
// stop reason, which outranks running out of frames, and the status is 0 for done, 2 for damaged
// files and 1 for the rest.
void WholeGameRun::afterStep() {
    if (over()) return;
    ++m_frame;
    step();
    if (m_step == Step::Done) {
        m_status = 0;
    } else if (m_step == Step::Damaged) {
        m_status = 2;
    } else if (!m_stopReason.empty()) {
        say(m_stopReason);
        m_status = 1;
    } else if (m_frame >= m_options.maxFrames || engine::Director::getInstance().hasEnded()) {
        say("stuck on \"" + m_lastScreen + "\"");
        m_status = 1;
    }
}

int WholeGameRun::run() {
    while (m_platform && !over()) {
        // A fixed step, so the game's time does not depend on how fast the machine is.
        m_platform->stepFrame(1.f / 60.f);
        afterStep();
    }
    return status();
}

void shutDownGame() {
    // The scenes first, so that the hero is no child of a menu when its last reference goes.
    if (engine::Engine::current()) engine::Director::getInstance().purge();
    Player* profile = Player::getInstance();
    if (Hero* hero = profile->m_ptrHero) {
        // Cleared before the release, so the profile does not point at a hero that may be gone.
        profile->m_ptrHero = nullptr;
        hero->release();
    }
    GameStartup::shutDown();
}

} // namespace gravok::app
