// Gallery: one scene that shows an example of every node kind and action the engine offers.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"

namespace engine {
class Scene;
}

namespace gravok::gallery {

class Gallery {
public:
    // The cells, left to right and top to bottom.
    enum Cell {
        SPRITE, TINTED, FLIPPED, ADDITIVE, COLOUR_LAYER, BATCH, NINE_SLICE, FRAME_ANIMATION,
        MASK, MASK_INVERTED, MASK_NESTED, RADIAL, RADIAL_SWEEPING, BAR, LABEL_LATIN, LABEL_CHINESE,
        DIGITS, WRAPPED_TEXT, MOVE, ROTATE, SCALE, FADE, TINT, BLINK,
        JUMP, BEZIER, SEQUENCE, SPAWN, EASE, SPEED, SHOW_HIDE, REMOVE_SELF,
        ARMATURE, ARMATURE_SPEED, FRAME_EVENT, BONE_DISPLAY, SHEET_FRAMES, TRIMMED_FRAME, BITMAP_LABEL, BUTTON,
        CELL_COUNT
    };

    static constexpr float DESIGN_WIDTH = 1024.f;
    static constexpr float DESIGN_HEIGHT = 614.f;
    static constexpr int COLUMNS = 8;
    static constexpr int ROWS = 5;
    static constexpr float CELL_WIDTH = DESIGN_WIDTH / COLUMNS;
    static constexpr float CELL_HEIGHT = 104.f;
    static constexpr float TITLE_HEIGHT = 48.f;
    static constexpr float CAPTION_HEIGHT = 22.f;

    // Colours a screenshot can be checked against.
    static constexpr engine::Color3B BACKGROUND{26, 30, 40};
    static constexpr engine::Color3B CELL_BACKGROUND{44, 50, 64};
    static constexpr engine::Color3B TINT_COLOUR{40, 200, 90};
    static constexpr engine::Color3B MASK_CONTENT{250, 210, 40};
    static constexpr engine::Color3B RADIAL_COLOUR{40, 120, 255};
    static constexpr float RADIAL_PERCENT = 70.f;
    static constexpr float MASK_CONTENT_SIDE = 72.f;
    static constexpr float MASK_DISC_DIAMETER = 72.f;

    // Pictures, armature and fonts of the asset pack the last row shows.
    static constexpr const char* SHEET = "Gallery/gallery.plist";
    static constexpr const char* ARMATURE_FILE = "Gallery/GalleryHero/GalleryHero.ExportJson";
    static constexpr const char* ARMATURE_NAME = "GalleryHero";
    static constexpr const char* BITMAP_FONT = "Gallery/gallery_font.fnt";
    static constexpr const char* WIDGET_LAYOUT = "Gallery/GalleryWidgets.ExportJson";

    // The scene, for a screen whose visible size under the gallery's design resolution
    // (DESIGN_WIDTH wide, fixed width) is `visible`.
    static engine::Scene* createScene(const engine::Size& visible);
    // The second page: the widget layout of the pack, live. The title bar's button switches
    // pages with the slide-in transition; the back key returns to the first page, then quits.
    static engine::Scene* createWidgetScene(const engine::Size& visible);

    // Where a cell lies, in design units (y up), on a screen of that visible size: the cells
    // hang from the top below the title.
    static engine::Rect cellRect(int cell, const engine::Size& visible);
    // The middle of the cell's picture area (above its caption).
    static engine::Vec2 contentCentre(int cell, const engine::Size& visible);
    static const char* caption(int cell);
};

} // namespace gravok::gallery
