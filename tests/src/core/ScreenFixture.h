// ScreenFixture: the game booted over the real pack at a chosen stage, for the title and loading-screen tests.
#pragma once

#include "battle/Hero.h"
#include "core/Cover.h"
#include "core/Loading.h"
#include "core/Player.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Widget.h"
#include "tests/support/game/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace gravok::test {

class ScreenFixture : public ::testing::Test {
protected:
    // Plants the stage (and whatever `plant` stores) in an empty store, then boots: the title
    // is the first scene.
    void bootAt(int stage, const std::function<void()>& plant = {}) {
        GameHarnessOptions options;
        options.boot = false;
        game = std::make_unique<GameHarness>(options);
        game->nativeInit();
        engine::KeyValueStore::getInstance().setIntegerForKey(Player::STAGE, stage);
        if (plant) plant();
        ASSERT_TRUE(game->boot());
        game->stepFrames(1);
    }

    void TearDown() override {
        if (!game) return;
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        game->stepFrames(1);
        // The profile holds the one reference to the hero a menu made.
        Player* profile = Player::getInstance();
        if (Hero* hero = profile->m_ptrHero) {
            profile->m_ptrHero = nullptr;
            hero->removeFromParentAndCleanup(true);
            hero->release();
        }
    }

    static engine::Scene* running() { return engine::Director::getInstance().getRunningScene(); }
    template <class T>
    static T* layerOf(engine::Scene* scene) {
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    static Cover* cover() { return layerOf<Cover>(running()); }

    // Steps until `done` holds, at most `frames` frames; whether it came.
    bool stepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            game->stepFrames(1);
        }
        return done();
    }

    // A whole tap at the centre of the widget of that name in the running scene.
    void tapWidget(const std::string& name) {
        ASSERT_TRUE(game->tapNode(name)) << name;
        game->stepFrames(1);
    }

    std::unique_ptr<GameHarness> game;
};

} // namespace gravok::test
