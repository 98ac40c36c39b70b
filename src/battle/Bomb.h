// Bomb: a projectile thrown or cast by a monster at the hero.
#pragma once

#include "battle/Bullet.h"
#include "engine/base/Ref.h"

class Bomb : public Bullet {
public:
    // A bomb of `spriteFrame` on the battle layer, in its bomb list. Needs a running battle
    // scene; none without one or when the frame is missing.
    static Bomb* create(const char* spriteFrame);

    void initBullet() override;
    // Its current position.
    engine::Point getBulletPosition(const char* frameEvent) override;
    // Leaves the bomb list and the scene.
    void dismiss() override;

    // The monster that threw it: set by the thrower, null once that monster is gone.
    Monster* getMonster() const;
    void setMonster(Monster* monster);

    bool m_bHitHero = false; // set by the battle layer when the bomb hits the hero

protected:
    friend class Bullet;
    Bomb() = default;

private:
    engine::WeakRef<Monster> m_ptrMonster;
};
