// A click on the gallery's button, through a real window whose size is not the design size: the
// click must land on the button and its sound must reach the mixer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Gallery.h"
#include "GalleryApp.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/director/Director.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"

using gravok::gallery::Gallery;

namespace {

// Runs the gallery in a hidden SDL window and drives it through SDL's event queue. Clicks and keys
// are only queued by the tests; the next call to frame() takes them in, so each check of their
// effect must come after a frame.
class GalleryInput : public ::testing::Test {
protected:
    void SetUp() override {
        m_writable = std::filesystem::temp_directory_path() / ("gravok-click-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_writable);
        engine::sdl::SdlConfig config;
        config.engine.assetRoots = {GRAVOK_ASSET_DIR};
        config.engine.writableDir = m_writable.string() + "/";
        config.window.hidden = true;
        config.window.vsync = false;  // 1136 x 640: 1.109 pixels per design unit
        config.requireAudio = true;   // ctest's dummy driver
        m_platform = std::make_unique<engine::sdl::SdlPlatform>(config);
        std::string error;
        ASSERT_TRUE(m_platform->open(error)) << error;
        ASSERT_TRUE(m_platform->launch(m_app));
        // One frame before any test, so that the running scene and the voice count are read from a
        // gallery already under way.
        m_platform->frame(1.f / 60.f);
    }
    void TearDown() override {
        // The platform goes first because it was given this folder to write to.
        m_platform.reset();
        std::filesystem::remove_all(m_writable);
    }

    // A left click at a point in design units.
    void click(engine::Vec2 at) {
        // Undoes the engine's mapping from window to design units. Design y grows upwards and
        // SDL's downwards, so y is measured from the visible top before scaling: at 1.109, a point
        // 100 units below the top becomes pixel row 110.
        engine::Director& director = m_platform->director();
        const float scale = director.getContentScale();
        const Uint32 window = SDL_GetWindowID(m_platform->window().handle());
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = window;
            e.button.x = static_cast<int>(at.x * scale);
            e.button.y = static_cast<int>((director.getVisibleSize().height - at.y) * scale);
            SDL_PushEvent(&e);
        }
    }

    std::filesystem::path m_writable;
    gravok::gallery::GalleryApp m_app;
    // Declared after m_app, so it is also destroyed before the app it was launched with.
    std::unique_ptr<engine::sdl::SdlPlatform> m_platform;
};

TEST_F(GalleryInput, ClickOnTheButtonPlaysItsSound) {
    const engine::Vec2 button = Gallery::contentCentre(Gallery::BUTTON, m_platform->director().getVisibleSize());
    click({button.x, button.y - 6.f});
    // The click is still waiting in the queue here, so this count does not include its sound.
    const size_t before = m_platform->audio().voiceCount();  // the gallery's music
    m_platform->frame(1.f / 60.f);
    EXPECT_EQ(m_platform->audio().voiceCount(), before + 1);
}

TEST_F(GalleryInput, TitleButtonSlidesToTheWidgetPageAndBackKeyReturnsThenQuits) {
    engine::Director& director = m_platform->director();
    engine::Scene* nodes = director.getRunningScene();
    const engine::Size visible = director.getVisibleSize();
    click({visible.width - 76.f, visible.height - Gallery::TITLE_HEIGHT / 2.f});
    m_platform->frame(1.f / 60.f);
    EXPECT_TRUE(director.isInTransition());
    // Thirty frames of 1/60 s make 0.5 s, enough to outlast the slide.
    for (int i = 0; i < 30; ++i) m_platform->frame(1.f / 60.f);  // the 0.4 s slide-in
    ASSERT_FALSE(director.isInTransition());
    EXPECT_NE(director.getRunningScene(), nodes);
    EXPECT_NE(engine::findWidget(director.getRunningScene(), "GalleryWidgets"), nullptr);

    auto pressBack = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    };
    pressBack();  // the widget page goes back to the nodes
    m_platform->frame(1.f / 60.f);
    for (int i = 0; i < 30; ++i) m_platform->frame(1.f / 60.f);
    // The page is told by its content, so the check does not depend on the nodes scene being the
    // same object as before.
    EXPECT_EQ(engine::findWidget(director.getRunningScene(), "GalleryWidgets"), nullptr);
    EXPECT_FALSE(director.hasEnded());
    pressBack();  // the first page quits
    // frame() returns false in the very frame that handles the key, which is how a caller's loop
    // learns to stop.
    EXPECT_FALSE(m_platform->frame(1.f / 60.f));
    EXPECT_TRUE(director.hasEnded());
}

} // namespace
