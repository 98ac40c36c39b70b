// Bullet: every projectile of the game, its kinds, the one factory and how projectiles leave the scene.
#pragma once

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/node/Sprite.h"

class BattleLayer;
class Hero;
class Monster;
class Weapon;

namespace engine {
class FiniteTimeAction;
}

// A sprite that knows what it is, what it deals and how it flies. The battle layer keeps the live
// ones in its lists, tests them against the monsters (or the hero) every frame and hands hits to
// Monster::beAttacked, which reads the fields below. The lists hold plain pointers, so a
// projectile always goes through dismiss(), which takes it out of its list before the scene lets
// go of it.
class Bullet : public engine::Sprite {
public:
    enum BulletType : int {
        Hand_Gun_Bullet = 0,
        Shot_Gun_Bullet = 1,
        Rocket_Launcher_Bullet = 2,
        Machine_Gun_Bullet = 3,
        Ice_Gun_Bullet = 4,
        Anti_Tank_Bullet = 5,
        Flame_Gun_Bullet = 6,
        BBQ_Bullet = 7,
        Atom_Bomb_Bullet = 8,
        Black_Hole_Bullet = 9,
        Laser_Bullet = 10,
        Grenade_Bullet = 11,
    };
    // Monster bombs and bullets not yet typed.
    static constexpr BulletType NO_TYPE = static_cast<BulletType>(-1);

    // Projectiles are drawn right below the hero, or on top of the field for the laser beam,
    // grenades and bombs.
    static constexpr int TOP_Z_ORDER = 300;
    // A gun's bullet keeps this share of the gun's bullet damage.
    static constexpr int GUN_SHARE_NUMERATOR = 2;
    static constexpr int GUN_SHARE_DENOMINATOR = 3;
    // A gun adds this much range per index.
    static constexpr int RANGE_PER_GUN_INDEX = 10;

    // The factory for the hero's projectiles (types 0-10) and the laser mini-boss's beam (type
    // 10 without a weapon, with `monster`). With a weapon the bullet is placed in the battle
    // layer (or the main menu), listed, turned the hero's way and given its damage and flight
    // vector. None for types above 10 and when the kind's sprite frame is missing from the pack.
    static Bullet* create(BulletType type, Weapon* weapon, Monster* monster);
    // The sprite frame of a kind, null for the invisible ones (flame, BBQ, black hole, laser).
    static const char* getSpriteFrameName(BulletType type);

    // Placement, list registration, facing, damage and flight vector of a weapon's bullet.
    void commonInitBullet();

    // Sets the kind's constants; called once by the factory before the bullet is placed. Must
    // not dismiss the bullet.
    virtual void initBullet() = 0;
    // Where the projectile starts, in the battle layer's space (the main menu's while the hero
    // stands there), found from the hero's bone for `frameEvent`. The zero point when the
    // event or the bone is unknown.
    virtual engine::Point getBulletPosition(const char* frameEvent) = 0;
    // Takes the projectile out of its list and out of the scene, stopping its actions. Safe to
    // call twice and from the projectile's own action.
    virtual void dismiss();

    // Runs `flight` (a move the shooter built), then dismisses the projectile: a fired bullet
    // that reaches the end of its flight without hitting leaves the scene.
    void flyThenDismiss(engine::FiniteTimeAction* flight);
    // One line in the battle's event log for a projectile that was just launched by `source`
    // (a gun's tag, a skill effect's name); nothing outside a battle.
    void logLaunch(const char* source) const;
    // Whether the shot happens in a battle: only there do guns and skills make their sounds.
    bool isInBattle() const { return m_ptrBattleLayer != nullptr; }

    BulletType getBulletType() const { return m_eBulletType; }
    Weapon* getWeapon() const { return m_ptrWeapon; }
    // The node projectiles of the hero live on: the battle layer, or the main menu layer while
    // the hero is shown there (null when neither).
    engine::Node* getHomeLayer() const;
    // Whether the hero stands in the main menu, not in a battle.
    bool isInMainMenu() const;
    // 1 when the hero faces right, 0 when it faces left (right without a hero).
    int getHeroDirection() const;
    // +1 facing right, -1 facing left: the sign of every "plus when facing right" offset.
    float facingSign() const;

    // --- the fields Monster::beAttacked and the battle layer read ---
    BulletType m_eBulletType = NO_TYPE;
    int m_nDamage = 0;
    int m_nRange = 400;
    float m_fFlyTime = 0.5f;
    int m_nHitBackDistance = 15;
    bool m_bExplosive = false;
    bool m_bExploding = false; // the battle layer applies the explosion: the hit uses the explosion damage
    bool m_bCritical = false;
    bool m_bFloatUp = false;
    bool m_bHasHit = false;
    engine::Vec2 m_explodeHalfSize;
    engine::Vec2 m_flyVector; // its x sign is the flight direction
    BattleLayer* m_ptrBattleLayer = nullptr;
    Weapon* m_ptrWeapon = nullptr; // none for monster lasers and the menu's atom preview
    Hero* m_ptrHero = nullptr;

protected:
    Bullet() = default;
    // Sprite from the kind's frame (or empty), then type, weapon, layers and initBullet().
    bool initWithType(BulletType type, Weapon* weapon);
    // The sprite from a frame of the cache (an empty sprite for none); false when it is missing.
    bool initWithFrameName(const char* frameName);
    // The running battle's layer (if any) and the profile's hero.
    void takeBattle();
    // A thrown projectile (grenade, bomb) of `spriteFrame`, set up by its initBullet on the
    // running battle's layer; none without a battle or when the frame is missing.
    template <class T> static T* createThrown(const char* spriteFrame) {
        T* thrown = new T();
        thrown->takeBattle();
        if (!thrown->m_ptrBattleLayer || !thrown->initWithFrameName(spriteFrame ? spriteFrame : "")) {
            delete thrown;
            return nullptr;
        }
        thrown->initBullet();
        thrown->autorelease();
        return thrown;
    }

    // A bone of one of the hero's animations, from world space into the home layer's space,
    // and the size of the display it shows. False without a hero, animation or bone.
    bool findHeroBone(int armatureState, const char* boneName, engine::Point& position,
                      engine::Size& displaySize) const;
    // The index of the gun that fired this bullet (1 for skill weapons and none).
    int getGunIndex() const;
    bool isGun() const;

    bool m_bDismissed = false;
};
