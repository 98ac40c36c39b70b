// gravok: the desktop program. Parses the options and runs the engine on the SDL backend.
#include "AppOptions.h"
#include "CrashHandler.h"
#include "DesktopHostBridge.h"
#include "GalleryApp.h"
#include "backends/sdl/SdlPlatform.h"
#include "battle/BattleKeys.h"
#include "core/AppDelegate.h"
#include "core/Cover.h"
#include "core/GameStartup.h"
#include "battle/QuickBattle.h"
#include "core/Hooks.h"
#include "engine/app/Engine.h"
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "menu/MainMenu.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef GRAVOK_ASSET_DIR
#define GRAVOK_ASSET_DIR ""
#endif

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    if (!AppOptionsParser::parse(AppOptionsParser::Program::Desktop, arguments, options, error)) {
        std::fprintf(stderr, "gravok: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(AppOptionsParser::usage(AppOptionsParser::Program::Desktop).c_str(), stdout);
        return 0;
    }

    engine::sdl::SdlConfig config;
    const std::string assets = AppOptionsParser::findAssetDir(options.assets, GRAVOK_ASSET_DIR);
    if (assets.empty())
        engine::logWarning("no asset pack found (build the asset_pack target or pass --assets DIR)");
    else
        config.engine.assetRoots.push_back(assets);
    config.engine.writableDir = options.writable.empty() ? AppOptionsParser::userDataDir() : options.writable;
    config.window.width = options.width;
    config.window.height = options.height;
    config.maxFrames = options.frames;
    config.screenshotPath = options.screenshot;
    config.recordInputPath = options.recordInput;
    if (!assets.empty() && std::filesystem::exists(assets + "/Fonts/wqy-microhei.ttc"))
        config.defaultFont = assets + "/Fonts/wqy-microhei.ttc";

    // Native initialisation, before any engine exists, as on the phone: the host that stands in
    // for the Java side (store, analytics), crash capture into the writable folder, the first
    // scene (the gallery, until the title screen exists) and the application handler.
    DesktopHostBridge::install(*SandboxStore::parseOption("--store=" + options.store));
    Hooks::setCaptureLayer(&crash::CrashHandler::instance());
    const gravok::gallery::GalleryApp::Page page = options.galleryPage == "widgets"
                                                       ? gravok::gallery::GalleryApp::Page::Widgets
                                                       : gravok::gallery::GalleryApp::Page::Nodes;
    if (options.menuTab >= 0) {
        Hooks::setFirstScene([tab = options.menuTab, english = options.english] {
            Cover::s_currentLanguage = english ? 0 : Cover::LANGUAGE_CHINESE;
            engine::Scene* scene = MainMenu::createScene();
            if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->openTab(static_cast<MainMenu::Tab>(tab));
            return scene;
        });
    } else if (options.battle) {
        Hooks::setFirstScene([skill = options.autoplay, revive = options.autoplayRevive] {
            return QuickBattle::createScene(static_cast<float>(skill), revive);
        });
    } else {
        Hooks::setFirstScene([page] { return gravok::gallery::GalleryApp::createFirstScene(page); });
    }
    AppDelegate& game = GameStartup::nativeInit(config.engine.writableDir);

    engine::sdl::SdlPlatform platform(config);
    if (!platform.open(error)) {
        DesktopHostBridge::uninstall();
        std::fprintf(stderr, "gravok: %s\n", error.c_str());
        return 1;
    }
    // A desktop has a keyboard: the battle lists its keys on its first frame.
    BattleKeys::setShowKeyHint(true);
    engine::SeededRandomSource seeded(options.seed);
    if (options.seedGiven) platform.engine().setRandomSource(seeded);
    if (options.timing)
        platform.setAfterDraw([&platform, started] {
            if (platform.framesDrawn() != 1) return;
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("first frame after %.1f ms\n", ms.count());
            std::fflush(stdout);
        });
    // --gallery shows the engine's gallery on its own, without the game.
    gravok::gallery::GalleryApp gallery(page);
    const int status = options.gallery ? platform.run(gallery) : platform.run(game);
    // The game goes while its engine still runs, and no host answer posts to it any more.
    GameStartup::shutDown();
    DesktopHostBridge::uninstall();
    return status;
}
