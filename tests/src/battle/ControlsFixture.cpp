#include "ControlsFixture.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "battle/TouchableSprite.h"
#include "core/GameStatics.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"

namespace gravok::test {

void ControlsFixture::SetUp() {
    m_harness = std::make_unique<Harness>();
    loadProfileAndHero();
    auto& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("ControlButton/HeroControl.plist");
    frames.addSpriteFramesWithFile("BattleField_UIBottom_1/BattleField_UIBottom0.plist");
    m_scene = engine::Scene::create();
    m_harness->director().runWithScene(m_scene);
    m_scene->addChild(m_hero.get());
}

void ControlsFixture::loadProfileAndHero() {
    Player::getInstance()->Deserialize();
    m_hero = Hero::create();
    player().m_ptrHero = m_hero.get();
    m_hero->setPosition(600.f, 150.f);
    // Without its armatures no pose of the hero ends by itself: only the controls change it.
    for (int state = 0; state < Hero::ARMATURE_COUNT; ++state) m_hero->setArmature(state, nullptr);
    clearGroups();
}

void ControlsFixture::atStage(int stage) {
    if (m_hero) m_hero->removeFromParent();
    m_hero.reset();
    engine::AutoreleasePool::current().clear();
    Player::resetStatics();
    engine::KeyValueStore::getInstance().setIntegerForKey(Player::STAGE, stage);
    loadProfileAndHero();
    m_scene->addChild(m_hero.get());
}

void ControlsFixture::TearDown() {
    engine::AutoreleasePool::current().clear();
    m_hero.reset();
    m_harness->director().purge();
    engine::AutoreleasePool::current().clear();
    GameStatics::resetAll();
    m_harness.reset();
}

void ControlsFixture::clearGroups() {
    for (auto& group : m_hero->m_equipedSkills) std::fill(group.begin(), group.end(), nullptr);
}

void ControlsFixture::equip(int group, std::initializer_list<Skill::SkillType> types) {
    size_t slot = 0;
    for (Skill::SkillType type : types) m_hero->m_equipedSkills[static_cast<size_t>(group)][slot++] = skill(type);
}

void ControlsFixture::pressFor(TouchableSprite* button, int n, int finger) {
    ASSERT_NE(button, nullptr);
    const engine::Vec2 at = Harness::worldCentre(*button);
    m_harness->platform().touchDown(at, finger);
    m_harness->stepFrames(n);
    m_harness->platform().touchUp(at, finger);
}

size_t ControlsFixture::soundsPlayed(const char* path) const {
    const auto& calls = m_harness->audio().calls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [path](const auto& call) {
        const std::string_view played = call.path;
        return call.op == engine::RecordingAudioDevice::Op::PlayEffect && played.ends_with(std::string("/") + path);
    }));
}

} // namespace gravok::test
