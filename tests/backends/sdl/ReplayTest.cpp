// A desktop run with its input recorded, played again headless: the same frames, the same
// draws, the same clock readings and the same load arrivals.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/app/AppDelegate.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Scene.h"
#include "engine/resource/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// What the game would see, written down step by step: a random draw and the clock every step,
// each touch, key and lifecycle event, and when a texture asked for at the first touch arrives.
class Trace {
public:
    explicit Trace(Engine& engine) : m_engine(engine) {}

    // Both runs call this, so they have the same scene and listeners, added in the same order. The
    // callbacks capture this, so the Trace must stay in place while they can still be called.
    void build(Director& director) {
        director.setDesignResolution({1024.f, 768.f}, ResolutionPolicy::FixedHeight);
        Scene* scene = Scene::create();
        director.runWithScene(scene);
        // Drawing a number in every step makes the trace sensitive to order: one draw too many or
        // too few shifts the numbers that follow.
        scene->schedule([this](float dt) { line("step " + std::to_string(m_engine.random().uniformInt(0, 999)) + " " + std::to_string(dt)); }, 0.f, "trace");

        auto* touches = TouchListener::create();
        touches->onTouchDown = [this](const Touch& t) {
            touch("down", t);
            // Only the first touch asks for the picture; the second finger would otherwise add
            // another load to the trace.
            if (!m_asked) {
                m_asked = true;
                TextureCache::getInstance().addImageAsync("picture.png", [this](Texture* texture) {
                    // line() stamps the arrival with frame and time, so a load that completes in
                    // another step of the replay makes the traces differ.
                    line(texture ? "texture " + std::to_string(texture->getPixelsWide()) : "no texture");
                });
            }
            return true;
        };
        touches->onTouchMove = [this](const Touch& t) { touch("move", t); };
        touches->onTouchUp = [this](const Touch& t) { touch("up", t); };
        touches->onTouchCancel = [this](const Touch& t) { touch("cancel", t); };
        EventDispatcher::getInstance().addListener(touches, scene);
        auto* keys = KeyListener::create();
        keys->onKeyDown = [this](KeyCode) { line("back"); };
        EventDispatcher::getInstance().addListener(keys, nullptr);
        auto* life = LifecycleListener::create([this](AppEvent e) { line("app " + std::to_string(static_cast<int>(e))); });
        EventDispatcher::getInstance().addListener(life, nullptr);
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    void line(const std::string& what) {
        // Rounds to the nearest millisecond: 0.016667 s becomes 17. Differences too small to
        // change the rounded value do not show.
        const auto ms = static_cast<long long>(m_engine.clock().now() * 1000.0 + 0.5);
        m_lines.push_back(std::to_string(Director::getInstance().getFrameCount()) + " @" + std::to_string(ms) + "ms " + what);
    }
    void touch(const char* what, const Touch& t) {
        line(std::string(what) + " " + std::to_string(t.getId()) + " " + std::to_string(t.getLocation().x) + "," +
             std::to_string(t.getLocation().y));
    }

    Engine& m_engine;
    bool m_asked = false;
    std::vector<std::string> m_lines;
};

// A temporary folder that lives as long as the object. The clock reading in its name keeps folders
// of different runs apart.
class Folder {
public:
    Folder() : m_path(fs::temp_directory_path() / ("gravok-replay-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::create_directories(m_path);
    }
    ~Folder() {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

} // namespace

TEST(Replay, ARecordedDesktopRunReplaysHeadlessFrameForFrame) {
    Folder assets;
    {
        Image picture;
        picture.width = 24;
        picture.height = 12;
        // Four bytes per pixel, 1152 in all. The width of 24 is what the trace later reports as
        // "texture 24".
        picture.rgba.assign(24 * 12 * 4, 200);
        ASSERT_TRUE(sdl::SdlImageDecoder::savePng(picture, assets.path() + "/picture.png"));
    }

    // These three are copied out of the block below, whose end destroys the desktop platform
    // before the headless one is created. Trace reaches the director, dispatcher and texture cache
    // through getInstance(), so the two runs must not overlap.
    std::vector<std::string> desktopTrace;
    InputLog recorded;
    uint64_t desktopFrames = 0;
    {
        sdl::SdlConfig config;
        config.engine.assetRoots = {assets.path()};
        config.engine.writableDir = assets.path() + "/";
        config.window.width = 800;
        config.window.height = 600;
        config.window.hidden = true;
        // Without vsync a frame does not wait for the display; the test chooses each frame's
        // length through the argument of frame().
        config.window.vsync = false;
        config.recordInput = true;
        sdl::SdlPlatform platform(config);
        std::string error;
        ASSERT_TRUE(platform.open(error)) << error;
        Trace trace(platform.engine());
        trace.build(platform.director());
        const Uint32 window = SDL_GetWindowID(platform.window().handle());
        // SDL_PushEvent copies the event into its queue, so passing the address of the parameter
        // is enough.
        auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
        auto mouse = [&](Uint32 type, int x, int y) {
            SDL_Event e{};
            e.type = type;
            // SDL_Event is a union, and windowID lies at the same place in its button and motion
            // structs, so setting it through e.button serves both kinds.
            e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = window;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = x;
                e.motion.y = y;
            } else {
                e.button.x = x;
                e.button.y = y;
            }
            push(e);
        };
        auto windowEvent = [&](Uint8 what) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = what;
            e.window.windowID = window;
            push(e);
        };
        // Frames of every length a desktop gives, with input between them.
        platform.frame(1.f / 60.f);
        // Pushed events wait in SDL's queue, so the press belongs to the 0.1 s frame that follows,
        // not to the one before.
        mouse(SDL_MOUSEBUTTONDOWN, 100, 500);
        platform.frame(0.1f);
        mouse(SDL_MOUSEMOTION, 130, 480);
        platform.frame(1.f / 144.f);
        platform.frame(1.f / 144.f);
        {
            SDL_Event e{};
            e.type = SDL_FINGERDOWN;
            e.tfinger.fingerId = 7;
            // Finger positions are fractions of the window: 0.75 and 0.5 mean 600, 300 in 800 x
            // 600. The mouse button is still down, so this is a second touch, and the trace
            // expects it as touch 1, not 7.
            e.tfinger.x = 0.75f;
            e.tfinger.y = 0.5f;
            push(e);
        }
        platform.frame(0.35f);  // a hitch: eight steps and the rest carried
        // Ends the mouse touch, so that only the finger is left to be cancelled when the focus
        // goes.
        mouse(SDL_MOUSEBUTTONUP, 140, 470);
        // A frame of zero length, to cover input that arrives when no time has passed.
        platform.frame(0.f);
        windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        platform.frame(0.5f);  // in the background: nothing steps
        windowEvent(SDL_WINDOWEVENT_RESTORED);
        windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // the finger still held is cancelled
        {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            push(e);
        }
        platform.frame(0.05f);
        for (int i = 0; i < 5; ++i) platform.frame(1.f / 60.f);
        desktopTrace = trace.lines();
        recorded = platform.recording();
        desktopFrames = platform.director().getFrameCount();
    }
    // The count is of steps, not of frame() calls, of which there are only 13. The check also
    // keeps the comparison below from passing on two nearly empty traces.
    ASSERT_GT(desktopFrames, 20u);
    ASSERT_EQ(recorded.seed != 0, true);

