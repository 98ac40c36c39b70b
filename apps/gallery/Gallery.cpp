/*
 * Builds two demonstration pages for the engine: a grid of cells that each show one node, action
 * or armature feature, and a page of widgets read from a layout file. createScene first paints its
 * test pictures into the texture cache and loads the sprite sheet and armature, then lets fillCell
 * build each cell around its centre. Both pages share a title bar that switches between them and a
 * check that rebuilds the page when the window's size changes. Running state such as tap counts
 * and sweep times lives in the callbacks, so a rebuilt page starts afresh.
 */
#include "Gallery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/animation/Animate.h"
#include "engine/animation/Animation.h"
#include "engine/app/Engine.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/audio/Audio.h"
#include "engine/backend/FontRasterizer.h"
#include "engine/director/Director.h"
#include "engine/node/BitmapLabel.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/Label.h"
#include "engine/node/Layer.h"
#include "engine/node/MaskNode.h"
#include "engine/node/NineSlice.h"
#include "engine/node/RadialProgress.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteBatch.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"

using namespace engine;

namespace gravok::gallery {

namespace {

// Fonts of the asset pack; a label whose font is missing falls back to the backend's face.
const char* const CJK_FONT = "Fonts/wqy-microhei.ttc";
const char* const LATIN_FONT = "Fonts/CooperBlkBT.ttf";
constexpr Color3B CAPTION_COLOUR{200, 205, 215};
constexpr Color3B MASK_STRIPE{200, 90, 30};

// Entry n is the caption of cell n, so the order has to follow the cell numbers fillCell switches
// on. With too few entries the last ones would be null pointers.
const char* const CAPTIONS[Gallery::CELL_COUNT] = {
    "Sprite", "Tint", "Flip X", "Additive", "ColorLayer", "SpriteBatch", "NineSlice", "Animate",
    "Mask", "Mask inverted", "Mask nested", "Radial 70%", "Radial sweep", "Bar", "Label", "中文标签",
    "DigitLabel", "Wrapped text", "MoveTo/By", "RotateBy/To", "ScaleTo/By", "FadeOut/In", "TintTo/By", "Blink, Repeat",
    "JumpBy/To", "BezierBy/To", "Sequence", "Spawn", "EaseIn/Out", "Speed x3", "Show/Hide", "RemoveSelf",
    "Armature", "Speed 0.5, flip", "Frame event", "Bone display", "Sheet frames", "Trimmed frame", "BitmapLabel",
    "Button",
};

// The names the sheet cell cycles through. Its callback wraps at a literal 9, so a longer or
// shorter list needs that number changed too.
const char* const MONSTER_FRAMES[] = {"gallery_zombie.png", "gallery_goblin.png", "gallery_ghost.png",
                                      "gallery_vampire.png", "gallery_naga.png", "gallery_laser.png",
                                      "gallery_demon.png", "gallery_fire_dragon.png", "gallery_ice_dragon.png"};

// Scales `node` down so that its content fits a box of `side` units.
void fitInto(Node* node, float side) {
    // Only ever shrinks: a node of 152 x 100 in a box of 76 gets scale 0.5, and a smaller one
    // keeps the scale it had. An empty node is left alone too, so there is no division by zero.
    // The size is read unscaled, so a scale set before is replaced, not multiplied.
    const Size size = node->getContentSize();
    const float largest = std::max(size.width, size.height);
    if (largest > side) node->setScale(side / largest);
}

// --- pictures drawn at start-up, so the gallery needs nothing from the asset pack but fonts ----

using Shader = std::function<Color4B(float x, float y)>;  // pixel centre, y down

// Runs the shader once for each pixel, row by row from the top, and stores the result as four
// bytes in the order red, green, blue, alpha. The key alone decides whether a cached picture is
// reused, not the size or the shader, so each different picture needs its own key; disc puts its
// side into the key for that reason.
Texture* paint(const std::string& key, int w, int h, const Shader& shader) {
    // Painted once: a page laid out again (another window shape, a page switch) reuses them.
    if (Texture* painted = TextureCache::getInstance().getTextureForKey("gallery/" + key)) return painted;
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half a pixel is added to sample at the pixel's centre: the first column is x = 0.5,
            // and a 64-pixel picture is symmetric about 32.
            const Color4B c = shader(x + 0.5f, y + 0.5f);
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return TextureCache::getInstance().addImage(image, "gallery/" + key);
}

// Coverage of a disc of radius r centred at (cx, cy), smoothed over one pixel.
float discCoverage(float x, float y, float cx, float cy, float r) {
    // The edge fades over one pixel centred on the radius. For r = 29 the coverage is 1 up to a
    // distance of 28.5, 0.5 at 29 and 0 from 29.5 on.
    const float d = std::hypot(x - cx, y - cy);
    return std::clamp(r - d + 0.5f, 0.f, 1.f);
}

// Clamps before scaling, so values outside 0 to 1 cannot wrap around in the byte, and adds a half
// so that the cast rounds: 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

Texture* whiteSquare() {
    return paint("white", 64, 64, [](float, float) { return Color4B{255, 255, 255, 255}; });
}

Texture* disc(int side) {
    // Half a pixel short of the full half side, so the smoothed edge ends inside the picture. For
    // a side of 64 the radius is 31.5 and the coverage reaches 0 at 32.
    const float r = side / 2.f - 0.5f;
    return paint("disc" + std::to_string(side), side, side, [=](float x, float y) {
        return Color4B{255, 255, 255, toByte(discCoverage(x, y, side / 2.f, side / 2.f, r))};
    });
}

Texture* ball(const std::string& key, Color3B colour) {
    return paint(key, 64, 64, [=](float x, float y) {
        // Lit from the upper left, so that rotation and flips show.
        const float light = 1.f - std::min(1.f, std::hypot(x - 22.f, y - 20.f) / 50.f);
        // The shade runs from 0.45 on the far side to 1 at the highlight, and the squared light
        // adds white on top. At the brightest point a channel of 140 becomes 140 + 0.4 * 255 =
        // 242. The alpha is the smoothed disc, so the corners stay transparent.
        const float shade = 0.45f + 0.55f * light;
        return Color4B{toByte(colour.r / 255.f * shade + light * light * 0.4f),
                       toByte(colour.g / 255.f * shade + light * light * 0.4f),
                       toByte(colour.b / 255.f * shade + light * light * 0.4f),
                       toByte(discCoverage(x, y, 32.f, 32.f, 29.f))};
    });
}

Texture* arrow() {
    return paint("arrow", 64, 64, [](float x, float y) {
        const bool shaft = x >= 6.f && x <= 38.f && std::fabs(y - 32.f) <= 7.f;
        // The head's half height shrinks from 21.6 at x = 36 to 0 at the tip, x = 60. It overlaps
        // the shaft, which ends at 38, so no gap opens between them.
        const bool head = x >= 36.f && x <= 60.f && std::fabs(y - 32.f) <= (60.f - x) * 0.9f;
        return shaft || head ? Color4B{120, 220, 255, 255} : Color4B{0, 0, 0, 0};
    });
}

Texture* panel() {
    return paint("panel", 48, 48, [](float x, float y) {
        // Rounded frame: corners of radius 10, a 4-pixel light rim around a blue face.
        const float cx = std::clamp(x, 10.f, 38.f), cy = std::clamp(y, 10.f, 38.f);
        // The distance to the nearest point of the inner square from 10 to 38. It is 0 in the
        // middle, grows straight towards the sides and in circles at the corners, and that rounds
        // them. At (0.5, 0.5) it is about 13.4, so the pixel is transparent.
        const float d = std::hypot(x - cx, y - cy);
        const float coverage = std::clamp(10.f - d + 0.5f, 0.f, 1.f);
        // A distance above 6 leaves the outer 4 of the 10 border pixels as the rim, along the
        // sides and around the corners alike.
        const bool rim = d > 6.f || x < 4.f || x > 44.f || y < 4.f || y > 44.f;
        return rim ? Color4B{220, 224, 235, toByte(coverage)} : Color4B{70, 100, 170, 255};
    });
}

Texture* stripes(int side) {
    return paint("stripes", side, side, [](float x, float y) {
        // Equal sums of x and y lie on a diagonal, so the bands are slanted and 12 pixels wide
        // along each axis. Sums from 0 up to 12 take the mask content colour, the next 12 the
        // other one.
        const bool even = static_cast<int>(std::floor((x + y) / 12.f)) % 2 == 0;
        const Color3B c = even ? Gallery::MASK_CONTENT : MASK_STRIPE;
        return Color4B{c, 255};
    });
}

// 0-9 in one strip, drawn with the backend's font: the character map a DigitLabel reads.
Texture* digitStrip(int glyphWidth, int glyphHeight) {
    // Checked before drawing, because this strip is composed by hand and does not go through
    // paint. As there, the key ignores the glyph size.
    if (Texture* painted = TextureCache::getInstance().getTextureForKey("gallery/digits")) return painted;
    Image strip;
    strip.width = glyphWidth * 10;
    strip.height = glyphHeight;
    // Starts fully transparent, so a digit the rasterizer fails on leaves an empty slot and the
    // digits after it keep their places.
    strip.rgba.assign(static_cast<size_t>(strip.width) * strip.height * 4, 0);
    for (int d = 0; d < 10; ++d) {
        TextRequest request;
        request.text = std::string(1, static_cast<char>('0' + d));
        request.fontPath = "";
        request.fontSize = glyphHeight * 0.9f;
        // The box is exactly one slot and the text is centred in it, so the digits line up
        // whatever their own widths are.
        request.dimensions = {static_cast<float>(glyphWidth), static_cast<float>(glyphHeight)};
        request.hAlign = TextHAlignment::Center;
        request.vAlign = TextVAlignment::Center;
        Image glyph;
        if (!Engine::get().fontRasterizer().render(request, glyph) || !glyph.hasPixels()) continue;
        // Bounded by both the slot and the picture that came back, since the rasterizer may return
        // another size than the one asked for.
        for (int y = 0; y < std::min(glyph.height, glyphHeight); ++y)
            for (int x = 0; x < std::min(glyph.width, glyphWidth); ++x) {
                const size_t from = (static_cast<size_t>(y) * glyph.width + x) * 4;
                // Digit d starts d * glyphWidth pixels into each row. With slots 16 wide the strip
                // is 160 wide, so digit 3 at x = 0, y = 1 lands at pixel 160 + 48 = 208, byte 832.
                const size_t to = (static_cast<size_t>(y) * strip.width + d * glyphWidth + x) * 4;
                // Gold digits: the score style of the game's dashboards.
                strip.rgba[to] = 255;
                // Only the alpha comes from the glyph. The green falls by 3 a row, from 200 at the
                // top to 119 at row 27, which gives the vertical gradient; the byte would wrap
                // from row 67 on.
                strip.rgba[to + 1] = static_cast<uint8_t>(200 - y * 3);
                strip.rgba[to + 2] = 60;
                strip.rgba[to + 3] = glyph.rgba[from + 3];
            }
    }
    if (!strip.hasPixels()) strip.rgba.clear();
    return TextureCache::getInstance().addImage(strip, "gallery/digits");
}

Label* label(const std::string& text, const char* font, float size, Color3B colour) {
    // A failed creation is passed on as null, so callers test the result before they place it or
    // add it.
    Label* l = Label::create(text, font, size);
    if (l) l->setColor(colour);
    return l;
}

// --- the cells ---------------------------------------------------------------------------------

struct Art {
    // The painted textures, gathered once by createScene and handed to each cell. The struct lives
    // only as long as that call, so a callback that runs later has to copy the pointer it needs
    // instead of keeping a reference to this.
    Texture* white = nullptr;
    Texture* ball = nullptr;
    Texture* ballBlue = nullptr;
    Texture* dot = nullptr;
    Texture* arrow = nullptr;
    Texture* panel = nullptr;
    Texture* stripes = nullptr;
    Texture* disc = nullptr;
    // The pictures of the frame animation cell. There must be at least one, as the cell starts on
    // the first.
    std::vector<Texture*> frames;
};

Sprite* sprite(Texture* texture, Vec2 at, float scale = 1.f) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(at);
    s->setScale(scale);
    return s;
}

MaskNode* maskedStripes(const Art& art, Vec2 at, bool inverted) {
    // The stencil and the stripes both stay at the mask's origin and only the mask is moved, so
    // the two remain aligned wherever the cell is.
    Sprite* stencil = Sprite::createWithTexture(art.disc);
    MaskNode* mask = MaskNode::create(stencil);
    mask->setInverted(inverted);
    mask->setPosition(at);
    mask->addChild(Sprite::createWithTexture(art.stripes));
    return mask;
}

// What each cell shows, added to `layer` around `c`, the middle of the cell's picture area.
void fillCell(int cell, Node* layer, Vec2 c, const Art& art) {
    // Returns what it was given, null included, so a call can be chained and a label that may have
    // failed can be tested in the same line.
    auto add = [&](Node* n) {
        if (n) layer->addChild(n);
        return n;
    };
    // Repeats the action without end. The sequences passed here mostly finish where they began,
    // since any offset left over would add up from round to round.
    auto forever = [](Node* n, FiniteTimeAction* a) { n->runAction(RepeatForever::create(a)); };
    switch (cell) {
    case Gallery::SPRITE:
        add(sprite(art.ball, c));
        break;
    case Gallery::TINTED: {
        Sprite* s = sprite(art.white, c, 1.1f);
        s->setColor(Gallery::TINT_COLOUR);
        add(s);
        break;
    }
    case Gallery::FLIPPED: {
        add(sprite(art.arrow, {c.x - 24.f, c.y}, 0.7f));
        Sprite* s = sprite(art.arrow, {c.x + 24.f, c.y}, 0.7f);
        s->setFlippedX(true);
        add(s);
        break;
    }
    case Gallery::ADDITIVE: {
        const Color3B colours[3] = {{255, 40, 40}, {40, 255, 40}, {60, 60, 255}};
        for (int i = 0; i < 3; ++i) {
            // Steps of 120 degrees starting at 90, so the first dot sits on top. The dots have a
            // radius of 22 after scaling and lie 16 from the centre, so all three overlap in the
            // middle, where additive blending sums their colours.
            const float angle = static_cast<float>(i) * 2.094f + 1.57f;
            Sprite* s = sprite(art.dot, {c.x + 16.f * std::cos(angle), c.y + 16.f * std::sin(angle)}, 1.1f);
            s->setColor(colours[i]);
            s->setBlendFunc(BlendFunc::ADDITIVE);
            add(s);
        }
        break;
    }
    case Gallery::COLOUR_LAYER: {
        add(sprite(art.ball, {c.x - 14.f, c.y + 8.f}, 0.8f));
        // The veil's alpha of 150 lets the ball behind it show through, which is the point of the
        // cell. It is placed by its corner and covers the centre off to one side.
        ColorLayer* veil = ColorLayer::create(Color4B{230, 80, 120, 150}, 80.f, 56.f);
        veil->setPosition(c.x - 34.f, c.y - 32.f);
        add(veil);
        break;
    }
    case Gallery::BATCH: {
        // The sprites' positions are relative to the batch, so turning the batch alone carries the
        // ring of six, one every 60 degrees, around the centre once in four seconds.
        SpriteBatch* batch = SpriteBatch::createWithTexture(art.ball, 6);
        batch->setPosition(c);
        for (int i = 0; i < 6; ++i) {
            const float angle = static_cast<float>(i) * 1.047f;
            Sprite* s = Sprite::createWithTexture(art.ball);
            s->setPosition(30.f * std::cos(angle), 30.f * std::sin(angle));
            s->setScale(0.35f);
            batch->addChild(s);
        }
        add(batch);
        forever(batch, RotateBy::create(4.f, 360.f));
        break;
    }
    case Gallery::NINE_SLICE: {
        // The centre piece starts 12 pixels in from each side: 12 + 24 + 12 = 48, the panel's
        // size. That is more than the corner radius of 10, so the round corners stay outside the
        // stretched part.
        NineSlice* n = NineSlice::createWithSpriteFrame(SpriteFrame::createWithTexture(art.panel), Rect(12, 12, 24, 24));
        n->setPreferredSize({104.f, 62.f});
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(c);
        add(n);
        break;
    }
    case Gallery::FRAME_ANIMATION: {
        // Each painted texture becomes a whole frame. Four frames at 0.25 seconds make a loop of
        // one second.
        std::vector<SpriteFrame*> frames;
        for (Texture* t : art.frames) frames.push_back(SpriteFrame::createWithTexture(t));
        Sprite* s = sprite(art.frames.front(), c);
        add(s);
        forever(s, Animate::create(Animation::createWithSpriteFrames(frames, 0.25f)));
        break;
    }
    case Gallery::MASK:
        add(maskedStripes(art, c, false));
        break;
    case Gallery::MASK_INVERTED:
        add(maskedStripes(art, c, true));
        break;
    case Gallery::MASK_NESTED: {
        // A band inside the disc: only the part of the stripes both masks let through shows.
        Sprite* band = Sprite::createWithTexture(art.white);
        band->setScale(1.4f, 0.45f);
        MaskNode* inner = MaskNode::create(band);
        inner->addChild(Sprite::createWithTexture(art.stripes));
        MaskNode* outer = MaskNode::create(Sprite::createWithTexture(art.disc));
        outer->setPosition(c);
        outer->addChild(inner);
        add(outer);
        // The action runs on the stencil, not on the mask, so the opening turns while the stripes
        // behind it stay still.
        band->runAction(RepeatForever::create(RotateBy::create(3.f, 360.f)));
        break;
    }
    case Gallery::RADIAL: {
        Sprite* fill = Sprite::createWithTexture(art.disc);
        fill->setColor(Gallery::RADIAL_COLOUR);
        RadialProgress* p = RadialProgress::create(fill);
        p->setPercentage(Gallery::RADIAL_PERCENT);
        p->setPosition(c);
        add(p);
        break;
    }
    case Gallery::RADIAL_SWEEPING:
    case Gallery::BAR: {
        // Both cells share the sweep below and differ in the picture and in how it is uncovered.
        Sprite* fill = Sprite::createWithTexture(cell == Gallery::BAR ? art.stripes : art.disc);
        if (cell == Gallery::RADIAL_SWEEPING) fill->setColor({255, 150, 40});
        RadialProgress* p = RadialProgress::create(fill);
        if (cell == Gallery::BAR) {
            p->setType(RadialProgress::Type::Bar);
            // The midpoint on the left edge and a change rate along x only make the bar grow from
            // left to right at full height.
            p->setMidpoint({0.f, 0.5f});
            p->setBarChangeRate({1.f, 0.f});
            p->setScale(1.f, 0.4f);
        }
        p->setPosition(c);
        add(p);
        p->schedule(
            [p, t = 0.f](float dt) mutable {
                // The time wraps at 2 seconds, so the percentage climbs from 0 towards 100 and
                // then starts again at 0. The copy of t inside the mutable lambda carries it from
                // one call to the next.
                t = std::fmod(t + dt, 2.f);
                p->setPercentage(t * 50.f);
            },
            0.f, "sweep");
        break;
    }
    case Gallery::LABEL_LATIN:
        if (Node* n = add(label("Gravok", LATIN_FONT, 28.f, {255, 255, 255}))) n->setPosition(c);
        break;
    case Gallery::LABEL_CHINESE:
        if (Node* n = add(label("中文标题", CJK_FONT, 28.f, {255, 255, 255}))) n->setPosition(c);
        break;
    case Gallery::DIGITS: {
        // The slot size and the first character must match how digitStrip lays out its picture, or
        // the label would cut the digits in the wrong places.
        DigitLabel* digits = DigitLabel::createWithTexture("2046", digitStrip(16, 28), 16, 28, '0', 1.f);
        if (digits) {
            digits->setAnchorPoint({0.5f, 0.5f});
            digits->setPosition(c);
            add(digits);
        }
        break;
    }
    case Gallery::WRAPPED_TEXT: {
        Label* l = Label::create("Wrapped and centred, 自动换行居中", CJK_FONT, 14.f, {112.f, 70.f},
                                 TextHAlignment::Center, TextVAlignment::Center);
        if (l) {
            l->setPosition(c);
            add(l);
        }
        break;
    }
    case Gallery::MOVE: {
        Node* s = add(sprite(art.ball, {c.x - 26.f, c.y}, 0.6f));
        // MoveTo goes to a fixed point 52 to the right and MoveBy takes the same 52 back, so the
        // loop closes without drifting.
        forever(s, Sequence::create(MoveTo::create(1.f, {c.x + 26.f, c.y}), MoveBy::create(1.f, {-52.f, 0.f})));
        break;
    }
    case Gallery::ROTATE:
        // Ending on an absolute angle of 0 makes each round start from the same direction, though
        // the first turn covers only 270 degrees.
        forever(add(sprite(art.arrow, c, 0.9f)),
                Sequence::create(RotateBy::create(1.5f, 270.f), RotateTo::create(0.5f, 0.f), DelayTime::create(0.3f)));
        break;
    case Gallery::SCALE:
        // The first round grows from 0.7 to 1.2; the relative step then halves that to 0.6, so
        // later rounds swing between 0.6 and 1.2.
        forever(add(sprite(art.ball, c, 0.7f)), Sequence::create(ScaleTo::create(0.6f, 1.2f), ScaleBy::create(0.6f, 0.5f)));
        break;
    case Gallery::FADE:
        forever(add(sprite(art.ball, c)), Sequence::create(FadeOut::create(0.8f), FadeIn::create(0.8f)));
        break;
    case Gallery::TINT:
        // The relative step starts from (255, 60, 60) and lands on (60, 255, 60), so it depends on
        // the TintTo before it. The last step goes to blue.
        forever(add(sprite(art.white, c)),
                Sequence::create(TintTo::create(0.7f, 255, 60, 60), TintBy::create(0.7f, -195, 195, 0),
                                 TintTo::create(0.7f, 60, 60, 255)));
        break;
    case Gallery::BLINK:
        // Two rounds of two blinks take one second and the pause another, so the nested repeat can
        // be told apart from the endless one.
        forever(add(sprite(art.ball, c)), Sequence::create(Repeat::create(Blink::create(0.5f, 2), 2), DelayTime::create(1.f)));
        break;
    case Gallery::JUMP:
        // The way out is relative and the way back names the starting point itself, so the ball
        // returns exactly. Each way makes two hops.
        forever(add(sprite(art.ball, {c.x - 30.f, c.y - 20.f}, 0.5f)),
                Sequence::create(JumpBy::create(1.2f, {60.f, 0.f}, 36.f, 2),
                                 JumpTo::create(1.2f, {c.x - 30.f, c.y - 20.f}, 36.f, 2)));
        break;
    case Gallery::BEZIER: {
        // The first curve is given as offsets from the start and ends 60 to the right; the second
        // is given in the layer's coordinates and ends at the starting point.
        const BezierConfig there{{10.f, 50.f}, {50.f, -50.f}, {60.f, 0.f}};
        const BezierConfig back{{c.x + 20.f, c.y - 50.f}, {c.x - 20.f, c.y + 50.f}, {c.x - 30.f, c.y}};
        forever(add(sprite(art.ball, {c.x - 30.f, c.y}, 0.45f)),
                Sequence::create(BezierBy::create(1.2f, there), BezierTo::create(1.2f, back)));
        break;
    }
    case Gallery::SEQUENCE: {
        Label* step = label("1", CJK_FONT, 14.f, CAPTION_COLOUR);
        if (step) {
            step->setPosition(c.x + 40.f, c.y + 26.f);
            add(step);
        }
        // Makes an action that writes the step's number when the sequence reaches it. The label
        // may be null, so the test is made when the action runs.
        auto show = [step](const char* text) {
            return CallFunc::create([step, text] {
                if (step) step->setString(text);
            });
        };
        // The three moves add up to zero, 52 - 26 - 26 across and 42 - 42 up, so the ball walks a
        // closed triangle.
        forever(add(sprite(art.ball, {c.x - 26.f, c.y - 16.f}, 0.45f)),
                Sequence::create(show("1"), MoveBy::create(0.5f, {52.f, 0.f}), show("2"),
                                 MoveBy::create(0.5f, {-26.f, 42.f}), show("3"), MoveBy::create(0.5f, {-26.f, -42.f}),
                                 DelayTime::create(0.3f)));
        break;
    }
    case Gallery::SPAWN:
        // Within each Spawn the move, the turn and the fade run together. The second undoes the
        // move and the fade and completes the turn to 360 degrees.
        forever(add(sprite(art.arrow, {c.x, c.y - 14.f}, 0.7f)),
                Sequence::create(Spawn::create(MoveBy::create(1.f, {0.f, 28.f}), RotateBy::create(1.f, 180.f),
                                               FadeTo::create(1.f, 70)),
                                 Spawn::create(MoveBy::create(1.f, {0.f, -28.f}), RotateBy::create(1.f, 180.f),
                                               FadeTo::create(1.f, 255))));
        break;
    case Gallery::EASE:
        // The same path with two curves: the upper ball starts each way slowly and speeds up, the
        // lower one starts fast and slows down.
        forever(add(sprite(art.ballBlue, {c.x - 34.f, c.y + 18.f}, 0.4f)),
                Sequence::create(EaseIn::create(MoveBy::create(1.f, {68.f, 0.f}), 3.f),
                                 EaseIn::create(MoveBy::create(1.f, {-68.f, 0.f}), 3.f)));
        forever(add(sprite(art.ball, {c.x - 34.f, c.y - 18.f}, 0.4f)),
                Sequence::create(EaseOut::create(MoveBy::create(1.f, {68.f, 0.f}), 3.f),
                                 EaseOut::create(MoveBy::create(1.f, {-68.f, 0.f}), 3.f)));
        break;
    case Gallery::SPEED:
        // The repeat sits inside Speed, so this runs directly and not through forever, which would
        // wrap it once more. A turn of 2 seconds takes about 0.67.
        add(sprite(art.arrow, c, 0.9f))->runAction(Speed::create(RepeatForever::create(RotateBy::create(2.f, 360.f)), 3.f));
        break;
    case Gallery::SHOW_HIDE:
        forever(add(sprite(art.ball, c)),
                Sequence::create(DelayTime::create(0.5f), Hide::create(), DelayTime::create(0.5f), Show::create()));
        break;
    case Gallery::ARMATURE:
    case Gallery::ARMATURE_SPEED:
    case Gallery::FRAME_EVENT:
    case Gallery::BONE_DISPLAY: {
        // Four cells share this set-up and differ only in what follows. The armature is found by
        // name, so its file must be loaded before any cell is filled.
        Armature* hero = Armature::create(Gallery::ARMATURE_NAME);
        hero->setPosition(c.x, c.y - 34.f);
        fitInto(hero, 76.f);
        add(hero);
        if (cell == Gallery::ARMATURE) hero->playByIndex(0);  // the file's first movement, "stand"
        if (cell == Gallery::ARMATURE_SPEED) {
            hero->play("walk");
            hero->setSpeedScale(0.5f);
            // Mirrors by negating the fitted scale. It has to come after fitInto, whose setScale
            // would overwrite the sign.
            hero->setScaleX(-hero->getScaleX());
        }
        if (cell == Gallery::FRAME_EVENT) {
            // Every "fire" key frame bumps the counter; the movement replays when it completes.
            Label* shots = label("0", CJK_FONT, 14.f, {255, 220, 90});
            if (shots) {
                shots->setPosition(c.x + 36.f, c.y + 30.f);
                add(shots);
            }
            // Both callbacks are set before play, so the first run of the movement is already
            // counted. The count lives inside the callback.
            hero->setFrameEventCallback([shots, count = 0](Bone*, const std::string& name, int, int) mutable {
                if (name == "fire" && shots) shots->setString(std::to_string(++count));
            });
            hero->setMovementEventCallback([](Armature* a, MovementEventType type, const std::string&) {
                if (type == MovementEventType::Complete) a->play("shoot");
            });
            hero->play("shoot");
        }
        if (cell == Gallery::BONE_DISPLAY) {
            // Pistol, rifle and an added star take turns on the gun bone; the head hides now and then.
            hero->play("stand");
            // Two displays are assumed to be there, and the star makes a third only if its frame
            // is found and adding it does not give a negative index. The swap therefore never asks
            // for a display that was not added.
            int displays = 2;
            if (SpriteFrame* star = SpriteFrameCache::getInstance().getSpriteFrameByName("gallery_star.png"))
                displays = hero->addBoneDisplay("gun", star, BlendFunc::ALPHA_PREMULTIPLIED, 2) >= 0 ? 3 : 2;
            hero->schedule(
                [hero, displays, turn = 0](float) mutable {
                    // The turn is raised first, so the first swap shows display 1. With three
                    // displays the order is 1, 2, 0, and the head is hidden on turns 3, 7, 11 and
                    // so on, one second in four.
                    ++turn;
                    hero->changeBoneDisplayIndex("gun", turn % displays);
                    hero->setBoneDisplayVisible("head", turn % 4 != 3);
                },
                1.f, "swap");
        }
        break;
    }
    case Gallery::SHEET_FRAMES: {
        Sprite* s = Sprite::createWithSpriteFrameName(MONSTER_FRAMES[0]);
        // Without the sheet's frame there is nothing to show, and the cell keeps only its
        // background and caption.
        if (!s) break;
        s->setPosition(c);
        fitInto(s, 76.f);
        add(s);
        s->schedule(
            [s, next = 0](float) mutable {
                // Counts 0 to 8 and wraps. A frame that is not in the cache is skipped for its
                // turn, and the previous picture stays.
                next = (next + 1) % 9;
                if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(MONSTER_FRAMES[next])) {
                    s->setSpriteFrame(f);
                    // The scale is reset first because fitInto leaves it alone when the new frame
                    // already fits; a small frame would otherwise keep the shrink of a larger one
                    // before it.
                    s->setScale(1.f);
                    fitInto(s, 76.f);
                }
            },
            0.8f, "monsters");
        break;
    }
    case Gallery::TRIMMED_FRAME: {
        // The trimmed frame keeps its untrimmed size: its box (drawn behind) is the original picture's.
        Sprite* s = Sprite::createWithSpriteFrameName("gallery_trimmed.png");
        if (!s) break;
        s->setPosition(c);
        fitInto(s, 76.f);
        // Built after fitInto, so the box matches the sprite at its final scale, and added first,
        // so it is drawn behind.
        ColorLayer* box = ColorLayer::create(Color4B{90, 90, 110, 255}, s->getContentSize().width * s->getScaleX(),
                                             s->getContentSize().height * s->getScaleY());
        box->setPosition(c.x - box->getContentSize().width / 2.f, c.y - box->getContentSize().height / 2.f);
        add(box);
        add(s);
        break;
    }
    case Gallery::BITMAP_LABEL:
        if (BitmapLabel* b = BitmapLabel::create("Wave 12", Gallery::BITMAP_FONT)) {
            b->setAnchorPoint({0.5f, 0.5f});
            b->setPosition(c);
            fitInto(b, 96.f);
            add(b);
        }
        break;
    case Gallery::BUTTON: {
        Button* button = Button::create("gallery_button_start_normal.png", "gallery_button_start_pressed.png",
                                        "gallery_button_start_disabled.png", Widget::ImageSource::Frame);
        button->setPosition(c.x, c.y - 6.f);
        fitInto(button, 96.f);
        Label* taps = label("tap me", CJK_FONT, 12.f, CAPTION_COLOUR);
        if (taps) {
            taps->setPosition(c.x, c.y + 30.f);
            add(taps);
        }
        // Only a touch that ends on the button counts, so pressing or dragging alone changes
        // nothing. The callback keeps its own count, and the label may be null.
        button->addTouchEventListener([taps, count = 0](Ref*, Widget::TouchEventType event) mutable {
            if (event != Widget::TOUCH_ENDED) return;
            Audio::getInstance().playEffect("Audio/ui/button.ogg", false);
            if (taps) taps->setString(std::to_string(++count) + " taps");
        });
        add(button);
        break;
    }
    case Gallery::REMOVE_SELF: {
        // Every half second a bubble rises, fades and takes itself out of the scene.
        Texture* bubble = art.ballBlue;
        // The callback outlives this call, so the layer, the texture pointer and the centre are
        // copied into it. A bubble lives 1.4 seconds and a new one comes every 0.5, so up to three
        // are up at a time. RemoveSelf comes last in the sequence and keeps the layer from filling
        // up with faded sprites.
        layer->schedule(
            [layer, bubble, c](float) {
                Sprite* s = sprite(bubble, {c.x, c.y - 30.f}, 0.35f);
                layer->addChild(s);
                s->runAction(Sequence::create(Spawn::create(MoveBy::create(1.4f, {0.f, 60.f}), FadeOut::create(1.4f)),
                                              RemoveSelf::create()));
            },
            0.5f, "bubbles");
        break;
    }
    // A cell number without a case still gets its frame and caption, with an empty picture area.
    default:
        break;
    }
}

} // namespace

