/*
 * Turns PNG or JPEG bytes held in memory into tightly packed RGBA rows, and writes such rows back
 * out as a PNG file. Decoding wraps the bytes in a read-only SDL stream, picks the loader from
 * their signature, converts the resulting surface to one pixel format and copies it into the
 * caller's image. The constructor starts SDL_image's loaders and the destructor releases them;
 * decode keeps nothing between calls.
 */
#include "backends/sdl/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "engine/base/Log.h"

namespace engine::sdl {

namespace {

// A whole JPEG ends with its end-of-image marker (FF D9), at most followed by zero padding.
bool endsWithJpegEnd(std::span<const uint8_t> bytes) {
    // Stopping at two bytes keeps both reads below in range. FF D9 00 00 shrinks from 4 to 2 and
    // matches; an empty span fails the length test.
    size_t end = bytes.size();
    while (end > 2 && bytes[end - 1] == 0x00)
        --end;
    return end >= 2 && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9;
}

} // namespace

SdlImageDecoder::SdlImageDecoder() {
    const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    const int got = IMG_Init(wanted);
    if ((got & wanted) != wanted) logWarning(std::string("SDL_image: PNG or JPEG support missing: ") + IMG_GetError());
    // One loader of the two is enough to owe SDL_image an IMG_Quit.
    m_initialised = got != 0;
}

SdlImageDecoder::~SdlImageDecoder() {
    if (m_initialised) IMG_Quit();
}

bool SdlImageDecoder::decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) {
    out = Image{};
    // SDL takes the length as an int, so a larger buffer cannot be described to it.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    // Only the formats the asset pack ships; the bytes' own signature decides, not the name.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_Surface* loaded = nullptr;
    // SDL_image's signature checks put the stream back where it was, so the next check and the
    // loader still read from the first byte.
    const bool jpeg = IMG_isJPG(rw);
    if (IMG_isPNG(rw))
        loaded = IMG_LoadTyped_RW(rw, 0, "PNG");
    else if (jpeg)
        loaded = IMG_LoadTyped_RW(rw, 0, "JPG");
    // The loaders were passed 0 for freesrc, so the stream is closed here, once, whichever branch
    // ran. The surface has its own pixels by now.
    SDL_RWclose(rw);
    // libjpeg pads a JPEG cut short with grey and SDL_image calls it a success: say so, once.
    if (loaded && jpeg && !endsWithJpegEnd(bytes))
        logWarning("image " + std::string(nameHint) + " is cut short (its JPEG data has no end marker); it is drawn as far as it goes");
    if (!loaded) {
        logWarning("image " + std::string(nameHint) + " could not be decoded" +
                   (IMG_GetError()[0] ? std::string(": ") + IMG_GetError() : std::string()));
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness, whatever layout the
    // file had (palette, grey, RGB).
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        logWarning("image " + std::string(nameHint) + " could not be converted to RGBA");
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    // SDL may pad its rows, so pitch can exceed width * 4 and a single copy would skew the
    // picture. At width 3, output row 2 starts at byte 24, but at 2 * pitch in the surface.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * row], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out.valid();
}

bool SdlImageDecoder::savePng(const Image& image, const std::string& path) {
    if (!image.valid() || !image.hasPixels()) return false;
    // The surface borrows the image's pixels instead of copying them: freeing it leaves them
    // alone, and the cast only satisfies SDL's signature, as saving just reads them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!ok) logWarning("could not write " + path + ": " + IMG_GetError());
    return ok;
}

} // namespace engine::sdl
