/*
 * Records presses on a button sprite for others to poll. A touch that begins inside the touch area
 * goes to setTouchedState, which stores the start tick; its end goes to setReleasedState, which
 * measures the press and sets a mark for a long or a quick one. The marks are not cleared here, so
 * whoever reads them has to do it.
 */
#include "battle/TouchableSprite.h"

#include "battle/TouchListening.h"
#include "core/Util.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"

TouchableSprite* TouchableSprite::create(const char* normalFrame, const char* pressedFrame,
                                         float touchScale) {
    auto* button = new TouchableSprite();
    if (!button->initWithFrames(normalFrame, pressedFrame, touchScale)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool TouchableSprite::initWithFrames(const char* normalFrame, const char* pressedFrame, float touchScale) {
    if (!normalFrame) return false;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(normalFrame);
    if (!frame || !initWithSpriteFrame(frame)) return false;
    m_fTouchScale = touchScale;
    // The pressed sprite is optional: with no name, or a frame that yields no sprite, the button
    // still works and the pointer stays null.
    if (pressedFrame && *pressedFrame) {
        if (engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(pressedFrame)) {
            const engine::Size& size = getContentSize();
            pressed->setPosition(size.width / 2.f, size.height / 2.f);
            pressed->setVisible(false);
            addChild(pressed);
            m_ptrPressedSprite = pressed;
        }
    }
    return true;
}

void TouchableSprite::onEnter() {
    Sprite::onEnter();
    if (m_ptrListener) return;
    // A finger the platform takes away (a call, the notification shade) ends the press too: the
    // shoot button must not fire on by itself.
    m_ptrListener = battle_touch::listen(
        this, [this](const engine::Touch& touch) { return onTouchBegan(touch); },
        [this](const engine::Touch& touch) { onTouchMoved(touch); },
        [this](const engine::Touch& touch) { onTouchEnded(touch); });
}

bool TouchableSprite::isInTouchArea(const engine::Vec2& local) const {
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float s = m_fTouchScale;
    // At scale 1 the edges belong to the button, otherwise they do not. With width 100 and scale
    // 1.5, x must lie between -50 and 150.
    if (s == 1.f) return local.x >= 0.f && local.x <= w && local.y >= 0.f && local.y <= h;
    return -(s - 1.f) * w < local.x && local.x < s * w && -(s - 1.f) * h < local.y && local.y < s * h;
}

bool TouchableSprite::onTouchBegan(const engine::Touch& touch) {
    // Disabling refuses new touches; a press already begun still gets its release.
    if (!m_bTouchEnabled) return false;
    if (!isInTouchArea(convertToNodeSpace(touch.getLocation()))) return false;
    setTouchedState();
    return true;
}

// A finger that slides off keeps the button held until the touch ends.
void TouchableSprite::onTouchMoved(const engine::Touch&) {}

void TouchableSprite::onTouchEnded(const engine::Touch&) {
    setReleasedState();
}

void TouchableSprite::setTouchedState() {
    if (m_ptrPressedSprite) m_ptrPressedSprite->setVisible(true);
    m_bPressed = true;
    m_bReleased = false;
    m_nTouchDownTick = static_cast<int>(Util::getTickCount());
}

void TouchableSprite::setReleasedState() {
    if (m_ptrPressedSprite) m_ptrPressedSprite->setVisible(false);
    m_bPressed = false;
    m_bReleased = true;
    // Unsigned difference: the tick count wraps at 2^32 and the press stays measured right.
    const uint32_t held = Util::getTickCount() - static_cast<uint32_t>(m_nTouchDownTick);
    // 100 ms is a quick tap and 1001 ms a long press; 500 ms sets neither mark.
    if (held > LONG_PRESS_MS)
        m_bLongPress = true;
    else if (held <= QUICK_TAP_MS)
        m_bQuickTap = true;
}
