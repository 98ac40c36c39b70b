// gravok-sim: starts the game on the headless backend and plays the whole game (or a battle, or a recorded run), reporting what ran.
#include "AppOptions.h"
#include "AudioCapture.h"
#include "BattleSweep.h"
#include "Campaign.h"
#include "DesktopHostBridge.h"
#include "ProfileSaved.h"
#include "WholeGameRun.h"
#include "WindowFocus.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/QuickBattle.h"
#include "core/AppDelegate.h"
#include "core/BattleLog.h"
#include "core/Cover.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/InputLog.h"
#include "engine/resource/Files.h"
#include "engine/node/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef GRAVOK_ASSET_DIR
// Lets the file compile when the build defines no asset folder; main passes this on to
// findAssetDir together with the --assets choice.
#define GRAVOK_ASSET_DIR ""
#endif

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

namespace {

// Counts the node itself plus everything below it, so a scene with three childless children gives
// 4. Null gives 0, which covers the case of no running scene.
size_t countNodes(const engine::Node* node) {
    if (!node) return 0;
    size_t n = 1;
    for (const engine::Node* child : node->getChildren())
        n += countNodes(child);
    return n;
}

// A recording is outside input: only a regular file of a sane size is read (a FIFO, a folder or
// /dev/zero is one line, not a hang or an abort), and a recording cut in a line plays up to its
// last whole line, with a warning.
bool readRecording(const std::string& path, engine::InputLog& out) {
    std::vector<uint8_t> bytes;
    std::string error, warning;
    if (!engine::Files::readOutsideFile(path, engine::InputLog::MAX_FILE_BYTES, engine::Files::Links::Follow, bytes,
                                        error)) {
        std::fprintf(stderr, "gravok-sim: cannot read the recording %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // The parser gets a pointer and a length into `bytes`, which has no terminating zero and must
    // stay alive during the call.
    if (!engine::InputLog::parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, out, error, &warning)) {
        std::fprintf(stderr, "gravok-sim: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!warning.empty()) std::fprintf(stderr, "gravok-sim: %s: %s\n", path.c_str(), warning.c_str());
    return true;
}

} // namespace

// Chooses between a campaign, a sweep of battles and a single run in this process, in that order,
// after the options and the asset folder have been checked. In the code below, 2 means the request
// itself was refused (options, folders, recording), and 1 that a single run failed or could not
// make something it was asked for; campaigns and sweeps return their own status.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    gravok::sim::SweepOptions sweep;
    // The order matters: take() removes its options from `arguments` first, and the common parser
    // then sees only the rest. If take() fails, || skips the parser and `error` keeps its one
    // line.
    if (!gravok::sim::SweepOptions::take(arguments, sweep, error) ||
        !AppOptionsParser::parse(AppOptionsParser::Program::Simulator, arguments, options, error)) {
        std::fprintf(stderr, "gravok-sim: %s\n", error.c_str());
        return 2;
    }
    // Answered before the asset folder is looked for, so the help can be read without any assets.
    if (options.help) {
        std::fputs(AppOptionsParser::usage(AppOptionsParser::Program::Simulator).c_str(), stdout);
        std::fputs(gravok::sim::SweepOptions::usage().c_str(), stdout);
        return 0;
    }
    const std::string assets = AppOptionsParser::findAssetDir(options.assets, GRAVOK_ASSET_DIR);
    if (!AppOptionsParser::checkAssetDir(assets, options.assets, error)) {
        std::fprintf(stderr, "gravok-sim: %s\n", error.c_str());
        return 2;
    }
    if (sweep.campaign.active) {
        gravok::sim::CampaignSetup setup{assets, options.writable, options.english};
        if (!gravok::sim::Campaign::checkSetup(sweep, options.battle, options.replayInput, options.battleLog, setup, error)) {
            std::fprintf(stderr, "gravok-sim: %s\n", error.c_str());
            return 2;
        }
        return gravok::sim::Campaign(sweep, setup).run(options.seed, stdout);
    }
    if (sweep.active) {
        // Each battle of a sweep has its own process and folder, so one recording or one writable
        // folder for all of them has no meaning and is refused.
        if (!options.replayInput.empty() || !options.writable.empty()) {
            std::fprintf(stderr, "gravok-sim: battles by stage take neither --replay nor --writable\n");
            return 2;
        }
        gravok::sim::BattleSetup setup{assets, options.store, options.seed, options.autoplayRevive,
                                       options.battleLog};
        return gravok::sim::BattleSweep(sweep, setup).run(stdout);
    }
    engine::InputLog recording;
    // Read before the scratch folder and the engine are made, so an unreadable recording ends the
    // program with nothing to undo.
    if (!options.replayInput.empty() && !readRecording(options.replayInput, recording)) return 2;
    // A simulation never touches a player's store.
    const std::string scratch = options.writable.empty() ? AppOptionsParser::makeScratchDir("gravok-sim") : std::string();
    // `scratch` is empty exactly when --writable was given and so doubles as a flag: it decides
    // throwAwayStore below and whether the folder is deleted at the end. A folder named by the
    // user must never end up in it.
    std::string writable = options.writable.empty() ? scratch : options.writable;
    if (!AppOptionsParser::prepareWritableDir(writable, error)) {
        std::fprintf(stderr, "gravok-sim: %s\n", error.c_str());
        return 2;
    }
    // Without a battle or a recording to play, the whole game is played from the title.
    const bool wholeGame = !options.battle && options.replayInput.empty();

    int status = 0;
    {
        // The phone's start: native initialisation first (the stand-in host, whose sandbox store
        // answers in engine frames so that a seed gives the same run every time; no crash
        // capture, since the folder is thrown away), then the engine and its launch.
        DesktopHostBridge::install(*SandboxStore::parseOption("--store=" + options.store),
                                   DesktopHostBridge::StoreTiming::EngineFrames);
        // The skill and the revive choice are captured by value, so the scene can be built
        // whenever the hook is called without reaching back into `options`. It is set before
        // nativeInit and the launch, so the start already finds it.
        if (options.battle)
            Hooks::setFirstScene([skill = options.autoplay, revive = options.autoplayRevive] {
                return QuickBattle::createScene(static_cast<float>(skill), revive);
            });
        Cover::setStartLanguage(options.english ? Cover::LANGUAGE_ENGLISH : Cover::LANGUAGE_CHINESE);
        AppDelegate& game = GameStartup::nativeInit();
        // Declared ahead of the platform and therefore destroyed after it. BattleLog is given only
        // the bare pointer, so the sink has to be taken away again before this object is closed or
        // goes.
        std::unique_ptr<BattleLog::FileSink> battleLog;
        if (!options.battleLog.empty()) {
            battleLog = std::make_unique<BattleLog::FileSink>(options.battleLog);
            if (!battleLog->ok()) {
                std::fprintf(stderr, "gravok-sim: cannot write the battle log %s\n",
                             options.battleLog.c_str());
                DesktopHostBridge::uninstall();
                return 1;
            }
        }

        engine::HeadlessConfig config;
        config.engine.assetRoots.push_back(assets);
        config.engine.writableDir = writable;
        config.engine.throwAwayStore = !scratch.empty();
        config.seed = options.seed;
        engine::HeadlessPlatform platform(config);
        uint64_t frames = options.frames;
        if (!options.replayInput.empty()) {
            // A recorded desktop run: its seed, frame size and input, before the app starts.
            if (!options.framesGiven) frames = (recording.events.empty() ? 0 : recording.events.back().frame) + 60;
            // The summary line prints options.seed, so it names the seed of the recording and not
            // that of the command line.
            options.seed = recording.seed;
            platform.replay(std::move(recording));
        }
        if (battleLog) BattleLog::setSink(battleLog.get());
        // The rendering callback holds a reference to this pointer, so it must not be reset while
        // audio is being rendered. The reset below is reached only when the file did not open, and
        // in that case the callback was never installed.
        std::unique_ptr<gravok::sim::AudioCapture> audio;
        if (!options.audioOut.empty()) {
            audio = std::make_unique<gravok::sim::AudioCapture>(options.audioOut, engine::MixingAudioDevice::SAMPLE_RATE);
            if (audio->ok())
                // From before the launch, so the title's music is heard from its first sample.
                platform.audio().startRendering(engine::MixingAudioDevice::SAMPLE_RATE,
                                                [&audio](const float* stereo, size_t count) {
                                                    audio->add(stereo, count, gravok::app::WholeGameRun::baseScreen());
                                                });
        }
        // From here on a failure sets `status` and does not return, so every path runs through the
        // same shutdown below.
        if (audio && !audio->ok()) {
            std::fprintf(stderr, "gravok-sim: cannot write the audio to %s\n", options.audioOut.c_str());
            audio.reset();
            status = 1;
        } else if (!platform.launch(game)) {
            std::fprintf(stderr, "gravok-sim: the game did not launch\n");
            status = 1;
        } else if (wholeGame) {
            gravok::app::WindowFocus focus;
            gravok::app::WholeGameOptions run;
            // The limits and the skill of WholeGameOptions are overridden only when asked for;
            // otherwise its own defaults hold. This is where a --skill given alone, which starts
            // no sweep, has its effect.
            if (options.framesGiven) run.maxFrames = options.frames;
            if (sweep.skillGiven) run.skill = sweep.skill;
            std::printf("gravok-sim: the whole game, seed %llu\n", static_cast<unsigned long long>(options.seed));
            status = gravok::app::WholeGameRun(platform, run, stdout).run();
            std::printf("gravok-sim: %s after %llu frames (%.2f s simulated), %zu sounds asked for\n",
                        status == 0 ? "back at the title" : "stopped", static_cast<unsigned long long>(platform.framesStepped()),
                        platform.director().getTotalTime(), platform.audio().calls().size());
        } else {
            gravok::app::WindowFocus focus;
            uint64_t stepped = 0;
            // The loop counts attempts, while `stepped` counts the frames stepFrame reports as
            // done, so the summary can show fewer than were asked for.
            for (uint64_t i = 0; i < frames; ++i)
                if (platform.stepFrame(1.f / 60.f)) ++stepped;
            const auto& stats = platform.renderer().stats();
            std::printf(
                "gravok-sim: seed %llu, %llu frames stepped (%.2f s simulated), first scene with %zu nodes, "
                "last frame %u draw calls / %u triangles, %zu sounds asked for; assets: %s\n",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(stepped),
                platform.director().getTotalTime(), countNodes(platform.director().getRunningScene()),
                stats.drawCalls, stats.triangles, platform.audio().calls().size(),
                assets.c_str());
        }
        // Also reached after a failed launch, so the opened file is still finished. A file that
        // could not be opened has left `audio` null.
        if (audio) {
            if (!audio->finish()) {
                std::fprintf(stderr, "gravok-sim: could not write all of the audio to %s\n", options.audioOut.c_str());
                // Here and below, a late failure sets the status only if it is still 0, so an
                // earlier failure keeps its own code.
                if (status == 0) status = 1;
            }
            // The device may have no mix; the deepest cut is then printed as 0.0 dB.
            const engine::MixingAudioDevice* mix = platform.audio().mix();
            std::printf("gravok-sim: the mix, as the desktop plays it (%s; the limiter's deepest cut %.1f dB):\n%s",
                        options.audioOut.c_str(), mix ? mix->deepestLimitingDb() : 0.f, audio->report().c_str());
        }
        // Detached before the shutdown, so nothing that happens while the game is torn down goes
        // into the log, and no pointer to the sink remains when it is closed below.
        BattleLog::setSink(nullptr);
        // The profile check follows the shutdown. It stands first in its condition, ahead of the
        // test of `status`, so it runs even after a failed run.
        gravok::app::shutDownGame();
        // What was asked for and not made is said, and the run does not end as a success.
        if (!gravok::app::checkProfileSaved("gravok-sim") && status == 0) status = 1;
        // Closing is a check of its own: the log may have opened well and still not have been
        // written in full, for example on a full disk.
        if (battleLog && !battleLog->close()) {
            std::fprintf(stderr, "gravok-sim: cannot write the battle log %s (the disk refused it)\n",
                         options.battleLog.c_str());
            if (status == 0) status = 1;
        }
        // The host installed before nativeInit goes last, after the game that was started on it
        // has been shut down.
        DesktopHostBridge::uninstall();
    }
    // The block above has ended, so the platform is already destroyed and no longer uses the
    // folder. A failed removal is ignored: it changes neither the output nor the exit status.
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return status;
}
