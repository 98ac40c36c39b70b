// The battle halves of the three gun kinds: how each fires its projectiles. The guns' rules
// (damage, prices, levels) stay in catalogue/, which reaches the battle only through its faces.
#include "battle/BattleLayer.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/RocketLauncherBullet.h"
#include "catalogue/HandGun.h"
#include "catalogue/RocketLauncher.h"
#include "catalogue/ShotGun.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/BezierTo.h"
#include "engine/action/EaseIn.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

// --- hand gun -------------------------------------------------------------------------------

void HandGun::fire(const char* frameEvent) {
    Bullet* bullet = Bullet::create(Bullet::Hand_Gun_Bullet, this, nullptr);
    if (!bullet) return;
    bullet->setPosition(bullet->getBulletPosition(frameEvent));
    bullet->flyThenDismiss(engine::MoveBy::create(bullet->m_fFlyTime, bullet->m_flyVector));
    bullet->logLaunch(getWeaponTag().c_str());
    if (bullet->isInBattle()) Util::playSound(FIRE_SOUND, true);
}

// --- shot gun -------------------------------------------------------------------------------

void ShotGun::fire(const char* frameEvent) {
    bool inBattle = false;
    for (float degrees : PELLET_ANGLES) {
        Bullet* pellet = Bullet::create(Bullet::Shot_Gun_Bullet, this, nullptr);
        if (!pellet) return;
        inBattle = pellet->isInBattle();
        const engine::Point start = pellet->getBulletPosition(frameEvent);
        pellet->setPosition(start);
        // The fan: each pellet's straight flight turned about the muzzle.
        const float radians = degrees * DEGREES_TO_RADIANS;
        const engine::Vec2 v = pellet->m_flyVector;
        const engine::Vec2 turned{v.x * std::cos(radians) - v.y * std::sin(radians),
                                  v.x * std::sin(radians) + v.y * std::cos(radians)};
        const engine::Point end = start + turned;
        pellet->m_flyVector = end - start;
        pellet->flyThenDismiss(engine::MoveTo::create(pellet->m_fFlyTime, end));
        pellet->logLaunch(getWeaponTag().c_str());
    }
    if (inBattle) Util::playSound(FIRE_SOUND, true);
}

// --- rocket launcher ------------------------------------------------------------------------

void RocketLauncher::fire(const char* frameEvent) {
    auto* rocket =
        static_cast<RocketLauncherBullet*>(Bullet::create(Bullet::Rocket_Launcher_Bullet, this, nullptr));
    if (!rocket) return;
    engine::Point start = rocket->getBulletPosition(frameEvent);
    engine::Point target = getTargetPosition(start);
    // A monster beyond the rocket's reach is not chased: the rocket flies straight.
    if (std::fabs(target.x - start.x) > std::fabs(rocket->m_flyVector.x)) target = engine::Point();
    if (rocket->isInMainMenu()) start.y += MENU_RAISE;
    rocket->setBulletPosition(start);

    if (target == engine::Point()) {
        rocket->flyThenDismiss(engine::MoveBy::create(rocket->m_fFlyTime, rocket->m_flyVector));
    } else {
        // Aim a little short of the heart, so the blast lands on the monster, not behind it.
        target.x += target.x > start.x ? -TARGET_SHORTFALL : TARGET_SHORTFALL;
        rocket->m_flyVector = target - start;
        const engine::Point middle = engine::Point::lerp(start, target, 0.5f);
        const engine::Point quarter = engine::Point::lerp(middle, target, 0.5f);
        engine::Point control{quarter.x, start.y};
        // The rocket first climbs away from the hero before it bends down onto the monster.
        const bool facingRight = rocket->getHeroDirection() == 1;
        if (facingRight && control.x - start.x < MIN_CONTROL_LEAD) control.x = start.x + MIN_CONTROL_LEAD;
        if (!facingRight && start.x - control.x < MIN_CONTROL_LEAD) control.x = start.x - MIN_CONTROL_LEAD;
        const float path = control.distance(start) + control.distance(target);
        const float duration = std::max(rocket->m_fFlyTime * path / CURVE_SPEED, MIN_CURVE_TIME);
        auto* curve = engine::BezierTo::create(duration, {control, control, target});
        rocket->flyThenDismiss(engine::EaseIn::create(curve, CURVE_EASE_RATE));
    }

    rocket->logLaunch(getWeaponTag().c_str());
    if (rocket->isInBattle()) {
        engine::Audio& audio = engine::Audio::getInstance();
        const float volume = audio.getEffectsVolume();
        audio.setEffectsVolume(FIRE_VOLUME);
        Util::playSound(FIRE_SOUND, true);
        audio.setEffectsVolume(volume);
    }
}

engine::Vec2 RocketLauncher::getTargetPosition(const engine::Vec2& from) {
    Hero* hero = Player::getInstance()->m_ptrHero;
    auto* layer = hero ? dynamic_cast<BattleLayer*>(hero->getParent()) : nullptr;
    Monster* monster = layer ? layer->getFirstTargetMonster(from) : nullptr;
    return monster ? BattleLayer::getMonsterHeartPosition(monster) : engine::Vec2();
}