    // Through the file format, as gravok-sim reads it.
    InputLog replayed;
    std::string error;
    ASSERT_TRUE(InputLog::parse(recorded.toText(), replayed, error)) << error;
    EXPECT_EQ(replayed.events, recorded.events);

    HeadlessConfig config;
    // The same folder as in the desktop run, so the same picture is there to load. It is declared
    // first and outlives both platforms.
    config.engine.assetRoots = {assets.path()};
    config.engine.writableDir = assets.path() + "/";
    HeadlessPlatform headless(config);
    // The log is handed over before the trace is built and before the first step draws a number.
    headless.replay(replayed);
    Trace trace(headless.engine());
    trace.build(headless.director());
    // Runs until the step counts match, whatever frame lengths the desktop had. The guard turns a
    // run that stops advancing into a failed comparison instead of an endless loop.
    for (int guard = 0; guard < 1000 && headless.director().getFrameCount() < desktopFrames; ++guard)
        headless.stepFrame(1.f / 60.f);
    EXPECT_TRUE(headless.isReplayDone());
    EXPECT_EQ(trace.lines(), desktopTrace);
    // Setting this variable prints the trace, which helps to find the step where two runs part.
    if (std::getenv("GRAVOK_TEST_LOG"))
        for (const auto& l : desktopTrace) std::fprintf(stderr, "%s\n", l.c_str());
    // The trace holds what it should: the load, both touches, the cancel and the background.
    auto has = [&](const std::string& part) {
        return std::any_of(desktopTrace.begin(), desktopTrace.end(), [&](const auto& l) { return l.find(part) != std::string::npos; });
    };
    // Equal traces prove nothing about an event that both lack, so each kind is looked for by a
    // fragment of its line.
    for (const char* part : {"texture 24", "down 0", "down 1", "cancel 1", "app 0", "app 1", "back"}) EXPECT_TRUE(has(part)) << part;
}

// Compares the file with the recording in memory while the platform is still alive, so nothing
// written only at shutdown can make it pass.
TEST(Replay, TheRecordingIsOnDiskAsTheRunGoesSoACrashKeepsItsInput) {
    // The least an application can be: launch() needs a delegate, and returning true lets the
    // start succeed.
    struct Idle : AppDelegate {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    } app;
    Folder folder;
    const std::string file = folder.path() + "/run.rec";
    sdl::SdlConfig config;
    config.engine.writableDir = folder.path() + "/";
    config.window.width = 320;
    config.window.height = 240;
    config.window.hidden = true;
    config.window.vsync = false;
    config.recordInputPath = file;
    sdl::SdlPlatform platform(config);
    std::string error;
    ASSERT_TRUE(platform.open(error)) << error;
    SeededRandomSource seeded(4242);
    // The source is replaced after opening, so the file must carry 4242 and not a seed chosen
    // earlier.
    platform.engine().setRandomSource(seeded);  // after opening, as gravok --seed does
    ASSERT_TRUE(platform.launch(app));
    platform.director().runWithScene(Scene::create());
    platform.frame(1.f / 60.f);
    // Queued between the two frames, so the recording holds a frame without this input and then
    // one with it.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    platform.frame(1.f / 60.f);

    // The run has not ended: what is on disk already reads as the input so far.
    InputLog onDisk;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string text;
    // The character is kept as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(in);
    ASSERT_TRUE(InputLog::parse(text, onDisk, error)) << error << "\n" << text;
    EXPECT_EQ(onDisk.seed, 4242u);
    EXPECT_EQ(onDisk.events, platform.recording().events);
    // Two empty logs would also be equal, so the key press must really be there.
    EXPECT_FALSE(onDisk.events.empty());
    // Text equality is stricter than equal events: a missing tail or a differing header line would
    // show here.
    EXPECT_EQ(text, platform.recording().toText());
}
