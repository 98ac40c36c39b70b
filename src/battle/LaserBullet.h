// LaserBullet: a laser beam, the hero's (laser cannon, power cannon) or the laser mini-boss's.
#pragma once

#include "battle/Bullet.h"

#include <string>

namespace engine {
class Armature;
enum class MovementEventType : uint8_t;
} // namespace engine

class LaserBullet : public Bullet {
public:
    enum LaserType : int { Hero_Laser = 0, Monster_Laser = 1 };

    static constexpr const char* ARMATURE_NAME = "LaserBullet";

    LaserBullet(LaserType type, Monster* monster);
    ~LaserBullet() override;

    // Builds and starts the beam's animation on the battle layer and places the bullet.
    void initBullet() override;
    // Hero laser: from the skill gun (laser cannon) or from the power cannon's barrel; monster
    // laser ("LaserArmature"): in front of the monster's eyes.
    engine::Point getBulletPosition(const char* frameEvent) override;
    // A bone of the beam-firing animation in the battle layer's space.
    engine::Point getKeyBonePosition(const char* boneName) const;
    // The beam's animation finished: it leaves the battle layer and the bullet is dismissed.
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movementName);

    void dismiss() override;

    LaserType getLaserType() const { return m_eLaserType; }
    // The monster that fires a monster laser; null for a hero laser and once it is gone.
    Monster* getMonster() const;

    engine::Armature* m_ptrArmature = nullptr; // lives on the battle layer, retained here
    LaserType m_eLaserType = Hero_Laser;

private:
    // Set at construction, read as gone once the monster has been destroyed.
    Monster* m_ptrMonster = nullptr;
};
