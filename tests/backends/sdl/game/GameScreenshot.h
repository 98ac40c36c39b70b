// GameScreenshot: runs a game scene on the desktop backend for a few frames and reads back the picture it
// left.
#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>

namespace engine {
class AppDelegate;
class StoreFiles;
} // namespace engine

namespace gravok::test {

// The picture of one run, as RGBA rows from the top (SDL's order). Empty when the run failed.
struct Screenshot {
    SDL_Surface* surface = nullptr;
    int status = -1;   // the platform's exit status
    std::string path;  // the PNG, kept in the build's screenshots folder to be looked at
    std::string error; // why the window did not open, if it did not

    // The pixel at (x, y) with y up from the bottom, black outside the picture.
    void rgb(int x, int y, int& r, int& g, int& b) const;
    // The mean of red, green and blue over a rectangle (y up from the bottom).
    double brightness(int x0, int y0, int x1, int y1) const;
    void release();
};

// Opens a `width` x `height` window over the built asset pack and a scratch writable folder,
// launches `app` with every game static reset, draws `frames` frames and saves them as
// `fileName` in the screenshots folder. The store makes its file calls through `storeFiles`
// when given (a disk that fails).
Screenshot captureGame(engine::AppDelegate& app, int width, int height, uint64_t frames,
                       const std::string& fileName, engine::StoreFiles* storeFiles = nullptr);

} // namespace gravok::test
