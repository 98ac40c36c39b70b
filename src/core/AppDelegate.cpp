#include "core/AppDelegate.h"

#include "battle/BattleField.h"
#include "core/CrashDump.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "menu/MainMenu.h"
#include "core/Player.h"
#include "core/ProfileStartup.h"
#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/resource/Files.h"
#include "engine/scheduler/Scheduler.h"

#include <limits>

namespace {

bool battleExists() {
    return BattleField::s_ptrBattleField != nullptr;
}

} // namespace

AppDelegate::~AppDelegate() {
    if (engine::Engine::current())
        engine::Scheduler::getInstance().unschedulePauseTimeUpdate(this, HOST_RESULTS_KEY);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    // The dumps of earlier runs are looked at as soon as the engine can read the folder.
    GameStartup::handOverDumpDirectory(engine::Files::getInstance().getWritablePath());
    CrashDump::InitCrashDump();

    director.setAnimationInterval(FRAME_INTERVAL);
    // From here on the scenes lead into one another through the loading screen.
    Loading::installPasses();
    MainMenu::installTutorial();
    // The profile, then the first scene; a store that cannot be read is tried again first.
    ProfileStartup::start([this] { takeHostResults(); });
    return true;
}

void AppDelegate::takeHostResults() {
    // Results the host sent before there was a profile to credit are applied on the first frame.
    JniUtil::startTakingHostResults();
    // Store results are taken up on every step, also under a paused director (the revive offer
    // pauses it while the player pays), and before any scene's update reads them.
    engine::Scheduler::getInstance().schedulePauseTimeUpdate(
        this, HOST_RESULTS_KEY, std::numeric_limits<int>::min(),
        [](float) { JniUtil::applyPendingStoreResult(); }, false);
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
    JniUtil::showLoadProgress(true);
    m_bEnteredBackground = true;
    // A battle pauses itself (and its music) through the focus handler.
    if (!battleExists()) engine::Audio::getInstance().stopBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
    engine::Audio& audio = engine::Audio::getInstance();
    if (!battleExists() && !audio.isBackgroundMusicPlaying() && Player::getInstance()->MusicEffect() &&
        m_bEnteredBackground) {
        audio.preloadBackgroundMusic(TITLE_MUSIC);
        audio.playBackgroundMusic(TITLE_MUSIC, true);
    }
    m_bEnteredBackground = false;
    JniUtil::showLoadProgress(false);
}