namespace {

// The title bar of both pages: the heading, the button to the other page and the back key.
void addTitleBar(Node* layer, const Size& visible, const char* heading, const char* otherPage,
                 std::function<Scene*(const Size&)> makeOther, bool backQuits) {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(Gallery::SHEET);  // a no-op once loaded
    if (Label* title = label(heading, CJK_FONT, 22.f, {255, 255, 255})) {
        title->setPosition(visible.width / 2.f, visible.height - Gallery::TITLE_HEIGHT / 2.f);
        layer->addChild(title);
    }
    Button* next = Button::create("gallery_panel.png", "", "", Widget::ImageSource::Frame);
    // The corners of 16 keep their size when the button is stretched to the content size set next.
    next->setScale9Enabled(true, Rect(16, 16, 16, 16));
    next->setContentSize({132.f, 34.f});
    next->setTitleText(otherPage);
    next->setTitleFontName(CJK_FONT);
    next->setTitleFontSize(15.f);
    next->setPosition({visible.width - 76.f, visible.height - Gallery::TITLE_HEIGHT / 2.f});
    // The page maker is copied into the callback, since the parameter is gone by the time someone
    // taps. The other page is built only then, for the size the window has at that moment.
    next->addTouchEventListener([makeOther](Ref*, Widget::TouchEventType event) {
        if (event != Widget::TOUCH_ENDED) return;
        Director& director = Director::getInstance();
        director.replaceScene(makeOther(director.getVisibleSize()), SceneTransition::SlideInFromRight);
    });
    layer->addChild(next);

    KeyListener* keys = KeyListener::create();
    keys->onKeyDown = [makeOther, backQuits](KeyCode key) {
        if (key != KeyCode::Back) return;
        Director& director = Director::getInstance();
        // On one page the back key ends the program; on the other it returns to the first page.
        // That second case is ignored during a slide, so a repeated press does not replace the
        // scene halfway.
        if (backQuits)
            director.end();
        else if (!director.isInTransition())
            director.replaceScene(makeOther(director.getVisibleSize()), SceneTransition::SlideInFromRight);
    };
    EventDispatcher::getInstance().addListener(keys, layer);
}

// Lays the page out again when the window changes shape: both pages are placed for one size.
void refitOnResize(Scene* scene, const Size& visible, Scene* (*make)(const Size&)) {
    // Checked every frame against the size this page was built for. The new scene is built for the
    // new size and brings its own check, so the replacing stops once the two agree. During a slide
    // it waits.
    scene->schedule(
        [visible, make](float) {
            Director& director = Director::getInstance();
            if (!(director.getVisibleSize() == visible) && !director.isInTransition())
                director.replaceScene(make(director.getVisibleSize()));
        },
        0.f, "fit");
}

} // namespace

