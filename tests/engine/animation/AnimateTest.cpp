#include "engine/animation/Animate.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/action/RepeatForever.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "tests/support/Harness.h"

using engine::Animate;
using engine::Animation;
using engine::SpriteFrame;

class AnimateTest : public ::testing::Test {
protected:
    AnimateTest() {
        engine::Image image;
        image.width = 128;
        image.height = 16;
        m_texture = engine::Texture::createWithImage(image, "strip.png");
        for (int i = 0; i < 8; ++i)
            m_frames.emplace_back(SpriteFrame::create(m_texture.get(), engine::Rect(i * 16.f, 0.f, 16.f, 16.f), false,
                                                      engine::Vec2(), engine::Size(16.f, 16.f)));
        m_scene = engine::Scene::create();
        m_harness.director().runWithScene(m_scene.get());
        m_sprite = engine::Sprite::createWithSpriteFrame(m_frames[7].get());
        m_scene->addChild(m_sprite.get());
    }

    // The first `count` frames, 0.1 s each.
    Animation* animation(int count, unsigned loops = 1) {
        std::vector<SpriteFrame*> frames;
        for (int i = 0; i < count; ++i) frames.push_back(m_frames[static_cast<size_t>(i)].get());
        return Animation::createWithSpriteFrames(frames, 0.1f, loops);
    }
    int shown() const {
        for (size_t i = 0; i < m_frames.size(); ++i)
            if (m_sprite->isFrameDisplayed(m_frames[i].get())) return static_cast<int>(i);
        return -1;
    }

    gravok::test::Harness m_harness;
    engine::RefPtr<engine::Texture> m_texture;
    std::vector<engine::RefPtr<SpriteFrame>> m_frames;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<engine::Sprite> m_sprite;
};

TEST_F(AnimateTest, FrameKShowsFromKTimesTheDelayAndTheLastStays) {
    Animate* animate = Animate::create(animation(4));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    m_sprite->runAction(animate);
    for (int step = 1; step <= 40; ++step) {
        m_harness.stepFrames(1);
        // 1/60 s frames: frame k from step 6k on (0.1 s is six frames).
        EXPECT_EQ(shown(), std::min(step / 6, 3)) << "step " << step;
    }
    EXPECT_EQ(m_sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, ARepeatForeverStartsEveryRoundAtTheFirstFrame) {
    m_sprite->runAction(engine::RepeatForever::create(Animate::create(animation(4))));
    for (int step = 1; step <= 3 * 24; ++step) {
        m_harness.stepFrames(1);
        EXPECT_EQ(shown(), (step / 6) % 4) << "step " << step;
    }
    // A long frame that spans rounds still lands on the right frame.
    m_harness.stepFrames(1, 0.25f);  // 72 + 15 frames: 87 / 6 = 14 -> frame 2
    EXPECT_EQ(shown(), 2);
}

TEST_F(AnimateTest, LoopsRestoringAndBadInput) {
    // Two loops in one run.
    m_sprite->runAction(Animate::create(animation(3, 2)));
    m_harness.stepFrames(18);
    EXPECT_EQ(shown(), 0);  // 0.3 s: the second loop has begun
    m_harness.stepFrames(30);
    EXPECT_EQ(shown(), 2);

    // Restoring puts back what the sprite showed before.
    m_sprite->setSpriteFrame(m_frames[6].get());
    Animation* restoring = animation(2);
    restoring->setRestoreOriginalFrame(true);
    m_sprite->runAction(Animate::create(restoring));
    m_harness.stepFrames(6);
    EXPECT_EQ(shown(), 1);
    m_harness.stepFrames(20);
    EXPECT_EQ(shown(), 6);

    // Missing frames shorten the animation; a bad delay is no delay; a plain node is left alone.
    Animation* holes = Animation::createWithSpriteFrames({nullptr, m_frames[1].get(), nullptr}, -1.f);
    EXPECT_EQ(holes->getFrameCount(), 1u);
    EXPECT_EQ(holes->getDuration(), 0.f);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    engine::Node* plain = engine::Node::create();
    m_scene->addChild(plain);
    plain->runAction(Animate::create(animation(4)));
    m_harness.stepFrames(30);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);

    // A clone plays the same frames.
    Animate* original = Animate::create(animation(4));
    m_sprite->runAction(original->clone());
    m_harness.stepFrames(13);
    EXPECT_EQ(shown(), 2);
}
