// ControlsFixture: the game harness with the profile loaded and its hero on a plain running scene, for the
// battle controls on their own.
#pragma once

#include "battle/Hero.h"
#include "catalogue/Skill.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "tests/src/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>
#include <initializer_list>

class TouchableSprite;

namespace gravok::test {

class ControlsFixture : public CatalogueFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    Skill* skill(Skill::SkillType type) { return player().m_vSkills[static_cast<size_t>(type)]; }
    // Empties the hero's groups, then fills group `group` slot by slot.
    void equip(int group, std::initializer_list<Skill::SkillType> types);
    void clearGroups();
    // A profile at `stage` and a new hero for it (the old one goes).
    void atStage(int stage);

    // One finger on a node's centre for `frames` frames, then up.
    void pressFor(TouchableSprite* button, int frames = 1, int finger = 2);
    void frames(int n) { harness().stepFrames(n); }
    size_t soundsPlayed(const char* path);

    engine::Scene* m_scene = nullptr;
    engine::RefPtr<Hero> m_hero;

private:
    void makeHero();
};

} // namespace gravok::test
