// ControlsFixture: a headless engine over the built pack, a loaded profile and its hero on a running scene, for the battle controls.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "battle/Hero.h"
#include "catalogue/Skill.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Scene.h"
#include "tests/support/Harness.h"

class TouchableSprite;

namespace gravok::test {

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Player& player() { return *Player::getInstance(); }
    Skill* skill(Skill::SkillType type) { return player().m_vSkills[static_cast<size_t>(type)]; }
    // Empties the hero's groups, then fills group `group` slot by slot.
    void equip(int group, std::initializer_list<Skill::SkillType> types);
    void clearGroups();
    // A profile at `stage` and a new hero for it (the old one goes).
    void atStage(int stage);

    // One finger on a node's centre for one frame, then up.
    void pressFor(TouchableSprite* button, int frames = 1, int finger = 2);
    void frames(int n) { m_harness->stepFrames(n); }
    size_t soundsPlayed(const char* path) const;

    std::unique_ptr<Harness> m_harness;
    void loadProfileAndHero();
    engine::Scene* m_scene = nullptr;
    engine::RefPtr<Hero> m_hero;
};

} // namespace gravok::test