Rect Gallery::cellRect(int cell, const Size& visible) {
    // Cells fill the rows from left to right and the rows go down from the title bar. The y axis
    // points up, so a row's lower edge is row + 1 cell heights below the top. With eight columns,
    // cell 10 would be column 2, row 1.
    const int column = cell % COLUMNS, row = cell / COLUMNS;
    const float top = visible.height - TITLE_HEIGHT;
    return {column * CELL_WIDTH, top - (row + 1) * CELL_HEIGHT, CELL_WIDTH, CELL_HEIGHT};
}

Vec2 Gallery::contentCentre(int cell, const Size& visible) {
    const Rect r = cellRect(cell, visible);
    // The middle of the part above the caption strip, which is half of CELL_HEIGHT +
    // CAPTION_HEIGHT above the cell's lower edge.
    return {r.getMidX(), r.getMinY() + CAPTION_HEIGHT + (CELL_HEIGHT - CAPTION_HEIGHT) / 2.f};
}

// A number outside the table gives an empty string, not null, so the result can be used as text
// without a test.
const char* Gallery::caption(int cell) { return cell >= 0 && cell < CELL_COUNT ? CAPTIONS[cell] : ""; }

Scene* Gallery::createScene(const Size& visible) {
    Art art;
    art.white = whiteSquare();
    art.ball = ball("ball", {255, 140, 40});
    art.ballBlue = ball("ball-blue", {70, 150, 255});
    art.dot = paint("dot", 40, 40, [](float x, float y) {
        // The alpha falls evenly from the centre to 0 at a distance of 20. In the corners the
        // value goes negative, and toByte clamps it.
        return Color4B{255, 255, 255, toByte(1.f - std::hypot(x - 20.f, y - 20.f) / 20.f)};
    });
    art.arrow = arrow();
    art.panel = panel();
    art.stripes = stripes(static_cast<int>(MASK_CONTENT_SIDE));
    art.disc = disc(static_cast<int>(MASK_DISC_DIAMETER));
    const Color3B frameColours[4] = {{255, 90, 90}, {255, 210, 60}, {90, 220, 120}, {90, 150, 255}};
    for (int i = 0; i < 4; ++i) art.frames.push_back(ball("frame" + std::to_string(i), frameColours[i]));

    // Both files have to be in their caches before the loop below, because fillCell looks up
    // frames and the armature by name only.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(SHEET);
    ArmatureCache::getInstance().addArmatureFile(ARMATURE_FILE);

    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    ColorLayer* background = ColorLayer::create(Color4B{BACKGROUND, 255}, visible.width, visible.height);
    // Three layers of depth: the page at -2, the cell frames at -1 and the pictures and captions
    // at the default above both. The order of adding therefore matters only within one depth.
    layer->addChild(background, -2);

    addTitleBar(layer, visible, "Gravok engine gallery  ·  引擎展示", "Widgets  ▶", &Gallery::createWidgetScene, true);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const Rect r = cellRect(cell, visible);
        // Six smaller and moved in by 3, which leaves a gap of 6 between neighbouring cells.
        ColorLayer* frame = ColorLayer::create(Color4B{CELL_BACKGROUND, 255}, r.size.width - 6.f, r.size.height - 6.f);
        frame->setPosition(r.origin.x + 3.f, r.origin.y + 3.f);
        layer->addChild(frame, -1);
        if (Label* text = label(CAPTIONS[cell], CJK_FONT, 14.f, CAPTION_COLOUR)) {
            text->setPosition(r.getMidX(), r.getMinY() + CAPTION_HEIGHT / 2.f + 3.f);
            layer->addChild(text);
        }
        fillCell(cell, layer, contentCentre(cell, visible), art);
    }
    refitOnResize(scene, visible, &Gallery::createScene);
    return scene;
}

