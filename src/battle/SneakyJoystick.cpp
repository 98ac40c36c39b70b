/*
 * Turns a touch into a stick position, an angle in degrees and a velocity. The touch callbacks
 * convert the finger's place to the stick's own coordinates and hand it to updateVelocity, which
 * writes the three results together for others to poll. Distances are compared as squares, so a
 * radius and its square have to change together through the setters.
 */
#include "battle/SneakyJoystick.h"

#include "battle/BattleField.h"
#include "battle/TouchListening.h"

#include <cmath>

SneakyJoystick* SneakyJoystick::create(const engine::Rect& rect) {
    auto* stick = new SneakyJoystick();
    if (!stick->initWithRect(rect)) {
        delete stick;
        return nullptr;
    }
    stick->autorelease();
    return stick;
}

bool SneakyJoystick::initWithRect(const engine::Rect& rect) {
    if (!Node::init()) return false;
    stickPosition = engine::Vec2{};
    degrees = 0.f;
    velocity = engine::Vec2{};
    autoCenter = true;
    isDPad = false;
    hasDeadzone = false;
    numberOfDirections = 4;
    setJoystickRadius(rect.size.width / 2.f);
    setThumbRadius(32.f);
    setDeadRadius(0.f);
    setPosition(rect.origin);
    return true;
}

void SneakyJoystick::setJoystickRadius(float r) {
    joystickRadius = r;
    joystickRadiusSq = static_cast<float>(static_cast<double>(r) * r);
}

void SneakyJoystick::setThumbRadius(float r) {
    thumbRadius = r;
    thumbRadiusSq = static_cast<float>(static_cast<double>(r) * r);
}

void SneakyJoystick::setDeadRadius(float r) {
    deadRadius = r;
    deadRadiusSq = static_cast<float>(static_cast<double>(r) * r);
}

void SneakyJoystick::setIsDPad(bool value) {
    isDPad = value;
    if (isDPad) {
        hasDeadzone = true;
        setDeadRadius(10.f);
    }
}

void SneakyJoystick::updateVelocity(const engine::Vec2& point) {
    float dx = point.x;
    float dy = point.y;
    const float dSq = dx * dx + dy * dy;
    // The test includes equality, so even with a dead radius of 0 the exact centre ends here with
    // zero velocity. The stick position still follows the finger inside the dead zone.
    if (dSq <= deadRadiusSq) {
        velocity = engine::Vec2{};
        degrees = 0.f;
        stickPosition = point;
        return;
    }
    float angle = std::atan2(dy, dx);
    if (angle < 0.f) angle += SJ_PI_X_2;
    // Rounds to the nearest direction: with 4 directions a sector is 90 degrees, so 100 becomes
    // 90. An angle of 350 becomes 360, not 0.
    if (isDPad && numberOfDirections > 0) {
        const float sector = 360.f / static_cast<float>(numberOfDirections) * SJ_DEG2RAD;
        angle = static_cast<float>(std::round(static_cast<double>(angle) / sector) * sector);
    }
    // Beyond the rim the point is pulled back onto it, so the velocity is at most 1 long; a d-pad
    // push lands on the rim from any distance.
    if (dSq > joystickRadiusSq || isDPad) {
        dx = std::cos(angle) * joystickRadius;
        dy = std::sin(angle) * joystickRadius;
    }
    // A stick with no radius yet (the battle scene sets it from the skin) has no velocity to give.
    velocity = joystickRadius > 0.f ? engine::Vec2{dx / joystickRadius, dy / joystickRadius} : engine::Vec2{};
    degrees = angle * SJ_RAD2DEG;
    stickPosition = engine::Vec2{dx, dy};
}

void SneakyJoystick::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_ptrListener) return;
    m_ptrListener = battle_touch::listen(
        this, [this](const engine::Touch& touch) { return onTouchBegan(touch); },
        [this](const engine::Touch& touch) { onTouchMoved(touch); },
        [this](const engine::Touch& touch) { onTouchEnded(touch); });
}

engine::Vec2 SneakyJoystick::locationInStick(const engine::Touch& touch) const {
    return convertToNodeSpace(touch.getLocation());
}

bool SneakyJoystick::containsPoint(const engine::Vec2& p) const {
    // A quick box test comes first. At radius 60 the point (50, 50) passes it but fails the
    // circle, as 5000 is over 3600.
    if (std::fabs(p.x) > joystickRadius || std::fabs(p.y) > joystickRadius) return false;
    return p.x * p.x + p.y * p.y < joystickRadiusSq;
}

bool SneakyJoystick::onTouchBegan(const engine::Touch& touch) {
    if (!BattleField::s_ptrBattleField || !BattleField::s_ptrBattleField->m_bBattleStarted) return false;
    const engine::Vec2 p = locationInStick(touch);
    if (!containsPoint(p)) return false;
    updateVelocity(p);
    return true;
}

// There is no containsPoint test here: a finger taken inside the circle goes on steering after it
// slides out.
void SneakyJoystick::onTouchMoved(const engine::Touch& touch) {
    updateVelocity(locationInStick(touch));
}

void SneakyJoystick::onTouchEnded(const engine::Touch& touch) {
    // The centre falls into the dead-zone branch, which clears velocity, angle and position.
    if (autoCenter)
        updateVelocity(engine::Vec2{});
    else
        updateVelocity(locationInStick(touch));
}
