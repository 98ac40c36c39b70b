/*
 * Runs a game scene on the SDL backend, then reads its saved PNG back into a surface that the
 * sampling helpers address with y counted from the bottom. The surface belongs to the caller until
 * release().
 */
#include "GameScreenshot.h"

#include "backends/sdl/SdlPlatform.h"
#include "core/GameStatics.h"

#include <SDL_image.h>
#include <filesystem>
#include <unistd.h>

namespace gravok::test {

void Screenshot::rgb(int x, int y, int& r, int& g, int& b) const {
    r = g = b = 0;
    if (!surface) return;
    // SDL rows run from the top: in a 640-high picture y = 0 becomes row 639, and y = 640 becomes
    // -1, which the check below rejects.
    y = surface->h - 1 - y;
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return;
    const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    r = p[0];
    g = p[1];
    b = p[2];
}

double Screenshot::brightness(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int r = 0, g = 0, b = 0;
            rgb(x, y, r, g, b);
            sum += (r + g + b) / 3.0;
            ++n;
        }
    // Points outside the picture count as black and lower the mean; an empty rectangle gives 0.
    return n ? sum / n : 0;
}

void Screenshot::release() {
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

Screenshot captureGame(engine::AppDelegate& app, int width, int height, uint64_t frames,
                       const std::string& fileName, engine::StoreFiles* storeFiles) {
    Screenshot shot;
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(GRAVOK_SCREENSHOT_DIR);
    shot.path = std::string(GRAVOK_SCREENSHOT_DIR) + "/" + fileName;
    engine::sdl::SdlConfig config;
    config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
    config.engine.writableDir = dir.string() + "/";
    config.engine.storeFiles = storeFiles;
    config.window.width = width;
    config.window.height = height;
    config.maxFrames = frames;
    config.screenshotPath = shot.path;
    GameStatics::resetAll();
    {
        engine::sdl::SdlPlatform platform(config);
        if (platform.open(shot.error)) shot.status = platform.run(app);
        // Still inside the block, so the game's statics are reset before the platform is
        // destroyed.
        GameStatics::resetAll();
    }
    std::filesystem::remove_all(dir);
    // A failed open leaves status at -1, so surface stays null.
    if (shot.status != 0) return shot;
    if (SDL_Surface* loaded = IMG_Load(shot.path.c_str())) {
        // Fixes the bytes as R, G, B, A, which rgb() relies on, whatever format the PNG loaded in.
        shot.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    return shot;
}

} // namespace gravok::test
