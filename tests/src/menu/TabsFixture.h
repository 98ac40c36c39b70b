// TabsFixture: the menu opened over a planted profile, with the hero, gun, skill and jewel tabs at hand.
#pragma once

#include "tests/src/menu/MenuFixture.h"

#include <functional>

#include "engine/storage/KeyValueStore.h"

class HeroLayer;
class GunLayer;
class SkillLayer;
class JewelLayer;
class JewelConfirmLayer;
class Skill;
class Weapon;
class Jewel;

namespace engine {
class StoreFiles;
class Button;
class Text;
class TextAtlas;
} // namespace engine

namespace gravok::test {

class TabsFixture : public MenuFixture {
protected:
    using Plant = std::function<void(engine::KeyValueStore&)>;

    // Boots over a store holding `stage`, `coins`, `crystals` and whatever `plant` writes, then
    // opens the menu.
    void openMenuWith(int stage, int coins, int crystals, const Plant& plant = {},
                      engine::StoreFiles* storeFiles = nullptr);

    HeroLayer* heroTab() const;
    GunLayer* gunTab() const;
    SkillLayer* skillTab() const;
    JewelLayer* jewelTab() const;
    JewelConfirmLayer* jewelDialog() const;
    Skill* skill(int type) const;
    Weapon* gun(int index) const;
    Jewel* jewel(int index) const;

    // A whole tap at the centre of `target` through the touch dispatcher, then one frame.
    void tap(engine::Widget* target);
    // Opens a tab through its button in the tab bar.
    void openTab(MainMenu::Tab tab);
    // The preview button of the skill and gun tabs, pressed as the player does.
    void pressPreviewButton();

    size_t soundsPlayed(const char* file) const;
    std::string textOf(const std::string& menuWidget) const;
    static std::string digitsOf(engine::Widget* label);
    // Whether the host was asked to pay for `pack`.
    bool askedToPay(int pack) const;
    engine::KeyValueStore& store() const { return engine::KeyValueStore::getInstance(); }
};

} // namespace gravok::test
