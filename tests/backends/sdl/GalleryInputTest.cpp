// A click on the gallery's button, through a real window whose size is not the design size: the
// click must land on the button and its sound must reach the mixer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <string>

#include "Gallery.h"
#include "GalleryApp.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/director/Director.h"

using gravok::gallery::Gallery;

namespace {

TEST(GalleryInput, ClickOnTheButtonPlaysItsSound) {
    const auto writable = std::filesystem::temp_directory_path() / ("gravok-click-" + std::to_string(::getpid()));
    std::filesystem::create_directories(writable);
    engine::sdl::SdlConfig config;
    config.engine.assetRoots = {GRAVOK_ASSET_DIR};
    config.engine.writableDir = writable.string() + "/";
    config.window.hidden = true;
    config.window.vsync = false;  // 1136 x 640: 1.109 pixels per design unit
    config.requireAudio = true;   // ctest's dummy driver
    {
        engine::sdl::SdlPlatform platform(config);
        std::string error;
        ASSERT_TRUE(platform.open(error)) << error;
        gravok::gallery::GalleryApp app;
        ASSERT_TRUE(platform.launch(app));
        platform.frame(1.f / 60.f);

        engine::Director& director = platform.director();
        const engine::Vec2 button = Gallery::contentCentre(Gallery::BUTTON, director.getVisibleSize());
        const float scale = director.getContentScale();
        const int x = static_cast<int>(button.x * scale);
        const int y = static_cast<int>((director.getVisibleSize().height - (button.y - 6.f)) * scale);
        const Uint32 window = SDL_GetWindowID(platform.window().handle());
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = window;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        EXPECT_EQ(Mix_Playing(-1), 0);
        platform.frame(1.f / 60.f);
        EXPECT_EQ(Mix_Playing(-1), 1);
    }
    std::filesystem::remove_all(writable);
}

} // namespace
