// A headless engine with a running scene and a few sprite frames, for armature tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/node/Scene.h"
#include "engine/render/Texture.h"
#include "engine/resource/SpriteFrameCache.h"
#include "tests/support/Harness.h"

namespace armature_test {

class ArmatureFixture : public ::testing::Test {
protected:
    explicit ArmatureFixture(gravok::test::HarnessOptions options = {}) : m_harness(std::move(options)) {
        engine::Image image;
        image.width = 128;
        image.height = 64;
        m_texture = engine::Texture::createWithImage(image, "fixture.png");
        // 16 x 16 frames side by side, named frame0.png ...
        for (int i = 0; i < 8; ++i) {
            auto* frame = engine::SpriteFrame::create(m_texture.get(), engine::Rect(i * 16.f, 0.f, 16.f, 16.f), false,
                                                      engine::Vec2(), engine::Size(16.f, 16.f));
            engine::SpriteFrameCache::getInstance().addSpriteFrame(frame, "frame" + std::to_string(i) + ".png");
        }
        m_scene = engine::Scene::create();
        m_harness.director().runWithScene(m_scene.get());
    }

    engine::SpriteFrame* frame(int i) const {
        return engine::SpriteFrameCache::getInstance().getSpriteFrameByName("frame" + std::to_string(i) + ".png");
    }

    // An armature from JSON text, added to the running scene (which then owns it) unless told not to.
    engine::Armature* make(const std::string& json, bool addToScene = true) {
        auto data = engine::ArmatureReader::read(json, "fixture", "fixture");
        EXPECT_TRUE(data);
        engine::Armature* armature = engine::Armature::createWithData(std::move(data));
        if (addToScene) m_scene->addChild(armature);
        return armature;
    }

    gravok::test::Harness m_harness;
    engine::RefPtr<engine::Texture> m_texture;
    engine::RefPtr<engine::Scene> m_scene;
};

} // namespace armature_test
