// gravok-web: the game in a web page. Reads its options from the page's address, runs the engine
// on the browser backend and gives the page's own tests a few read-only questions to ask.
#include "AppOptions.h"
#include "DesktopHostBridge.h"
#include "FirstScene.h"
#include "GalleryApp.h"
#include "WindowFocus.h"
#include "backends/web/WebPlatform.h"
#include "battle/BattleField.h"
#include "battle/BattleKeys.h"
#include "core/AppDelegate.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/audio/Audio.h"
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

extern "C" void gravok_page_failed(const char* message); // WebLibrary.js: the page shows it

namespace {

// The pack is packed into the page at this folder; the writable folder is the one the page
// reads from the browser's storage before main runs (backends/web/WebStorage.pre.js).
constexpr const char* ASSET_ROOT = "/assets";
constexpr const char* WRITABLE_DIR = "/save";
constexpr const char* DEFAULT_FONT = "/assets/Fonts/wqy-microhei.ttc";

std::unique_ptr<engine::web::WebPlatform> s_platform;
std::unique_ptr<gravok::gallery::GalleryApp> s_gallery;
std::unique_ptr<gravok::app::WindowFocus> s_focus;
std::string s_answer;

void fail(const std::string& message) {
    engine::logError(message);
    gravok_page_failed(message.c_str());
}

} // namespace

