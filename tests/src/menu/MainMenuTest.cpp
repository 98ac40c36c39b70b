// The menu scene: building, the tab bar, dialogs over the grey layer, leaving.
#include "tests/src/menu/MenuFixture.h"

#include "battle/BattleField.h"
#include "engine/ui/Button.h"
#include "menu/AchievementLayer.h"
#include "menu/ShopLayer.h"

namespace gravok::test {
namespace {

using MainMenuTest = MenuFixture;

TEST_F(MainMenuTest, BuildsFromItsLayoutWithEveryWidgetBound) {
    game = std::make_unique<GameHarness>();
    game->clearLog();
    openMenu();
    EXPECT_EQ(game->warningsWith("MainMenu: the layout has no"), 0u);
    EXPECT_EQ(game->warningsWith("could not be loaded"), 0u);
    EXPECT_NE(menu()->getShopLayer(), nullptr);
    EXPECT_NE(menu()->getAchievementLayer(), nullptr);
    EXPECT_EQ(menu()->getCurrentTab(), MainMenu::TAB_HERO);
    EXPECT_TRUE(menu()->isInteractive());
}

} // namespace
} // namespace gravok::test
