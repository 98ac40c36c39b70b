/*
 * Sets up the rocket's blast, range and looping flame trail, then turns it every frame to follow
 * its path. The launch direction is read once in initBullet and decides both the trail's side and
 * the sense of the rotation, so a hero who turns later does not affect a rocket in flight.
 */
#include "battle/RocketLauncherBullet.h"

#include "battle/Hero.h"
#include "core/Util.h"
#include "engine/action/Action.h"

#include <cmath>
#include <cstring>

void RocketLauncherBullet::initBullet() {
    m_nLaunchDirection = getHeroDirection();
    m_nHitBackDistance = HIT_BACK;
    m_bExplosive = true;
    // Only the width grows with the gun: index 3 gives 3 * 5 + 150 = 165, while the height stays
    // 100.
    m_explodeHalfSize = {static_cast<float>(getGunIndex()) * EXPLODE_HALF_WIDTH_PER_INDEX +
                             EXPLODE_HALF_WIDTH,
                         EXPLODE_HALF_HEIGHT};
    m_fFlyTime = FLY_TIME;
    m_nRange += RANGE_BONUS;

    // The flame trail hangs behind the tail, whichever way the rocket flies.
    m_ptrTrail = engine::Sprite::create();
    m_ptrTrail->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    const engine::Size size = getBoundingBox().size;
    if (m_nLaunchDirection == 1) {
        // Both sides leave the same gap: for a width of 100 the trail sits at -60 or at 160.
        m_ptrTrail->setPosition(-0.6f * size.width, size.height / 1.7f);
    } else {
        m_ptrTrail->setFlippedX(true);
        m_ptrTrail->setPosition(1.6f * size.width, size.height / 1.7f);
    }
    addChild(m_ptrTrail);
    if (engine::Action* trail =
            Util::CreateAnimationAction(TRAIL_FRAMES, TRAIL_ANIMATION, TRAIL_FRAME_DELAY, true))
        m_ptrTrail->runAction(trail);
    scheduleUpdate();
}

engine::Point RocketLauncherBullet::getBulletPosition(const char* frameEvent) {
    if (!frameEvent || std::strcmp(frameEvent, "not_handgun_fire") != 0) return {};
    engine::Point p;
    engine::Size size;
    if (!findHeroBone(Hero::ARMATURE_SHOOT, "shoupaotexiao", p, size)) return {};
    return {p.x + facingSign() * 0.5f * size.width, p.y - size.height / 1.7f};
}

void RocketLauncherBullet::update(float /*dt*/) {
    const engine::Point now = getPosition();
    // Reversing the difference for a leftward rocket makes level flight 0 degrees instead of 180.
    // The angle is negated because positive rotation is clockwise: moving by (10, 10) to the right
    // gives -45, nose up.
    const engine::Vec2 d = m_nLaunchDirection == 1 ? now - m_lastPosition : m_lastPosition - now;
    setRotation(-std::atan2(d.y, d.x) * RADIANS_TO_DEGREES);
    m_lastPosition = now;
}

void RocketLauncherBullet::setBulletPosition(const engine::Point& position) {
    setPosition(position);
    m_lastPosition = position;
}