extern "C" {

// {"frames":N,"scene":"title|loading|menu|battle|other","coin":N,"crystal":N,"stage":N,
// "lesson":N,"music":0|1,"playing":0|1,"paused":0|1,"stepped":N,"lost":0|1,"restores":N,
// "focus":"name","idle":N}:
// where the game is and what the profile holds (frames: drawn; stepped: engine steps; lesson:
// the tutorial's stored step; playing: background music is on; paused: the director is; lost:
// the WebGL context is; restores: contexts restored; focus: the widget a game pad's focus is
// on; idle: animation frames that ran no step), for the page test. Reads only.
EMSCRIPTEN_KEEPALIVE const char* gravok_test_state() {
    std::string scene = "other";
    if (Loading::s_ptrLoading)
        scene = "loading";
    else if (BattleField::s_ptrBattleField)
        scene = "battle";
    else if (MainMenu::s_ptrMainMenu)
        scene = "menu";
    else if (s_platform && s_platform->director().getRunningScene() &&
             engine::findWidget(s_platform->director().getRunningScene(), "ButtonPlay"))
        scene = "title";
    const Player* player = Player::getInstance();
    const bool playing = s_platform && engine::Audio::getInstance().isBackgroundMusicPlaying();
    std::string focus;
    if (engine::Widget* focused = s_platform ? s_platform->pad().focus().focused() : nullptr) focus = focused->getName();
    // Layout names are plain words; anything else would break the answer's JSON.
    std::erase_if(focus, [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
    const bool paused = s_platform && s_platform->director().isPaused();
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  R"({"frames":%llu,"scene":"%s","coin":%d,"crystal":%d,"stage":%d,"lesson":%d,"music":%d,)"
                  R"("playing":%d,"paused":%d,"stepped":%llu,"lost":%d,"restores":%d,"focus":"%s","idle":%llu})",
                  static_cast<unsigned long long>(s_platform ? s_platform->framesDrawn() : 0), scene.c_str(),
                  player ? player->Coin() : 0, player ? player->Crystal() : 0, player ? player->Stage() : 0,
                  player ? player->TutorialStep() : 0, player && player->MusicEffect() ? 1 : 0, playing ? 1 : 0,
                  paused ? 1 : 0, static_cast<unsigned long long>(s_platform ? s_platform->framesStepped() : 0),
                  s_platform && s_platform->isContextLost() ? 1 : 0, s_platform ? s_platform->contextRestores() : 0,
                  focus.c_str(), static_cast<unsigned long long>(s_platform ? s_platform->framesWithoutStep() : 0));
    s_answer = buffer;
    return s_answer.c_str();
}

// "x,y": the page position (CSS pixels) of the centre of the widget called `name` in the running
// scene, or "" when there is none or a tap would not reach it: it or a parent is hidden (a
// hidden widget that takes touches, like the menu's tab buttons over their strip, still counts).
// Reads only.
EMSCRIPTEN_KEEPALIVE const char* gravok_test_locate(const char* name) {
    s_answer.clear();
    if (!s_platform || !name) return s_answer.c_str();
    engine::Scene* scene = s_platform->director().getRunningScene();
    engine::Widget* widget = scene ? engine::findWidget(scene, name) : nullptr;
    if (!widget || (!widget->isVisible() && !widget->isTouchEnabled())) return s_answer.c_str();
    for (engine::Node* n = widget->getParent(); n; n = n->getParent())
        if (!n->isVisible()) return s_answer.c_str();
    const engine::Size size = widget->getContentSize();
    const engine::Vec2 centre = widget->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    const engine::Vec2 page = s_platform->designToPage(centre);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f", page.x, page.y);
    s_answer = buffer;
    return s_answer.c_str();
}

// Where the tutorial's prompt wants the next tap: "x,y" in page pixels (its hole's centre, or a
// point of its veil when a tap there moves on), "wait" while a prompt shows that moves on by
// itself or on something else, "" when no prompt shows. Reads only.
EMSCRIPTEN_KEEPALIVE const char* gravok_test_tutorial() {
    s_answer.clear();
    Tutorial* lesson = Tutorial::running();
    if (!s_platform || !lesson || !lesson->isShown()) return s_answer.c_str();
    const Tutorial::Prompt prompt = lesson->getPrompt();
    if (!prompt.veil || (!prompt.veilTapMovesOn && prompt.hole.size.width <= 0.f)) {
        s_answer = "wait";
        return s_answer.c_str();
    }
    const engine::Vec2 at =
        prompt.veilTapMovesOn ? prompt.veilPoint : engine::Vec2{prompt.hole.getMidX(), prompt.hole.getMidY()};
    const engine::Vec2 page = s_platform->designToPage(at);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f", page.x, page.y);
    s_answer = buffer;
    return s_answer.c_str();
}

// "1,2": the engine's ids of the touches down now, "" for none. Reads only.
EMSCRIPTEN_KEEPALIVE const char* gravok_test_touches() {
    s_answer.clear();
    if (!s_platform) return s_answer.c_str();
    for (int id : s_platform->touchIds()) s_answer += (s_answer.empty() ? "" : ",") + std::to_string(id);
    return s_answer.c_str();
}

} // extern "C"

int main(int argc, char** argv) {
    engine::web::WebPlatform::logToConsole();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    // The options come from the page's address: one that cannot be read is named in the console
    // and the page plays with the defaults rather than not at all.
    if (!AppOptionsParser::parse(AppOptionsParser::Program::Desktop, arguments, options, error)) {
        engine::logWarning("gravok: " + error + "; playing with the default options");
        options = AppOptions{};
    }

    engine::web::WebConfig config;
    config.engine.assetRoots.push_back(ASSET_ROOT);
    config.engine.writableDir = WRITABLE_DIR;
    config.defaultFont = DEFAULT_FONT;

    // Native initialisation before the engine, as on the phone: the stand-in host (analytics to
    // the console, the sandbox store answering 36 frames after a payment, on the page's one
    // thread) and the first scene. No crash capture: a page has no signals to catch.
    const auto store = SandboxStore::parseOption("--store=" + options.store);
    DesktopHostBridge::install(store ? *store : SandboxStore::Answer::Success,
                               DesktopHostBridge::StoreTiming::EngineFrames);
    gravok::app::chooseFirstScene(options);
    AppDelegate& game = GameStartup::nativeInit(config.engine.writableDir);

    s_platform = std::make_unique<engine::web::WebPlatform>(config);
    if (!s_platform->open(error)) {
        fail(error);
        DesktopHostBridge::uninstall();
        s_platform.reset();
        return 1;
    }
    // A page on a computer has a keyboard: the battle lists its keys there, not on a phone.
    BattleKeys::setShowKeyHint(EM_ASM_INT({ return window.matchMedia('(pointer: fine)').matches ? 1 : 0; }) != 0);
    static engine::SeededRandomSource seeded(options.seed);
    if (options.seedGiven) s_platform->engine().setRandomSource(seeded);

    // The page's focus reaches the game the way the phone's Java side reports the window's.
    s_focus = std::make_unique<gravok::app::WindowFocus>();
    bool launched = false;
    if (options.gallery) {
        const auto page = options.galleryPage == "widgets" ? gravok::gallery::GalleryApp::Page::Widgets
                                                           : gravok::gallery::GalleryApp::Page::Nodes;
        s_gallery = std::make_unique<gravok::gallery::GalleryApp>(page);
        launched = s_platform->run(*s_gallery);
    } else {
        launched = s_platform->run(game);
    }
    if (!launched) fail("the game could not start");
    // The page keeps running the frames; the engine and the game live on after main returns.
    return 0;
}