Scene* Gallery::createWidgetScene(const Size& visible) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    layer->addChild(ColorLayer::create(Color4B{BACKGROUND, 255}, visible.width, visible.height), -2);
    addTitleBar(layer, visible, "Widgets from a layout file  ·  界面控件", "◀  Nodes", &Gallery::createScene, false);

    const float top = visible.height - TITLE_HEIGHT;
    Widget* root = LayoutReader::createFromFile(WIDGET_LAYOUT);
    // Without the layout the page still has its title bar and its resize check, so one can get
    // back to the other page; only the widgets are replaced by a message.
    if (!root) {
        if (Label* missing = label(std::string("missing ") + WIDGET_LAYOUT, CJK_FONT, 18.f, CAPTION_COLOUR)) {
            missing->setPosition(visible.width / 2.f, top / 2.f);
            layer->addChild(missing);
        }
        refitOnResize(scene, visible, &Gallery::createWidgetScene);
        return scene;
    }
    const Size size = root->getContentSize();
    // The smaller ratio keeps the whole layout visible in its own proportions, with 40 units
    // spared across and 70 in height. It may enlarge as well as shrink.
    const float scale = std::min((visible.width - 40.f) / size.width, (top - 70.f) / size.height);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setScale(scale);
    // Twenty units above the middle of the free area, which leaves room for the hint along the
    // lower edge.
    root->setPosition(visible.width / 2.f, (top + 40.f) / 2.f);
    layer->addChild(root);

    // The layout is plain data: the page gives its widgets their behaviour by name.
    Text* title = findWidgetAs<Text>(root, "Title");
    // Either lookup may find nothing. The callbacks that use these two test them, so a layout
    // without them only loses that output.
    TextAtlas* digits = findWidgetAs<TextAtlas>(root, "Digits");
    if (Button* ok = findWidgetAs<Button>(root, "ButtonOk"))
        ok->addTouchEventListener([title, taps = 0](Ref*, Widget::TouchEventType event) mutable {
            if (event != Widget::TOUCH_ENDED) return;
            Audio::getInstance().playEffect("Audio/ui/button.ogg", false);
            if (title) title->setText("OK x " + std::to_string(++taps));
        });
    if (Button* start = findWidgetAs<Button>(root, "ButtonStart"))
        start->addTouchEventListener([](Ref*, Widget::TouchEventType event) {
            if (event != Widget::TOUCH_ENDED) return;
            Director& director = Director::getInstance();
            director.replaceScene(Gallery::createScene(director.getVisibleSize()), SceneTransition::SlideInFromRight);
        });
    if (LoadingBar* bar = findWidgetAs<LoadingBar>(root, "Bar"))
        bar->schedule(
            [bar, digits, t = 0.f](float dt) mutable {
                // One round lasts 4 seconds: the bar rises for 2 and falls for 2. At t = 1 it
                // stands at 50, at 2 it reaches 100, and at 3 it is back at 50. The digits show
                // the value cut to a whole number.
                t = std::fmod(t + dt, 4.f);
                const float percent = t < 2.f ? t * 50.f : (4.f - t) * 50.f;
                bar->setPercent(percent);
                if (digits) digits->setStringValue(std::to_string(static_cast<int>(percent)));
            },
            0.f, "fill");
    if (Label* hint = label("Tap the buttons, drag the coins  ·  点按按钮，拖动金币", CJK_FONT, 15.f, CAPTION_COLOUR)) {
        hint->setPosition(visible.width / 2.f, 22.f);
        layer->addChild(hint);
    }
    refitOnResize(scene, visible, &Gallery::createWidgetScene);
    return scene;
}

} // namespace gravok::gallery
