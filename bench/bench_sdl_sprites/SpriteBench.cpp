// How many moving, alpha-blended 32 x 32 sprites fit in a 60 fps frame: the engine's scene drawn
// by the OpenGL device, beside a plain SDL_Renderer loop drawing the same sprites, in one run.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "backends/sdl/SdlPlatform.h"
#include "engine/app/AppDelegate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/TextureCache.h"

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;
// 32 by default; --side 8 moves the bottleneck from filling pixels to handling sprites.
int s_side = 32;

struct Mover {
    float x, y, vx, vy;
};

// --whole-pixels: the sprites move by whole pixels (a scrolling tile map, a HUD), in both loops.
bool s_wholePixels = false;

std::vector<Mover> wholePixels(std::vector<Mover> movers) {
    for (Mover& m : movers) {
        m.x = std::round(m.x), m.y = std::round(m.y);
        m.vx = m.vx < 0 ? std::floor(m.vx) : std::ceil(m.vx);
        m.vy = m.vy < 0 ? std::floor(m.vy) : std::ceil(m.vy);
    }
    return movers;
}

std::vector<Mover> makeMovers(int count) {
    std::vector<Mover> movers(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (Mover& m : movers) m = {next() * (WIDTH - s_side), next() * (HEIGHT - s_side), next() * 4.f - 2.f, next() * 4.f - 2.f};
    return s_wholePixels ? wholePixels(std::move(movers)) : movers;
}

void move(Mover& m) {
    m.x += m.vx;
    m.y += m.vy;
    if (m.x < 0 || m.x > WIDTH - s_side) m.vx = -m.vx;
    if (m.y < 0 || m.y > HEIGHT - s_side) m.vy = -m.vy;
}

// A soft ball: most of its pixels are partly transparent, so blending is really exercised.
std::vector<uint8_t> ballPixels() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < s_side; ++y)
        for (int x = 0; x < s_side; ++x) {
            const float d = std::hypot(x + 0.5f - s_side / 2.f, y + 0.5f - s_side / 2.f) / (s_side / 2.f);
            const auto a = static_cast<uint8_t>(std::clamp(1.f - d, 0.f, 1.f) * 255.f);
            rgba.insert(rgba.end(), {255, static_cast<uint8_t>(120 + x * 4), static_cast<uint8_t>(40 + y * 6), a});
        }
    return rgba;
}

using Clock = std::chrono::steady_clock;

// Mean milliseconds per frame over `frames` frames after a warm-up.
double timeFrames(const std::function<void()>& frame, int frames) {
    for (int i = 0; i < 10; ++i) frame();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// The machine may be shared: each point is the best of three runs, and the two loops are
// measured in turns at every count so that a change of load hits both alike.
double bestOfThree(const std::function<double(int)>& msPerFrame, int n) {
    double best = msPerFrame(n);
    for (int i = 0; i < 2; ++i) best = std::min(best, msPerFrame(n));
    return best;
}

struct Curve {
    std::vector<std::pair<int, double>> points;  // sprites, ms per frame
    bool over(double budgetMs) const { return !points.empty() && points.back().second > budgetMs; }
    // The count where the frame time crosses the budget, interpolated between two measured points.
    double countAt(double budgetMs) const {
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].second > budgetMs && points[i - 1].second <= budgetMs) {
                const auto [n0, t0] = points[i - 1];
                const auto [n1, t1] = points[i];
                return n0 + (n1 - n0) * (budgetMs - t0) / (t1 - t0);
            }
        return points.empty() || points.front().second > budgetMs ? 0.0 : points.back().first;
    }
};

// Bilinear like the engine's textures unless --sdl-nearest asks for SDL's default filter.
bool s_sdlNearest = false;

double plainSdlFrame(int count, int frames) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, s_sdlNearest ? "nearest" : "linear");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // naming a driver would otherwise turn batching off
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL keeps GL attributes between windows: without this the plain loop would inherit the
    // stencil the engine's window asked for. It needs nothing but colour.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("plain SDL_Renderer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                                          HEIGHT, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sdl_sprite_bench: no SDL renderer: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::vector<uint8_t> pixels = ballPixels();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), s_side, s_side, 32, s_side * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<Mover> movers = makeMovers(count);
    const double ms = timeFrames(
        [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            for (Mover& m : movers) {
                move(m);
                const SDL_FRect dst{m.x, m.y, static_cast<float>(s_side), static_cast<float>(s_side)};
                SDL_RenderCopyF(renderer, texture, nullptr, &dst);
            }
            SDL_RenderPresent(renderer);
        },
        frames);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return ms;
}

