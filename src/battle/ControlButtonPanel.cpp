#include "battle/ControlButtonPanel.h"

#include <cmath>

#include "battle/TouchableSprite.h"
#include "engine/action/Action.h"
#include "engine/backend/RenderDevice.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/RadialProgress.h"
#include "engine/node/Sprite.h"

const char* const ControlButtonPanel::s_normalButtonRes[13] = {
    "ll.png",   "sm.png",  "fl.png",        "machingun.png", "freeze.png", "atom.png",        "flame.png",
    "BBQ.png",  "blackhole.png", "missile.png", "lazer.png", "pt.png", "hero_grenade.png",
};

ControlButtonPanel* ControlButtonPanel::create() {
    return engine::createAutoreleased<ControlButtonPanel>();
}

bool ControlButtonPanel::init() {
    if (!Node::init()) return false;
    initShootButton();
    scheduleUpdate();
    return true;
}

ControlButtonPanel::~ControlButtonPanel() {
    for (engine::Action*& action : m_ptrBreathActions) {
        if (action) action->release();
        action = nullptr;
    }
}

void ControlButtonPanel::initShootButton() {
    m_ptrShootButton = TouchableSprite::create("ShootButton_Normal.png", "ShootButton_Pressed.png", SHOOT_BUTTON_SCALE);
    if (!m_ptrShootButton) return;
    m_ptrShootButton->setTag(SHOOT_BUTTON_TAG);
    m_ptrShootButton->setAnchorPoint(engine::Vec2{1.f, 0.f});
    m_ptrShootButton->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    addChild(m_ptrShootButton);
}

engine::Vec2 ControlButtonPanel::getButtonPosition(int position) const {
    const engine::Size size = m_ptrShootButton ? m_ptrShootButton->getContentSize() : engine::Size{};
    const float w = size.width;
    const float h = size.height;
    const engine::Vec2 pivot{-w / 2.f, h / 2.f};
    const engine::Vec2 left{-1.5f * w, 0.5f * h};
    const engine::Vec2 above{-0.5f * w, 1.5f * h};
    // Counter-clockwise by `radians` about the shoot button's centre.
    auto rotate = [&](const engine::Vec2& p, float radians) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float x = p.x - pivot.x;
        const float y = p.y - pivot.y;
        return engine::Vec2{pivot.x + x * c - y * s, pivot.y + x * s + y * c};
    };
    constexpr float EIGHT_DEGREES = 0.13962634f;
    constexpr float FORTY_FIVE_DEGREES = 0.78539816f;
    switch (position) {
    case 0: return rotate(left, EIGHT_DEGREES);
    case 1: return rotate(left, -FORTY_FIVE_DEGREES);
    case 2: return rotate(above, -EIGHT_DEGREES);
    default: {
        engine::Vec2 p = rotate(above, -EIGHT_DEGREES);
        p.y += 0.85f * h;
        return p;
    }
    }
}

TouchableSprite* ControlButtonPanel::getSkillButton(int button) const {
    if (button < 0 || button >= m_nCount || button >= MAX_BUTTONS) return nullptr;
    return m_ptrSkillButtons[static_cast<size_t>(button)];
}

bool ControlButtonPanel::isButtonUsable(int button) const {
    return getSkillButton(button) && m_bUsable[static_cast<size_t>(button)];
}

bool ControlButtonPanel::isButtonCooling(int button) const {
    return getSkillButton(button) && m_bCooling[static_cast<size_t>(button)];
}

float ControlButtonPanel::getCoolDownLength(int button) const {
    return getSkillButton(button) ? m_fCDLengths[static_cast<size_t>(button)] : 0.f;
}

float ControlButtonPanel::getCoolDownRemaining(int button) const {
    if (!isButtonCooling(button)) return 0.f;
    engine::RadialProgress* timer = m_ptrCDTimers[static_cast<size_t>(button)];
    return timer ? timer->getPercentage() / 100.f * m_fCDLengths[static_cast<size_t>(button)] : 0.f;
}

void ControlButtonPanel::update(float) {}
