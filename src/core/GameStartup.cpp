/*
 * Creates the application handler once crash capture is in, and takes the game down again.
 * nativeInit() fills a single handler slot, and later calls return what is already there.
 * shutDown() drops the scenes first and the statics second. The handler is itself one of those
 * statics, so a reference to it ends with GameStatics::resetAll().
 */
#include "core/GameStartup.h"

#include "core/AppDelegate.h"
#include "core/CrashDump.h"
#include "core/GameStatics.h"
#include "core/JniUtil.h"
#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"

#include <memory>

static const GameStatics::Registration s_statics("GameStartup", &GameStartup::resetStatics);

namespace {

std::unique_ptr<AppDelegate> s_ptrAppDelegate;

} // namespace

AppDelegate& GameStartup::nativeInit(const std::string& dumpDirectory) {
    if (s_ptrAppDelegate) return *s_ptrAppDelegate;
    CrashDump::installCapture(dumpDirectory);
    engine::logDebug(NATIVE_INIT_LINE);
    s_ptrAppDelegate = std::make_unique<AppDelegate>();
    return *s_ptrAppDelegate;
}

bool GameStartup::isInitialised() {
    return s_ptrAppDelegate != nullptr;
}

AppDelegate* GameStartup::appDelegate() {
    return s_ptrAppDelegate.get();
}

void GameStartup::handOverDumpDirectory(const std::string& directory) {
    CrashDump::setDumpDirectory(directory);
}

void GameStartup::engineStopping() {
    JniUtil::stopTakingHostResults();
}

void GameStartup::shutDown() {
    engineStopping();
    if (engine::Engine::current()) {
        engine::Director::getInstance().purge();
        // Nodes still waiting in the autorelease pool after the purge go here, while the statics
        // exist.
        engine::AutoreleasePool::current().clear();
    }
    GameStatics::resetAll();
}

void GameStartup::resetStatics() {
    s_ptrAppDelegate.reset();
}