class NoApp final : public engine::AppDelegate {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

double engineFrame(int count, int frames) {
    engine::sdl::SdlConfig config;
    config.window.width = WIDTH;
    config.window.height = HEIGHT;
    config.window.vsync = false;
    config.window.resizable = false;
    engine::sdl::SdlPlatform platform(config);
    std::string error;
    if (!platform.open(error)) {
        std::fprintf(stderr, "sdl_sprite_bench: %s\n", error.c_str());
        std::exit(1);
    }
    NoApp app;
    platform.launch(app);
    engine::Director& director = platform.director();
    director.setDesignResolution({static_cast<float>(WIDTH), static_cast<float>(HEIGHT)},
                                 engine::ResolutionPolicy::FixedWidth);
    engine::Image image;
    image.width = image.height = s_side;
    image.rgba = ballPixels();
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(image, "bench/ball");

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    std::vector<Mover> movers = makeMovers(count);
    std::vector<engine::Sprite*> sprites;
    sprites.reserve(movers.size());
    for (const Mover& m : movers) {
        engine::Sprite* s = engine::Sprite::createWithTexture(texture);
        s->setAnchorPoint({0.f, 0.f});
        s->setPosition(m.x, m.y);
        layer->addChild(s);
        sprites.push_back(s);
    }
    // The same per-sprite work as the plain loop: move every sprite once per frame.
    layer->schedule(
        [&](float) {
            for (size_t i = 0; i < movers.size(); ++i) {
                move(movers[i]);
                sprites[i]->setPosition(movers[i].x, movers[i].y);
            }
        },
        0.f, "move");
    director.runWithScene(scene);
    return timeFrames([&] { platform.frame(1.f / 60.f); }, frames);
}

} // namespace

int main(int argc, char** argv) {
    int frames = 60;
    double budget = 1000.0 / 60.0;
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "0";
        if (arg == "--frames") frames = std::max(10, std::atoi(value)), ++i;
        if (arg == "--budget-ms") budget = std::atof(value), ++i;
        if (arg == "--only") only = std::atoi(value), ++i;  // time N sprites once, for profiling
        if (arg == "--sdl-nearest") s_sdlNearest = true;
        if (arg == "--whole-pixels") s_wholePixels = true;
        if (arg == "--side") s_side = std::clamp(std::atoi(value), 2, 256), ++i;
    }
    engine::Log::setMinimumLevel(engine::LogLevel::Error);  // one "no sound device" per probe is noise
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_sprite_bench: no display (%s)\n", SDL_GetError());
        return 1;
    }
    if (only > 0) {
        const char* which = std::getenv("SPRITE_BENCH_ONLY");  // "sdl" or "engine" to profile one side
        const std::string side = which ? which : "";
        if (side != "engine") std::printf("%d sprites: SDL_Renderer %.2f ms\n", only, plainSdlFrame(only, frames));
        if (side != "sdl") std::printf("%d sprites: engine %.2f ms\n", only, engineFrame(only, frames));
        return 0;
    }
    std::printf("sprites per frame within %.2f ms, best of 3 x %d frames per point, %d x %d, alpha-blended, moving by %s pixels, "
                "SDL filter %s\n",
                budget, frames, s_side, s_side, s_wholePixels ? "whole" : "fractional", s_sdlNearest ? "nearest" : "linear");
    Curve plain, ours;
    const int step = s_side >= 24 ? 1000 : 5000;
    for (int n = step; n <= 400000 && !(plain.over(budget) && ours.over(budget)); n += step) {
        std::printf("  %6d sprites:", n);
        if (!plain.over(budget)) {
            plain.points.emplace_back(n, bestOfThree([&](int k) { return plainSdlFrame(k, frames); }, n));
            std::printf("  SDL_Renderer %6.2f ms", plain.points.back().second);
        }
        if (!ours.over(budget)) {
            ours.points.emplace_back(n, bestOfThree([&](int k) { return engineFrame(k, frames); }, n));
            std::printf("  engine %6.2f ms", ours.points.back().second);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const double plainCount = plain.countAt(budget), oursCount = ours.countAt(budget);
    std::printf("plain SDL_Renderer loop: %.0f sprites\nengine scene + GL device: %.0f sprites\nratio: %.2f x\n",
                plainCount, oursCount, plainCount > 0 ? oursCount / plainCount : 0.0);
    return 0;
}
