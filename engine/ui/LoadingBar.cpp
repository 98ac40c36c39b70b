/*
 * Shows part of a picture by narrowing the sprite's texture rectangle to a percentage of the
 * frame. Loading a picture or changing the percentage or direction each ends in the same cropping
 * step, which works from the full frame every time, so repeated changes do not add up.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

LoadingBar* LoadingBar::create() { return createAutoreleased<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& name, ImageSource source, float percent) {
    LoadingBar* bar = create();
    if (!bar) return nullptr;
    bar->loadTexture(name, source);
    bar->setPercent(percent);
    return bar;
}

bool LoadingBar::init() { return Widget::init(); }

void LoadingBar::loadTexture(const std::string& name, ImageSource source) {
    m_image.load(name, source, getName());
    // A load that leaves no picture keeps the previous size.
    if (!m_image.empty()) setContentSize(m_image.naturalSize());
    // Cropping positions the sprite by its left edge, which needs this anchor.
    if (Sprite* sprite = m_image.sprite()) sprite->setAnchorPoint({0.f, 0.f});
    setRenderers({m_image.node()});
    crop();
}

void LoadingBar::setPercent(float percent) {
    const float clamped = std::isnan(percent) ? 0.f : std::fmin(std::fmax(percent, 0.f), 100.f);
    if (clamped == m_percent) return;
    m_percent = clamped;
    crop();
}

void LoadingBar::setDirection(Direction direction) {
    if (direction == m_direction) return;
    m_direction = direction;
    crop();
}

float LoadingBar::getDrawnWidth() const {
    const Sprite* sprite = m_image.sprite();
    if (!sprite || !sprite->isVisible()) return 0.f;
    return sprite->getContentSize().width;
}

void LoadingBar::crop() {
    Sprite* sprite = m_image.sprite();
    SpriteFrame* frame = m_image.frame();
    if (!sprite || !frame) return;
    // Bar pictures are packed untrimmed: the frame rect is the whole bar.
    const Rect& full = frame->getRect();
    // For a frame 200 wide at 25 percent, width is 50 and cut is 150. Growing from the right, the
    // upright crop starts 150 further along and the sprite moves right by 150, so the picture
    // stays in place.
    const float width = full.size.width * m_percent / 100.f;
    const float cut = full.size.width - width;
    const bool fromRight = m_direction == Direction::Right;
    Rect shown(full.origin, Size(width, full.size.height));
    // A frame stored turned clockwise runs its upright x down the sheet.
    if (fromRight) {
        if (frame->isRotated())
            shown.origin.y += cut;
        else
            shown.origin.x += cut;
    }
    sprite->setTextureRect(shown, frame->isRotated(), shown.size);
    sprite->setPosition(fromRight ? cut : 0.f, 0.f);
    sprite->setVisible(width > 0.f);
}

} // namespace engine
