#include "tests/support/game/GameHarness.h"

#include "core/AppDelegate.h"
#include "core/GameStartup.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/Player.h"
#include "battle/BattleField.h"
#include "menu/MainMenu.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"

#include <filesystem>
#include <system_error>

namespace gravok::test {

namespace fs = std::filesystem;

GameHarness::GameHarness(GameHarnessOptions options)
    : m_options(std::move(options)), m_writableDir(Harness::makeTemporaryFolder()) {
    // A test before this one may have left anything behind; this one starts from scratch.
    GameStatics::resetAll();
    startEngine();
    if (m_options.boot) boot();
}

GameHarness::~GameHarness() {
    stopEngine();
    std::error_code error;
    fs::remove_all(m_writableDir, error);
}

void GameHarness::startEngine() {
    HarnessOptions engineOptions = m_options.engine;
    engineOptions.writableDir = m_writableDir;
    engineOptions.app = nullptr;
    m_harness = std::make_unique<Harness>(std::move(engineOptions));
    Hooks::setHost(&m_host);
    Hooks::setCaptureLayer(&m_capture);
    if (m_options.scriptedRandom) useScriptedRandom();
}

void GameHarness::stopEngine() {
    if (!m_harness) return;
    // As the programs end: host results held, the scenes, the statics, then the engine.
    GameStartup::shutDown();
    m_harness.reset();
    Hooks::setHost(nullptr);
    Hooks::setCaptureLayer(nullptr);
    m_bNativeInitDone = false;
    m_bBooted = false;
}

void GameHarness::nativeInit() {
    if (m_bNativeInitDone) return;
    m_bNativeInitDone = true;
    GameStartup::nativeInit(m_writableDir);
}

bool GameHarness::boot() {
    nativeInit();
    if (m_bBooted) return true;
    m_bBooted = m_harness->launch(*GameStartup::appDelegate());
    if (!m_options.tutorial) {
        MainMenu::s_tutorialFactory = nullptr;
        BattleField::s_tutorialFactory = nullptr;
    }
    return m_bBooted;
}

void GameHarness::restart(bool bootAgain) {
    // A killed process leaves exactly what was on disk at its last frame: that frame has ended,
    // so the commit its flushes asked for has landed. Keep a copy, let the engine go (whatever
    // it writes on its way out is not what a kill would leave), put it back.
    if (m_harness->engine().hasService<engine::KeyValueStore>())
        engine::KeyValueStore::getInstance().commitAtEndOfStep();
    const fs::path saved = fs::path(Harness::makeTemporaryFolder()) / "writable";
    std::error_code error;
    fs::copy(m_writableDir, saved, fs::copy_options::recursive, error);
    stopEngine();
    fs::remove_all(m_writableDir, error);
    fs::copy(saved, m_writableDir, fs::copy_options::recursive, error);
    fs::remove_all(saved.parent_path(), error);
    startEngine();
    if (bootAgain) boot();
}

AppDelegate* GameHarness::appDelegate() const {
    return GameStartup::appDelegate();
}

Player& GameHarness::player() {
    return *Player::getInstance();
}

void GameHarness::useScriptedRandom() {
    m_harness->engine().setRandomSource(m_scripted);
}

} // namespace gravok::test
