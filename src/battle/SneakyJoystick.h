// SneakyJoystick: the invisible analog stick: touch offset to stick position, angle and velocity, with dead
// zone and d-pad snapping.
#pragma once

#include "engine/event/Touch.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

namespace engine {
class TouchListener;
}

// The stick knows nothing of the hero: the skin (SneakyJoystickSkinnedBase) reads its velocity
// every frame. The battle scene also feeds it touches it took itself (updateVelocity,
// onTouchMoved) when the base jumps under the player's thumb.
class SneakyJoystick : public engine::Node {
public:
    static constexpr float SJ_PI = 3.1415927f;
    static constexpr float SJ_PI_X_2 = 6.2831855f;
    static constexpr float SJ_DEG2RAD = 0.017453292f;
    static constexpr float SJ_RAD2DEG = 57.295776f;

    static SneakyJoystick* create(const engine::Rect& rect);
    bool initWithRect(const engine::Rect& rect);
    SneakyJoystick() = default;

    virtual engine::Vec2 getStickPosition() const { return stickPosition; }
    virtual float getDegrees() const { return degrees; }
    virtual engine::Vec2 getVelocity() const { return velocity; }
    virtual bool getAutoCenter() const { return autoCenter; }
    virtual void setAutoCenter(bool value) { autoCenter = value; }
    virtual bool getIsDPad() const { return isDPad; }
    virtual bool getHasDeadzone() const { return hasDeadzone; }
    virtual void setHasDeadzone(bool value) { hasDeadzone = value; }
    virtual int getNumberOfDirections() const { return numberOfDirections; }
    virtual void setNumberOfDirections(int value) { numberOfDirections = value; }
    virtual float getJoystickRadius() const { return joystickRadius; }
    virtual float getThumbRadius() const { return thumbRadius; }
    virtual float getDeadRadius() const { return deadRadius; }

    void setJoystickRadius(float r);
    void setThumbRadius(float r);
    void setDeadRadius(float r);
    // The d-pad mode also switches on a dead zone of 10.
    void setIsDPad(bool value);

    // `point` is the touch relative to the stick's centre. The only way the stick's state changes.
    void updateVelocity(const engine::Vec2& point);

    // Whether a point in the stick's coordinates lies strictly inside its circle.
    bool containsPoint(const engine::Vec2& local) const;

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    // Also for a cancelled touch.
    void onTouchEnded(const engine::Touch& touch);

    // The stick takes touches only once its entry transition is over.
    void onEnterTransitionDidFinish() override;

    float joystickRadiusSq = 0.f;
    float thumbRadiusSq = 0.f;
    float deadRadiusSq = 0.f;
    engine::Vec2 stickPosition;
    float degrees = 0.f;
    engine::Vec2 velocity;
    bool autoCenter = true;
    bool isDPad = false;
    bool hasDeadzone = false;
    int numberOfDirections = 4;
    float joystickRadius = 0.f;
    float thumbRadius = 32.f;
    float deadRadius = 0.f;

private:
    // The touch's location in the stick's own coordinates (its centre is the origin).
    engine::Vec2 locationInStick(const engine::Touch& touch) const;

    engine::TouchListener* m_ptrListener = nullptr; // owned by the event dispatcher
};
