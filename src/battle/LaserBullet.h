// LaserBullet: a laser beam, the hero's (laser cannon, power cannon) or the laser mini-boss's.
#pragma once

#include "battle/Bullet.h"
#include "engine/armature/MovementPlayer.h"
#include "engine/base/Ref.h"

#include <string>

namespace engine {
class Armature;
class Bone;
} // namespace engine

class LaserBullet : public Bullet {
public:
    enum LaserType : int { Hero_Laser = 0, Monster_Laser = 1 };

    static constexpr const char* ARMATURE_NAME = "LaserBullet";
    // The monster's beam comes out of its eyes: this far above its feet, and this far in front
    // of it (facing right) or behind its anchor (facing left, the picture being mirrored).
    static constexpr float MONSTER_EYE_HEIGHT = 80.f;
    static constexpr float MONSTER_EYE_AHEAD_RIGHT = 50.f;
    static constexpr float MONSTER_EYE_AHEAD_LEFT = -225.f;

    LaserBullet(LaserType type, Monster* monster);

    // Builds and starts the beam's animation on the battle layer and places the bullet.
    void initBullet() override;
    // Hero laser: from the skill gun (laser cannon) or from the power cannon's barrel; monster
    // laser ("LaserArmature"): in front of the monster's eyes.
    engine::Point getBulletPosition(const char* frameEvent) override;
    // A bone of the beam-firing animation, from world space into the battle layer's.
    engine::Point getKeyBonePosition(const engine::Bone* bone) const;
    // The beam's animation finished: it leaves the battle layer and the bullet is dismissed.
    void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                        const std::string& movementName);

    LaserType getLaserType() const { return m_eLaserType; }
    // The monster that fires a monster laser; null for a hero laser and once it is gone.
    Monster* getMonster() const;

    // The direction the beam fires in: the hero's, or the one the power cannon was started with.
    int getLaserDirection() const;

    engine::RefPtr<engine::Armature> m_ptrArmature; // lives on the battle layer
    LaserType m_eLaserType = Hero_Laser;

private:
    engine::WeakRef<Monster> m_ptrMonster;
};
