// SneakyJoystickSkinnedBase: the visible joystick (background, thumb, stick) that drives the hero's running
// and turning every frame.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Size.h"
#include "engine/node/Layer.h"

namespace engine {
class Sprite;
}
class SneakyJoystick;

class SneakyJoystickSkinnedBase : public engine::Layer {
public:
    // The joystick's push (velocity, length at most 1) becomes a direction of this length.
    static constexpr float DIRECTION_SCALE = 500.f;
    // Opacity of the background ring.
    static constexpr uint8_t BACKGROUND_OPACITY = 153;

    static SneakyJoystickSkinnedBase* create();
    bool init() override;
    SneakyJoystickSkinnedBase() = default;

    virtual engine::Sprite* getBackgroundSprite() const { return m_ptrBackgroundSprite.get(); }
    virtual engine::Sprite* getThumbSprite() const { return m_ptrThumbSprite.get(); }
    virtual SneakyJoystick* getJoystick() const { return m_ptrJoystick.get(); }

    // Each replaces (and takes off the layer) what was set before; null leaves the slot empty.
    void setBackgroundSprite(engine::Sprite* sprite);
    void setThumbSprite(engine::Sprite* sprite);
    // Also sizes the stick from the skin: thumb radius from the thumb, joystick radius from the
    // background.
    void setJoystick(SneakyJoystick* joystick);
    // The base's and the background's size.
    void setContentSize(const engine::Size& size) override;

    // Moves the thumb with the stick and drives the profile's hero from the stick's velocity.
    void update(float dt) override;

private:
    engine::RefPtr<engine::Sprite> m_ptrBackgroundSprite;
    engine::RefPtr<engine::Sprite> m_ptrThumbSprite;
    engine::RefPtr<SneakyJoystick> m_ptrJoystick;
};
