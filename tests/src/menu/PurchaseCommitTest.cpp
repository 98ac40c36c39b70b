// A tab's purchase writes its price and what it bought in one commit: a frame whose commit does not reach the disk loses both, never one.
#include "tests/src/menu/TabsFixture.h"

#include <cerrno>
#include <functional>

#include "catalogue/Jewel.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "menu/HeroLayer.h"
#include "menu/JewelConfirmLayer.h"
#include "menu/JewelLayer.h"
#include "tests/engine/storage/FaultyFiles.h"

namespace gravok::test {
namespace {

using Call = engine::test::FaultyFiles::Call;

class PurchaseCommitTest : public TabsFixture {
protected:
    // The failure is armed and lifted on this one object, whose address openMenuWith receives, so
    // a case can change how the disk behaves while its menu is already running.
    engine::test::FaultyFiles files;
};

// What the profile holds that a purchase of these tabs changes.
struct Holdings {
    int coins, crystals, grenades, life, manaJewels;
    bool operator==(const Holdings& o) const {
        return coins == o.coins && crystals == o.crystals && grenades == o.grenades && life == o.life &&
               manaJewels == o.manaJewels;
    }
};

Holdings holdings() {
    Player* player = Player::getInstance();
    // The jewel index 5 has to match the cell that the jewel case selects below; otherwise the
    // bought jewel would not show in this count.
    return {player->Coin(), player->Crystal(), player->Grenade(), player->m_hp.getLevel(),
            player->m_vJewels[5]->getJewelCount()};
}

TEST_F(PurchaseCommitTest, APurchaseWhoseCommitFailsIsLostWholeAndOneThatLandsIsKeptWhole) {
    struct Case {
        const char* name;
        std::function<void()> buy;
    };
    const Case cases[] = {
        {"life", [this] { heroTab()->buyButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED); }},
        {"grenade",
         [this] {
             heroTab()->grenadeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
             heroTab()->buyButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
         }},
        {"jewel",
         [this] {
             openTab(MainMenu::TAB_JEWEL);
             jewelTab()->selectJewelCallBack(jewelTab()->getCellButton(5), engine::Widget::TOUCH_ENDED);
             jewelTab()->buyJewelButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
         }},
    };
    for (bool lands : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lands ? " lands" : " is lost"));
            files.clear();
            openMenuWith(10, 100000, 100, [](engine::KeyValueStore& store) {
                store.setIntegerForKey(Player::TUTORIAL_STEP, 100);
            }, &files);
            // Opening the menu may owe a commit of its own; this frame lets it through before the
            // snapshot is taken and before the failure is armed.
            game->stepFrames(1);
            const Holdings before = holdings();
            // With the rename refused, the commit of the next frame cannot complete, while the
            // purchase itself still goes through in memory.
            if (!lands) files.fail(Call::Rename, engine::KeyValueStore::FILE_NAME, EIO);
            c.buy();
            game->stepFrames(1);
            const Holdings after = holdings();
            // Without this check a purchase that did nothing would leave after equal to before,
            // and the lost round would pass having proved nothing.
            ASSERT_FALSE(after == before) << "the purchase happened in memory";
            // Lifted before the restart, so the reopened menu works on a healthy disk and the
            // comparison shows only what the commit left there.
            files.clear();
            restartIntoMenu();
            if (lands)
                EXPECT_TRUE(holdings() == after);
            else
                EXPECT_TRUE(holdings() == before);
        }
}

} // namespace
} // namespace gravok::test
