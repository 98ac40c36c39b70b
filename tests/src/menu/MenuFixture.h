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

#include "engine/storage/KeyValueFile.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MenuTab.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gravok::test {

class MenuFixture : public ::testing::Test {
protected:
    // A game whose profile starts with these values (before anything reads it).
    void plantProfile(const std::vector<std::pair<std::string, int>>& values,
                      const std::vector<std::pair<std::string, bool>>& flags = {}) {
        GameHarnessOptions options;
        options.boot = false;
        game = std::make_unique<GameHarness>(options);
        game->nativeInit();
        game->boot();
        auto& store = engine::KeyValueStore::getInstance();
        for (const auto& [key, value] : values) store.setIntegerForKey(key, value);
        for (const auto& [key, value] : flags) store.setBoolForKey(key, value);
        store.flush();
        game->stepFrames(1);
        releaseHero();
        game->restart();
    }

    // What the store file on disk holds now (the last commit), without the engine's help.
    engine::KeyValueEntries storedOnDisk() const {
        std::ifstream in(std::filesystem::path(game->writableDir()) / engine::KeyValueStore::FILE_NAME, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        engine::KeyValueEntries entries;
        std::string error;
        engine::KeyValueFile::decode(bytes, entries, error);
        return entries;
    }
    static bool storedBool(const engine::KeyValueEntries& entries, const std::string& key) {
        auto it = entries.find(key);
        const bool* value = it == entries.end() ? nullptr : std::get_if<bool>(&it->second);
        return value && *value;
    }
    static int storedInt(const engine::KeyValueEntries& entries, const std::string& key, int fallback) {
        auto it = entries.find(key);
        if (it == entries.end()) return fallback;
        const int32_t* value = std::get_if<int32_t>(&it->second);
        return value ? *value : fallback;
    }

    // Boots, plants what the test wants in the profile (before the menu reads it) and opens the
    // menu, then lets its entry transition end.
    void openMenu() {
        if (!game) game = std::make_unique<GameHarness>();
        game->host().clear();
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

// A tab that only answers what the preview button asks and records what it is told.
class FakeTab : public engine::Node, public MenuTab {
public:
    static FakeTab* create() { return engine::createAutoreleased<FakeTab>(); }
    engine::Widget* getTabRoot() override { return nullptr; }
    void enterTab() override { ++m_nEntered; }
    void onTabLeft() override { ++m_nLeft; }
    Skill* selectedSkill() override { return m_ptrSkill; }
    void onSkillUpgraded(Skill* skill) override { m_upgraded.push_back(skill); }
    Weapon* selectedGun() override { return m_ptrGun; }
    void onGunBought(Weapon* gun) override { m_bought.push_back(gun); }
    void onGunEquipped(Weapon* gun) override { m_equipped.push_back(gun); }
    void setTabButtonsTouchable(bool touchable) override { m_bTouchable = touchable; }

    Skill* m_ptrSkill = nullptr;
    Weapon* m_ptrGun = nullptr;
    int m_nEntered = 0;
    int m_nLeft = 0;
    bool m_bTouchable = true;
    std::vector<Skill*> m_upgraded;
    std::vector<Weapon*> m_bought;
    std::vector<Weapon*> m_equipped;

protected:
    FakeTab() = default;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
};

} // namespace gravok::test
