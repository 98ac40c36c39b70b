// Runs `gravok --gallery --screenshot` like a person would and checks what the picture shows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Gallery.h"
#include "backends/sdl/TtfFontRasterizer.h"

using gravok::gallery::Gallery;

namespace {

// Starts the real program once for the whole suite, lets it save a picture, and loads that picture
// into a surface shared by the tests. Each test then samples pixels at positions worked out from
// the gallery's own layout functions and constants, so moving a cell does not break it. The window
// is asked for at the design size, which lets design units serve as pixels once y is turned over.
// If the program or the loading fails, SetUp stops each test before it touches the surface.
constexpr int WIDTH = 1024, HEIGHT = 614;  // the gallery's design size: one unit per pixel

struct Rgb {
    int r, g, b;
    // Compares channel by channel and allows a small difference for blending and rounding: with 6,
    // a red of 200 matches 194 to 206.
    bool near(engine::Color3B c, int tolerance = 6) const {
        return std::abs(r - c.r) <= tolerance && std::abs(g - c.g) <= tolerance && std::abs(b - c.b) <= tolerance;
    }
};

// Lets a failed check print the colour that was found.
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

class GalleryScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto dir = std::filesystem::temp_directory_path() / ("gravok-gallery-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        s_png = (dir / "gallery.png").string();
        // The paths are in single quotes so that the shell keeps any spaces in them.
        const std::string command = std::string("'") + GRAVOK_BINARY + "' --gallery --frames 5 --screenshot '" + s_png +
                                    "' --width " + std::to_string(WIDTH) + " --height " + std::to_string(HEIGHT) +
                                    " --writable '" + dir.string() + "/'";
        s_status = std::system(command.c_str());
        s_surface = IMG_Load(s_png.c_str());
        if (s_surface) {
            // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine; at()
            // relies on that order and on four bytes per pixel.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s_surface, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s_surface);
            s_surface = rgba;
        }
    }
    static void TearDownTestSuite() {
        if (s_surface) SDL_FreeSurface(s_surface);
        s_surface = nullptr;
        std::filesystem::remove_all(std::filesystem::path(s_png).parent_path());
    }
    void SetUp() override {
        ASSERT_EQ(s_status, 0) << "gravok failed";
        ASSERT_NE(s_surface, nullptr) << "no screenshot at " << s_png;
        ASSERT_EQ(s_surface->w, WIDTH);
        ASSERT_EQ(s_surface->h, HEIGHT);
    }

