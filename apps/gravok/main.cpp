// gravok: the desktop program. Parses the options and runs the game on the SDL backend, or headless without a display.
#include "AppOptions.h"
#include "CrashHandler.h"
#include "DesktopHostBridge.h"
#include "FirstScene.h"
#include "GalleryApp.h"
#include "ProfileSaved.h"
#include "WholeGameRun.h"
#include "WindowFocus.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/sdl/SdlPlatform.h"
#include "battle/BattleKeys.h"
#include "core/AppDelegate.h"
#include "core/BattleLog.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "engine/app/Engine.h"
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef GRAVOK_ASSET_DIR
#define GRAVOK_ASSET_DIR ""
#endif

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

namespace {

// No window: the same game, headless, plays the whole round and says what happened. It is a
// demo fought by the scripted player, so it plays in a fresh folder of its own: on the player's
// profile it would go on at their stage, lose and spend their coins. --writable DIR asks for
// that folder's profile instead.
int playHeadless(AppDelegate& game, const AppOptions& options, const engine::EngineConfig& engineConfig) {
    // The whole game starts where a new user starts: on the title.
    Hooks::setFirstScene({});
    engine::HeadlessConfig config;
    config.engine = engineConfig;
    config.seed = options.seed;
    const std::string scratch = options.writable.empty() ? AppOptionsParser::makeScratchDir("gravok-demo") : std::string();
    if (options.writable.empty()) {
        if (scratch.empty()) {
            std::fprintf(stderr, "gravok: cannot make a folder for the headless whole game\n");
            return 1;
        }
        config.engine.writableDir = scratch;
    }
    int status = 1;
    {
        engine::HeadlessPlatform platform(config);
        if (!platform.launch(game)) {
            std::fprintf(stderr, "gravok: the game did not launch\n");
        } else {
            gravok::app::WholeGameOptions run;
            if (options.framesGiven) run.maxFrames = options.frames;
            std::printf("gravok: the headless whole game, seed %llu, %s %s\n",
                        static_cast<unsigned long long>(options.seed),
                        scratch.empty() ? "on the profile in" : "in a fresh folder (removed at the end; --writable DIR plays a profile of your choice),",
                        config.engine.writableDir.c_str());
            status = gravok::app::WholeGameRun(platform, run, stdout).run();
        }
        gravok::app::shutDownGame();
        if (!gravok::app::checkProfileSaved("gravok") && status == 0) status = 1;
    }
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return status;
}

} // namespace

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
    if (!AppOptionsParser::checkAssetDir(assets, options.assets, error)) {
        std::fprintf(stderr, "gravok: %s\n", error.c_str());
        return 2;
    }
    config.engine.assetRoots.push_back(assets);
    // The whole game played by itself is a demo: like the headless one it keeps off the
    // player's profile, in a folder of its own removed at the end, unless --writable names one.
    const std::string demoFolder =
        options.wholeGame && options.writable.empty() ? AppOptionsParser::makeScratchDir("gravok-demo") : std::string();
    if (options.wholeGame && options.writable.empty() && demoFolder.empty()) {
        std::fprintf(stderr, "gravok: cannot make a folder for the whole game\n");
        return 2;
    }
    std::string writable = !demoFolder.empty()          ? demoFolder
                           : options.writable.empty()   ? AppOptionsParser::userDataDir()
                                                        : options.writable;
    if (!AppOptionsParser::prepareWritableDir(writable, error)) {
        std::fprintf(stderr, "gravok: %s\n", error.c_str());
        return 2;
    }
    config.engine.writableDir = writable;
    config.window.width = options.width;
    config.window.height = options.height;
    config.maxFrames = options.wholeGame ? 0 : options.frames;  // the whole game counts steps itself
    config.screenshotPath = options.screenshot;
    config.recordInputPath = options.recordInput;
    config.frameReportPath = options.frameReport;
    // A screenshot is one picture of one run: one step a drawn frame and background loads in
    // lockstep, so the same seed draws the same frame N every time.
    config.stepPerFrame = !options.screenshot.empty();
    config.lockstepLoads = !options.screenshot.empty();
    if (std::filesystem::exists(assets + "/Fonts/wqy-microhei.ttc")) config.defaultFont = assets + "/Fonts/wqy-microhei.ttc";
    // Loading threads can overflow their stacks and still be reported.
    config.onWorkerThreadStart = [] { crash::CrashHandler::prepareThread(); };

    // Native initialisation, before any engine exists, as on the phone: the host that stands in
    // for the Java side (store, analytics), crash capture into the writable folder, the language,
    // the first scene (the title, or a quick battle) and the application handler.
    // A recorded run is played again headless, where the store answers in frames: so it does
    // here too, or a purchase would land on another frame in the replay.
    DesktopHostBridge::install(*SandboxStore::parseOption("--store=" + options.store),
                               options.recordInput.empty() ? DesktopHostBridge::StoreTiming::WallTime
                                                           : DesktopHostBridge::StoreTiming::EngineFrames);
    Hooks::setCaptureLayer(&crash::CrashHandler::instance());
    if (!options.recordInput.empty()) {
        // A crash dump names the recording, so the crash can be played again.
        std::error_code ec;
        const std::filesystem::path recording = std::filesystem::absolute(options.recordInput, ec);
        crash::CrashHandler::instance().setReplayFile(ec ? options.recordInput : recording.string());
    }
    std::unique_ptr<BattleLog::FileSink> battleLog;
    if (!options.battleLog.empty()) {
        battleLog = std::make_unique<BattleLog::FileSink>(options.battleLog);
        if (!battleLog->ok()) {
            std::fprintf(stderr, "gravok: cannot write the battle log %s\n", options.battleLog.c_str());
            DesktopHostBridge::uninstall();
            return 2;
        }
        BattleLog::setSink(battleLog.get());
    }
    gravok::app::chooseFirstScene(options);
    const gravok::gallery::GalleryApp::Page page = options.galleryPage == "widgets"
                                                       ? gravok::gallery::GalleryApp::Page::Widgets
                                                       : gravok::gallery::GalleryApp::Page::Nodes;
    AppDelegate& game = GameStartup::nativeInit(config.engine.writableDir);

    int status = 0;
    {
        engine::sdl::SdlPlatform platform(config);
        if (!platform.open(error)) {
            if (options.gallery || !options.screenshot.empty()) {
                // What was asked for is a picture: without a window there is none to give.
                BattleLog::setSink(nullptr);
                DesktopHostBridge::uninstall();
                std::fprintf(stderr, "gravok: %s\n", error.c_str());
                return 1;
            }
            if (!options.recordInput.empty() || !options.frameReport.empty()) {
                // The headless game is played by the scripted player, not by input, and draws no
                // frames: there is nothing to record or time, and an output not made is not a
                // success.
                BattleLog::setSink(nullptr);
                DesktopHostBridge::uninstall();
                std::fprintf(stderr, "gravok: %s; %s\n", error.c_str(),
                             options.recordInput.empty() ? "--frame-report needs a window, so no frame report is made"
                                                         : "--record needs a window, so no recording is made");
                return 1;
            }
            std::fprintf(stderr, "gravok: %s; playing the headless whole game instead\n", error.c_str());
            status = -1;
        } else {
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
            // The window's focus reaches the game the way the phone's Java side reports it.
            gravok::app::WindowFocus focus;
            platform.setFrameLabel(&gravok::app::WholeGameRun::screen);
            gravok::app::WholeGameOptions wholeGame;
            if (options.framesGiven) wholeGame.maxFrames = options.frames;
            gravok::app::WholeGameRun player(wholeGame, stdout);
            if (options.wholeGame) {
                std::printf("gravok: the whole game in the window, seed %llu\n", static_cast<unsigned long long>(options.seed));
                platform.setAfterStep([&player] {
                    player.afterStep();
                    if (player.over()) engine::Director::getInstance().end();
                });
            }
            // --gallery shows the engine's gallery on its own, without the game.
            gravok::gallery::GalleryApp gallery(page);
            status = options.gallery ? platform.run(gallery) : platform.run(game);
            if (options.wholeGame && status == 0) status = player.status();
            // The game goes while its engine still runs, and no host answer posts to it any more.
            gravok::app::shutDownGame();
            if (!options.gallery && !gravok::app::checkProfileSaved("gravok") && status == 0) status = 1;
        }
    }
    if (status == -1) status = playHeadless(game, options, config.engine);
    BattleLog::setSink(nullptr);
    if (battleLog && !battleLog->close()) {
        std::fprintf(stderr, "gravok: cannot write the battle log %s (the disk refused it)\n", options.battleLog.c_str());
        if (status == 0) status = 1;
    }
    DesktopHostBridge::uninstall();
    if (!demoFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(demoFolder, ec);
    }
    return status;
}
