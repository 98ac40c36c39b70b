/*
 * Boots a harnessed game over a store filled beforehand, opens its menu, and gives tests typed
 * access to tabs, catalogue entries, sounds and payments. openMenuWith has to come first, because
 * it creates the game that taps and the sound and payment queries go through. Taps travel as
 * touches at a world position, while the tab and catalogue lookups read the live menu and the
 * player singleton.
 */
#include "tests/src/menu/TabsFixture.h"

#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/GunLayer.h"
#include "menu/HeroLayer.h"
#include "menu/JewelConfirmLayer.h"
#include "menu/JewelLayer.h"
#include "menu/SkillLayer.h"

#include <algorithm>

namespace gravok::test {

void TabsFixture::openMenuWith(int stage, int coins, int crystals, const Plant& plant, engine::StoreFiles* storeFiles) {
    // A test may open several profiles in turn: the last one goes first, as at the end of a test.
    if (game) {
        TearDown();
        game.reset();
    }
    GameHarnessOptions options;
    // Boot is held back so the store can be filled first; the explicit boot() below then starts
    // over those values.
    options.boot = false;
    options.engine.storeFiles = storeFiles;
    game = std::make_unique<GameHarness>(options);
    store().setIntegerForKey(Player::STAGE, stage);
    store().setIntegerForKey(Player::COIN, coins);
    store().setIntegerForKey(Player::CRYSTAL, crystals);
    // An empty std::function would throw if called. The plant runs after the three integers, so it
    // may overwrite them.
    if (plant) plant(store());
    ASSERT_TRUE(game->boot());
    openMenu();
}

HeroLayer* TabsFixture::heroTab() const { return dynamic_cast<HeroLayer*>(menu()->getTab(MainMenu::TAB_HERO)); }
GunLayer* TabsFixture::gunTab() const { return dynamic_cast<GunLayer*>(menu()->getTab(MainMenu::TAB_GUN)); }
SkillLayer* TabsFixture::skillTab() const { return dynamic_cast<SkillLayer*>(menu()->getTab(MainMenu::TAB_SKILL)); }
JewelLayer* TabsFixture::jewelTab() const { return dynamic_cast<JewelLayer*>(menu()->getTab(MainMenu::TAB_JEWEL)); }
JewelConfirmLayer* TabsFixture::jewelDialog() const {
    return dynamic_cast<JewelConfirmLayer*>(menu()->getJewelConfirmLayer());
}

// at() throws on a bad index, and a negative one turns into a huge size_t and throws as well.
Skill* TabsFixture::skill(int type) const { return Player::getInstance()->m_vSkills.at(static_cast<size_t>(type)); }
Weapon* TabsFixture::gun(int index) const { return Player::getInstance()->m_vWeapons.at(static_cast<size_t>(index)); }
Jewel* TabsFixture::jewel(int index) const { return Player::getInstance()->m_vJewels.at(static_cast<size_t>(index)); }

void TabsFixture::tap(engine::Widget* target) {
    ASSERT_NE(target, nullptr);
    const engine::Size size = target->getContentSize();
    game->tap(target->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f}));
    game->stepFrames(1);
}

void TabsFixture::openTab(MainMenu::Tab tab) {
    // Indexed by the MainMenu::Tab value, so the names must stay in the enum's order.
    static const char* const BUTTONS[] = {"HeroButton", "SkillButton", "GunButton",
                                          "ShopButton", "JewelButton", "AchieveButton"};
    tap(widget(BUTTONS[tab]));
    ASSERT_EQ(menu()->getCurrentTab(), tab);
}

void TabsFixture::pressPreviewButton() { tap(menu()->getPreviewButton()); }

size_t TabsFixture::soundsPlayed(const char* file) const {
    const auto& calls = game->harness().audio().calls();
    // The slash forces a whole file name: "hit.mp3" matches "sfx/hit.mp3" but not
    // "sfx/bighit.mp3".
    const std::string suffix = std::string("/") + file;
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&suffix](const auto& call) {
        return call.op == engine::RecordingAudioDevice::Op::PlayEffect && std::string_view(call.path).ends_with(suffix);
    }));
}

std::string TabsFixture::textOf(const std::string& menuWidget) const {
    auto* text = dynamic_cast<engine::Text*>(widget(menuWidget));
    // A widget that is no Text reads as empty, just like a blank label.
    return text ? text->getText() : std::string();
}

std::string TabsFixture::digitsOf(engine::Widget* label) {
    auto* digits = dynamic_cast<engine::TextAtlas*>(label);
    return digits ? digits->getStringValue() : std::string();
}

bool TabsFixture::askedToPay(int pack) const {
    const std::vector<int> payments = game->host().payments();
    return std::find(payments.begin(), payments.end(), pack) != payments.end();
}

} // namespace gravok::test
