/*
 * Puts a hero without armatures on a running scene and drives the controls with simulated touches.
 * SetUp() loads the profile and sprite frames, runs a new scene for one frame and only then adds
 * the hero. The player's m_ptrHero and the fixture's m_hero have to name the same hero, so
 * makeHero() sets both, and atStage() goes through it again after changing the profile.
 */
#include "ControlsFixture.h"

#include "battle/TouchableSprite.h"
#include "engine/director/Director.h"
#include "engine/resource/SpriteFrameCache.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace gravok::test {

void ControlsFixture::SetUp() {
    CatalogueFixture::SetUp();
    load();
    auto& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("ControlButton/HeroControl.plist");
    frames.addSpriteFramesWithFile("BattleField_UIBottom_1/BattleField_UIBottom0.plist");
    m_scene = engine::Scene::create();
    harness().director().replaceScene(m_scene);
    harness().stepFrames(1);
    makeHero();
}

void ControlsFixture::TearDown() {
    // The hero leaves the scene before the base class takes the game down. m_hero is still null if
    // SetUp() stopped early.
    if (m_hero) m_hero->removeFromParent();
    m_hero.reset();
    CatalogueFixture::TearDown();
}

void ControlsFixture::makeHero() {
    m_hero = Hero::create();
    player().m_ptrHero = m_hero.get();
    m_hero->setPosition(600.f, 150.f);
    // Without its armatures no pose of the hero ends by itself: only the controls change it.
    for (int state = 0; state < Hero::ARMATURE_COUNT; ++state)
        m_hero->setArmature(state, nullptr);
    m_scene->addChild(m_hero.get());
    clearGroups();
}

void ControlsFixture::atStage(int stage) {
    if (m_hero) m_hero->removeFromParent();
    m_hero.reset();
    CatalogueFixture::atStage(stage);
    makeHero();
}

void ControlsFixture::clearGroups() {
    for (auto& group : m_hero->m_equipedSkills)
        std::fill(group.begin(), group.end(), nullptr);
}

void ControlsFixture::equip(int group, std::initializer_list<Skill::SkillType> types) {
    size_t slot = 0;
    for (Skill::SkillType type : types)
        m_hero->m_equipedSkills[static_cast<size_t>(group)][slot++] = skill(type);
}

void ControlsFixture::pressFor(TouchableSprite* button, int n, int finger) {
    ASSERT_NE(button, nullptr);
    // The centre is read once, so the finger goes up where it went down even if the button moves
    // meanwhile.
    const engine::Vec2 at = Harness::worldCentre(*button);
    harness().touchDown(at, finger);
    harness().stepFrames(n);
    harness().touchUp(at, finger);
}

size_t ControlsFixture::soundsPlayed(const char* path) {
    const auto& calls = harness().audio().calls();
    // The leading slash makes the whole file name count: asking for gun.ogg does not match a call
    // for shotgun.ogg.
    const std::string suffix = std::string("/") + path;
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&suffix](const auto& call) {
        return call.op == engine::RecordingAudioDevice::Op::PlayEffect &&
               std::string_view(call.path).ends_with(suffix);
    }));
}

} // namespace gravok::test
