// MenuFixture: a booted game with the main menu running, for the menu's tests.
#pragma once

#include <gtest/gtest.h>

#include "battle/Hero.h"
#include "core/Player.h"
#include "engine/node/Scene.h"
#include "engine/director/Director.h"
#include "engine/ui/Widget.h"
#include "menu/MainMenu.h"
#include "tests/support/game/GameHarness.h"

#include <memory>
#include <string>

namespace gravok::test {

class MenuFixture : public ::testing::Test {
protected:
    // Boots, plants what the test wants in the profile (before the menu reads it) and opens the
    // menu, then lets its entry transition end.
    void openMenu() {
        if (!game) game = std::make_unique<GameHarness>();
        engine::Director::getInstance().replaceScene(MainMenu::createScene());
        game->stepFrames(2);
        ASSERT_NE(MainMenu::s_ptrMainMenu, nullptr);
    }

    // A new life of the process over the same folder, with the menu open again.
    void restartIntoMenu() {
        releaseHero();
        game->restart();
        openMenu();
    }

    MainMenu* menu() const { return MainMenu::s_ptrMainMenu; }
    Player& player() { return game->player(); }

    engine::Widget* widget(const std::string& name) const { return menu() ? menu()->widget(name) : nullptr; }
    // A whole tap at the widget's centre through the touch dispatcher.
    void tapWidget(const std::string& name) {
        engine::Widget* target = widget(name);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_TRUE(game->tapNode(name)) << name;
        game->stepFrames(1);
    }

    // The profile holds one reference to the hero the menu made; it goes with the test.
    void TearDown() override {
        if (!game) return;
        if (Player::getInstance()->m_ptrHero) {
            engine::Director::getInstance().replaceScene(engine::Scene::create());
            game->stepFrames(1);
            releaseHero();
        }
    }
    static void releaseHero() {
        Player* profile = Player::getInstance();
        if (Hero* hero = profile->m_ptrHero) {
            profile->m_ptrHero = nullptr;
            hero->removeFromParentAndCleanup(true);
            hero->release();
        }
    }

    std::unique_ptr<GameHarness> game;
};

} // namespace gravok::test