    // Design units (y up) relative to a cell's picture centre.
    static Rgb at(int cell, float dx, float dy) {
        const engine::Vec2 c = Gallery::contentCentre(cell, {WIDTH, HEIGHT});
        const int x = static_cast<int>(std::lround(c.x + dx));
        const int y = HEIGHT - 1 - static_cast<int>(std::lround(c.y + dy));
        const auto* p = static_cast<const uint8_t*>(s_surface->pixels) + y * s_surface->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Either stripe colour will do, so a probe need not know which stripe it hits.
    static bool isStripe(const Rgb& c) { return c.near(Gallery::MASK_CONTENT, 12) || c.near({200, 90, 30}, 12); }

    static inline std::string s_png;
    static inline int s_status = -1;
    static inline SDL_Surface* s_surface = nullptr;
};

TEST_F(GalleryScreenshotTest, TintedSpriteHasTheTintColour) {
    for (auto [dx, dy] : {std::pair{0.f, 0.f}, {-30.f, 30.f}, {30.f, -30.f}})
        EXPECT_TRUE(at(Gallery::TINTED, dx, dy).near(Gallery::TINT_COLOUR)) << at(Gallery::TINTED, dx, dy);
}

TEST_F(GalleryScreenshotTest, MaskHidesTheContentOutsideItsDisc) {
    // The stripes are a square; the disc mask cuts its corners away, the inverted one keeps only them.
    const float corner = Gallery::MASK_CONTENT_SIDE / 2.f - 4.f;
    EXPECT_TRUE(isStripe(at(Gallery::MASK, 0, 0))) << at(Gallery::MASK, 0, 0);
    EXPECT_TRUE(isStripe(at(Gallery::MASK, 0, 30))) << at(Gallery::MASK, 0, 30);
    for (auto [sx, sy] : {std::pair{1.f, 1.f}, {-1.f, 1.f}, {1.f, -1.f}, {-1.f, -1.f}}) {
        const Rgb hidden = at(Gallery::MASK, sx * corner, sy * corner);
        EXPECT_TRUE(hidden.near(Gallery::CELL_BACKGROUND)) << hidden;
        EXPECT_TRUE(isStripe(at(Gallery::MASK_INVERTED, sx * corner, sy * corner)));
    }
    EXPECT_TRUE(at(Gallery::MASK_INVERTED, 0, 0).near(Gallery::CELL_BACKGROUND)) << at(Gallery::MASK_INVERTED, 0, 0);
}

TEST_F(GalleryScreenshotTest, RadialProgressSweepsClockwiseFromTwelve) {
    // 70 %: from 12 o'clock clockwise to a little below 9 o'clock; the upper-left quarter stays empty.
    struct Probe {
        float dx, dy;
        bool filled;
    };
    // 70 % is 252 degrees clockwise from the top. (-20, -20) lies at 225 degrees and is filled;
    // (-20, 20) lies at 315 and is not. The last two probes sit about 6 degrees either side of 12
    // o'clock and catch a wrong start or direction.
    const Probe probes[] = {{20, 20, true}, {20, -20, true}, {-20, -20, true}, {-20, 20, false}, {-3, 30, false},
                            {3, 30, true}};
    for (const Probe& p : probes) {
        const Rgb c = at(Gallery::RADIAL, p.dx, p.dy);
        EXPECT_EQ(c.near(Gallery::RADIAL_COLOUR, 10), p.filled) << p.dx << ", " << p.dy << " " << c;
        if (!p.filled) {
            // Not being the sweep's colour is not enough: the empty part must show the cell behind
            // it.
            EXPECT_TRUE(c.near(Gallery::CELL_BACKGROUND)) << c;
        }
    }
}

TEST_F(GalleryScreenshotTest, ChineseCaptionIsDrawnWithRealGlyphs) {
    // Ink (bright pixels) in the label's box, against the same text rasterised here.
    int ink = 0;
    int quarterInk[4] = {0, 0, 0, 0};
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -62; dx < 62; ++dx) {
            const Rgb c = at(Gallery::LABEL_CHINESE, static_cast<float>(dx), static_cast<float>(dy));
            if (c.r > 160 && c.g > 160 && c.b > 160) {
                ++ink;
                ++quarterInk[(dx + 62) / 31];
            }
        }
    engine::sdl::TtfFontRasterizer fonts;
    engine::TextRequest request;
    request.text = "中文标题";
    request.fontSize = 28.f;
    engine::Image reference;
    ASSERT_TRUE(fonts.render(request, reference));
    int referenceInk = 0;
    // Starts at byte 3 and steps by 4 to read alpha only; each comparison adds 0 or 1.
    for (size_t i = 3; i < reference.rgba.size(); i += 4) referenceInk += reference.rgba[i] > 100;
    // The two counts use different measures, brightness and alpha, so the match is loose: for 1000
    // reference pixels, 601 to 1499 pass.
    EXPECT_GT(ink, referenceInk * 6 / 10);
    EXPECT_LT(ink, referenceInk * 15 / 10);
    // Four different characters, not four copies of a missing-glyph box.
    EXPECT_NE(quarterInk[0], quarterInk[1]);
    EXPECT_NE(quarterInk[1], quarterInk[2]);
    EXPECT_NE(quarterInk[2], quarterInk[3]);
}

} // namespace
