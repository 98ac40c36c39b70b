// The weapon offer after a battle: when it appears and with what, and what each of its four
// products gives when the store says yes, no, or nothing.
#include "tests/src/menu/MenuFixture.h"

#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/RecommendWeaponLayer.h"
#include "menu/SignInLayer.h"
#include "tests/support/game/FakeHost.h"

namespace gravok::test {
namespace {

// Opens the menu as it stands after a battle, with a planted stage, guns and grenades, and follows
// the weapon offer from its appearance to the store's answer. Buy sends a payment request to the
// host and puts it on record in the profile; the fake host then answers yes or no, and a yes
// delivers only against a recorded request. That record, not the dialog, ties a purchase to its
// answer, so some tests close the dialog, change the menu or restart the game in between.
constexpr int POP_IN_FRAMES = 30;

class WeaponOfferTest : public MenuFixture {
protected:
    // The menu as it is reached after a battle (or from the title) at `stage`, past the
    // tutorial, with these guns owned and this many grenades.
    void enterMenu(int stage, bool fromBattle, std::vector<int> owned = {}, int grenades = Player::DEFAULT_GRENADE) {
        if (game) {
            // A case of its own: the last case's game goes first.
            TearDown();
            game.reset();
        }
        plantProfile({{Player::STAGE, stage}, {Player::TUTORIAL_STEP, 50}, {Player::GRENADE, grenades}});
        // The guns are unlocked and the flag below is set before the menu opens, because the offer
        // is chosen as it opens and later changes would come too late for it.
        for (int gun : owned) player().m_vWeapons[static_cast<size_t>(gun)]->unLock();
        Loading::s_bIsBattleFieldToMainMenu = fromBattle;
        openMenu();
        // The dialog grows into place. These frames let it finish, so that its size can be checked
        // and its buttons tapped.
        game->stepFrames(POP_IN_FRAMES);
    }
    RecommendWeaponLayer* dialog() const { return menu()->getRecommendWeaponLayer(); }
    // The dialog object exists even when nothing is offered, so a null check is not enough and the
    // menu has to be asked whether it is up.
    bool shown() const { return dialog() && menu()->isDialogShown(dialog()); }
    bool unlocked(int gun) { return player().m_vWeapons[static_cast<size_t>(gun)]->isUnlocked(); }
    engine::Text* text(const char* name) const { return engine::findWidgetAs<engine::Text>(dialog()->getRoot(), name); }
};

// One way of entering the menu and the offer expected from it. Guns are indices into the player's
// list: 0 to 9 are hand guns, 10 to 19 shotguns and 20 to 29 rockets.
struct WhenCase {
    const char* name;
    int stage;
    bool fromBattle;
    std::vector<int> owned;
    int grenades;
    int offeredGun; // -1 grenades, -2 no offer at all
};

class WeaponOfferWhenTest : public WeaponOfferTest, public ::testing::WithParamInterface<WhenCase> {};

TEST_P(WeaponOfferWhenTest, TheOfferFollowsTheStageWhatIsOwnedAndTheGrenadesLeft) {
    const WhenCase& c = GetParam();
    enterMenu(c.stage, c.fromBattle, c.owned, c.grenades);
    ASSERT_NE(dialog(), nullptr);
    // No offer means more than a hidden dialog: the menu's buttons must stay usable as well.
    if (c.offeredGun == -2) {
        EXPECT_FALSE(shown());
        EXPECT_TRUE(menu()->areButtonsEnabled());
        return;
    }
    ASSERT_TRUE(shown());
    EXPECT_EQ(dialog()->getLocalZOrder(), MainMenu::DIALOG_Z);
    EXPECT_NE(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
    EXPECT_FALSE(widget("FightButton")->isTouchEnabled());
    EXPECT_FLOAT_EQ(dialog()->getScale(), 1.f);
    // The whole dialog is on the screen (its Buy and Cancel with it).
    const engine::Size size = dialog()->getContentSize();
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const engine::Point low = dialog()->convertToWorldSpace({0.f, 0.f});
    const engine::Point high = dialog()->convertToWorldSpace({size.width, size.height});
    EXPECT_GE(low.x, 0.f);
    EXPECT_GE(low.y, 0.f);
    EXPECT_LE(high.x, visible.width);
    EXPECT_LE(high.y, visible.height);
    EXPECT_EQ(dialog()->isGrenadeOffer(), c.offeredGun == -1);
    EXPECT_EQ(dialog()->isGunOffer(), c.offeredGun >= 0);
    EXPECT_EQ(engine::findWidget(dialog()->getRoot(), "Panel_recommend_gun")->isVisible(), c.offeredGun >= 0);
    EXPECT_EQ(engine::findWidget(dialog()->getRoot(), "Panel_recommend_grenade")->isVisible(), c.offeredGun == -1);
    if (c.offeredGun >= 0) {
        EXPECT_EQ(dialog()->getGunIndex(), c.offeredGun);
    }
}

// With no gun owned, stage 4 offers gun 10, stage 8 gun 20 and stages 15 and 20 gun 11. Owning gun
// 11, or the tenth gun of a kind (9, 19 or 29), leaves only grenades to offer, and those only when
// few are left: five bring the offer, six do not. Stage 3, stage 21 and a menu reached from the
// title bring no offer at all, even with one grenade or none in the last two.
INSTANTIATE_TEST_SUITE_P(
    Stages, WeaponOfferWhenTest,
    ::testing::Values(WhenCase{"Stage3", 3, true, {}, 5, -2}, WhenCase{"Stage4", 4, true, {}, 5, 10},
                      WhenCase{"Stage4FromTheTitle", 4, false, {}, 0, -2}, WhenCase{"Stage8", 8, true, {}, 9, 20},
                      WhenCase{"Stage15", 15, true, {}, 9, 11}, WhenCase{"Stage12OwnedSixGrenades", 12, true, {11}, 6, -2},
                      WhenCase{"Stage12OwnedFiveGrenades", 12, true, {11}, 5, -1},
                      WhenCase{"TenthHandGunFiveGrenades", 4, true, {9}, 5, -1},
                      WhenCase{"TenthRocketSixGrenades", 8, true, {29}, 6, -2},
                      WhenCase{"TenthShotgunNoGrenades", 15, true, {19}, 0, -1},
                      WhenCase{"Stage20", 20, true, {}, 9, 11}, WhenCase{"Stage21FewGrenades", 21, true, {}, 1, -2}),
    [](const ::testing::TestParamInfo<WhenCase>& p) { return std::string(p.param.name); });

TEST_F(WeaponOfferTest, TheGunOfferShowsItsPictureNameAttackBonusesAndTheReducedPrice) {
    struct Case {
        int stage;
        int gun;
        int gamePrice; // crystals
        int offerPrice;
        const char* picture;
    };
    for (const Case c : {Case{4, 10, 28, 4, "sd-01.png"}, Case{8, 20, 32, 5, "sp-01.png"}, Case{15, 11, 48, 7, "sd-02.png"}}) {
        SCOPED_TRACE(c.stage);
        enterMenu(c.stage, true);
        ASSERT_TRUE(shown());
        auto* kind = dynamic_cast<WeaponInterface*>(player().m_vWeapons[static_cast<size_t>(c.gun)]);
        // The price in the game is checked first, because the offer's price is worked out from it:
        // 28 crystals become 4, 32 become 5 and 48 become 7.
        ASSERT_EQ(kind->getCost(), (WeaponCost{Currency::Crystal, c.gamePrice}));
        EXPECT_EQ(dialog()->getPrice(), c.offerPrice);
        EXPECT_EQ(engine::findWidgetAs<engine::TextAtlas>(dialog()->getRoot(), "LabelAtlas_price")->getStringValue(),
                  std::to_string(c.offerPrice));
        EXPECT_EQ(RecommendWeaponLayer::gunPictureFrame(c.gun), c.picture);
        EXPECT_EQ(text("Label_GunDescrip1")->getText(),
                  MainMenu::getString(c.gun < 20 ? "label_shotgun" : "label_rocket") + (c.gun == 11 ? ".II" : ".I"));
        EXPECT_FALSE(text("Label_GunDescrip2")->isVisible());
        EXPECT_EQ(text("Label_GunDamage")->getText(),
                  MainMenu::getString("label_attack_power") +
                      std::to_string(player().m_vWeapons[static_cast<size_t>(c.gun)]->getBaseAttackPower()));
        EXPECT_EQ(text("Label_recommed_tip")->getText(), MainMenu::getString("recommend_tip"));
        int line = 1;
        for (const auto& [type, extra] : kind->additionSkill()) {
            // The counter moves on for every bonus, those of 0 included, so each bonus keeps its
            // own label. A bonus of 0 hides its label instead of pulling the next one up.
            engine::Text* label = text(("Label_GunPlus" + std::to_string(line++)).c_str());
            EXPECT_EQ(label->isVisible(), extra != 0) << type;
            if (extra) {
                EXPECT_NE(label->getText().find("+" + std::to_string(extra)), std::string::npos);
            }
        }
    }
}

TEST_F(WeaponOfferTest, PricesAndProductsByCurrencyAndGun) {
    // Coins: 2000 make one unit; crystals: 20; an unknown currency keeps what was shown.
    EXPECT_EQ(RecommendWeaponLayer::offerPrice(0, 5000, 9), 8);
    // The results fit three times the units, rounded to the nearest whole: 48 crystals are 2.4
    // units, and 7.2 gives 7; 5000 coins are 2.5 units, and 7.5 gives 8.
    EXPECT_EQ(RecommendWeaponLayer::offerPrice(1, 48, 9), 7);
    EXPECT_EQ(RecommendWeaponLayer::offerPrice(2, 48, 9), 9);
    for (auto [gun, product] : {std::pair{10, 12}, {20, 13}, {11, 14}, {0, -1}, {12, -1}, {21, -1}})
        EXPECT_EQ(RecommendWeaponLayer::productOfGun(gun), product) << gun;
    EXPECT_EQ(RecommendWeaponLayer::gunPictureFrame(0), "sq-01.png");
    // The tens of the index choose the prefix, and the units plus one give the number: 29 leads to
    // sp and 9 + 1 = 10. Index 30 is past the last picture and gives an empty name.
    EXPECT_EQ(RecommendWeaponLayer::gunPictureFrame(29), "sp-10.png");
    EXPECT_EQ(RecommendWeaponLayer::gunPictureFrame(30), "");
}

struct BuyCase {
    const char* name;
    int stage;
    std::vector<int> owned;
    int grenades;
    int product;
    int gun; // -1: the grenade pack
};

class WeaponOfferBuyTest : public WeaponOfferTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(WeaponOfferBuyTest, BuyAsksTheStoreAYesDeliversOnceANoClosesLikeCancel) {
    const BuyCase& c = GetParam();
    // Both answers are played from the same start. enterMenu() drops the game of the pass before,
    // so neither its payments nor its goods reach the next one.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "bought" : "declined");
        enterMenu(c.stage, true, c.owned, c.grenades);
        ASSERT_TRUE(shown());
        const int grenades = player().Grenade();
        const int coins = player().Coin();
        const int crystals = player().Crystal();
        ASSERT_TRUE(game->tapNode("Button_buy"));
        ASSERT_TRUE(game->tapNode("Button_buy")); // impatient: still one purchase
        game->stepFrames(2);
        EXPECT_EQ(game->host().payments(), std::vector<int>{c.product});
        EXPECT_TRUE(shown()) << "the dialog waits for the store";

        FakeHost::answerPayment(c.product, yes);
        game->stepFrames(2);
        EXPECT_FALSE(shown());
        EXPECT_EQ(menu()->getChildByTag(MainMenu::GRAY_LAYER_TAG), nullptr);
        EXPECT_TRUE(widget("FightButton")->isTouchEnabled());
        EXPECT_EQ(player().Coin(), coins);
        EXPECT_EQ(player().Crystal(), crystals);
        if (c.gun >= 0) {
            EXPECT_EQ(unlocked(c.gun), yes);
            if (yes) {
                EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, player().m_vWeapons[static_cast<size_t>(c.gun)]);
            }
            EXPECT_EQ(player().Grenade(), grenades);
        } else {
            // The pack holds 10 grenades: starting from 2, a yes leads to 12 and a no leaves 2.
            EXPECT_EQ(player().Grenade(), grenades + (yes ? 10 : 0));
        }
        // The store repeats itself after the dialog is gone: nothing more is handed out.
        FakeHost::answerPayment(c.product, true);
        game->stepFrames(2);
        // In the second pass this yes follows a no. The no has already settled the request, so
        // even then nothing is given.
        if (c.gun < 0) {
            EXPECT_EQ(player().Grenade(), grenades + (yes ? 10 : 0));
        }
        if (c.gun >= 0) {
            EXPECT_EQ(unlocked(c.gun), yes);
        }

        // The goods must have been saved with the profile: anything given only in memory would be
        // missing after this restart.
        restartIntoMenu();
        if (c.gun >= 0) {
            EXPECT_EQ(unlocked(c.gun), yes) << "kept over a restart";
        }
        if (c.gun < 0) {
            EXPECT_EQ(player().Grenade(), grenades + (yes ? 10 : 0)) << "kept over a restart";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Products, WeaponOfferBuyTest,
                         ::testing::Values(BuyCase{"Shotgun", 4, {}, 5, 12, 10}, BuyCase{"Rocket", 8, {}, 5, 13, 20},
                                           BuyCase{"ShotgunTwo", 15, {}, 5, 14, 11},
                                           BuyCase{"Grenades", 12, {11}, 2, 15, -1}),
                         [](const ::testing::TestParamInfo<BuyCase>& p) { return std::string(p.param.name); });

TEST_F(WeaponOfferTest, CancelClosesWithoutAPayment) {
    enterMenu(4, true);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(game->tapNode("Button_cancel"));
    game->stepFrames(1);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(game->host().payments().empty());
    EXPECT_TRUE(widget("FightButton")->isTouchEnabled());
    // Cancel without Buy leaves no request on record. After Buy it is different: the request stays
    // and can still be answered.
    EXPECT_EQ(player().OfferRequests(12), 0);
}

// Where the store's yes finds the player after Buy and Cancel.
enum class Arrival { SameMenu, NextMenu, AfterRestart, UnderTheSignIn, UnderAnotherOffer };

struct LateCase : BuyCase {
    Arrival arrival;
};

class WeaponOfferLateAnswerTest : public WeaponOfferTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(WeaponOfferLateAnswerTest, AYesAfterCancelDeliversOnceWhereverItArrivesAndLeavesTheDialogsAlone) {
    const LateCase& c = GetParam();
    enterMenu(c.stage, true, c.owned, c.grenades);
    ASSERT_TRUE(shown());
    const int grenades = player().Grenade();
    ASSERT_TRUE(game->tapNode("Button_buy"));
    // Cancel closes the dialog but does not take back the payment already asked for, so the
    // request has to outlive the dialog.
    ASSERT_TRUE(game->tapNode("Button_cancel"));
    game->stepFrames(2);
    EXPECT_EQ(game->host().payments(), std::vector<int>{c.product});
    EXPECT_FALSE(shown());
    // The record names start at product 12, so product 15 uses entry 3. The value is read from the
    // disk because a restart can come before the store's answer.
    EXPECT_EQ(storedInt(storedOnDisk(), Player::OFFER_REQUESTS[c.product - 12], 0), 1) << "the request is on record";

    switch (c.arrival) {
    case Arrival::SameMenu:
        break;
    case Arrival::NextMenu:
        // The menu goes (to the title, say) and a new one comes, in the same run of the app.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        game->stepFrames(1);
        ASSERT_EQ(MainMenu::s_ptrMainMenu, nullptr);
        // With the flag still set, the new menu would bring up an offer of its own, and the later
        // check that no offer is shown would fail.
        Loading::s_bIsBattleFieldToMainMenu = false;
        openMenu();
        break;
    case Arrival::AfterRestart:
        Loading::s_bIsBattleFieldToMainMenu = false;
        restartIntoMenu();
        break;
    case Arrival::UnderTheSignIn:
        JniUtil::onAwardCrystal(3, false);
        game->stepFrames(POP_IN_FRAMES);
        ASSERT_TRUE(menu()->isDialogShown(menu()->getSignInLayer()));
        break;
    case Arrival::UnderAnotherOffer:
        menu()->showRecommendWeaponLayer();
        // The open offer is switched to grenades while the request still waiting is for a gun. The
        // answer must deliver the gun and leave this dialog open.
        dialog()->showRecommendGrenade();
        game->stepFrames(POP_IN_FRAMES);
        ASSERT_TRUE(shown());
        break;
    }
    // Taken after the arrival is set up and before the answer, so any difference found later is
    // the answer's doing.
    const int dialogs = menu()->openDialogCount();
    const bool buttons = menu()->areButtonsEnabled();

    FakeHost::answerPayment(c.product, true);
    game->stepFrames(2);
    if (c.gun >= 0) {
        EXPECT_TRUE(unlocked(c.gun));
        EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, player().m_vWeapons[static_cast<size_t>(c.gun)]);
    }
    EXPECT_EQ(player().Grenade(), grenades + (c.gun < 0 ? 10 : 0));
    EXPECT_EQ(menu()->openDialogCount(), dialogs) << "no dialog opens or closes";
    EXPECT_EQ(menu()->areButtonsEnabled(), buttons);
    EXPECT_EQ(shown(), c.arrival == Arrival::UnderAnotherOffer);
    EXPECT_EQ(player().OfferRequests(c.product), 0);

    // The store repeats its yes: the request was answered, nothing more is handed out (the gun
    // is not put back in the hero's hands either).
    player().m_ptrHero->equipWeapon(player().m_vWeapons[0]);
    // The hero was handed gun 0 just before, so a second delivery would show as a change of
    // weapon. The unlocked gun alone could not reveal it, being unlocked already.
    FakeHost::answerPayment(c.product, true);
    game->stepFrames(2);
    EXPECT_EQ(player().Grenade(), grenades + (c.gun < 0 ? 10 : 0));
    EXPECT_EQ(player().m_ptrHero->m_ptrWeapon, player().m_vWeapons[0]);

    restartIntoMenu();
    if (c.gun >= 0) {
        EXPECT_TRUE(unlocked(c.gun)) << "kept over a restart";
    }
    EXPECT_EQ(player().Grenade(), grenades + (c.gun < 0 ? 10 : 0)) << "kept over a restart";
    EXPECT_EQ(player().OfferRequests(c.product), 0) << "answered for good";
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, WeaponOfferLateAnswerTest,
    ::testing::Values(LateCase{{"SameMenu", 4, {}, 5, 12, 10}, Arrival::SameMenu},
                      LateCase{{"NextMenu", 8, {}, 5, 13, 20}, Arrival::NextMenu},
                      LateCase{{"AfterRestart", 15, {}, 5, 14, 11}, Arrival::AfterRestart},
                      LateCase{{"GrenadesAfterRestart", 12, {11}, 2, 15, -1}, Arrival::AfterRestart},
                      LateCase{{"UnderTheSignIn", 4, {}, 5, 12, 10}, Arrival::UnderTheSignIn},
                      LateCase{{"UnderAnotherOffer", 4, {}, 5, 12, 10}, Arrival::UnderAnotherOffer}),
    [](const ::testing::TestParamInfo<LateCase>& p) { return std::string(p.param.name); });

TEST_F(WeaponOfferTest, EachRequestOnRecordIsAnsweredOnceAndANoTakesItsRequestOffTheRecord) {
    // Bought, cancelled, then bought again from the next offer: two purchases, two packs.
    enterMenu(12, true, {11}, 2);
    ASSERT_TRUE(dialog()->isGrenadeOffer());
    const int grenades = player().Grenade();
    // Cancel has closed the offer, so the second round opens it again from the menu. Neither round
    // is answered yet, and the requests add up to 2.
    for (int i = 0; i < 2; ++i) {
        if (i) {
            menu()->showRecommendWeaponLayer();
            game->stepFrames(POP_IN_FRAMES);
        }
        ASSERT_TRUE(game->tapNode("Button_buy"));
        ASSERT_TRUE(game->tapNode("Button_cancel"));
        game->stepFrames(1);
    }
    EXPECT_EQ(player().OfferRequests(15), 2);
    // All three answers come in before the next frame. The first yes gives 10 grenades, the no
    // settles the second request, and the last yes finds none left, so 2 grenades become 12.
    for (bool yes : {true, false, true}) FakeHost::answerPayment(15, yes);
    game->stepFrames(6);
    EXPECT_EQ(player().Grenade(), grenades + 10) << "one yes, one no, and a third answer for no request";
    EXPECT_EQ(player().OfferRequests(15), 0);
    // A no while the offer waits for it closes the offer as Cancel does.
    menu()->showRecommendWeaponLayer();
    game->stepFrames(POP_IN_FRAMES);
    ASSERT_TRUE(game->tapNode("Button_buy"));
    FakeHost::answerPayment(15, false);
    game->stepFrames(2);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(menu()->areButtonsEnabled());
    EXPECT_EQ(player().Grenade(), grenades + 10);
    EXPECT_EQ(player().OfferRequests(15), 0);
}

TEST_F(WeaponOfferTest, BuyingAGunTheStoreDoesNotSellAsksNothing) {
    enterMenu(4, true);
    ASSERT_TRUE(shown());
    // Puts gun 5, which has no product, in place of the gun 10 offered at stage 4. Buy then has
    // nothing to ask the store for, so no payment is made and the dialog stays open.
    dialog()->showRecommendGun(5);
    EXPECT_EQ(dialog()->getOfferProduct(), -1);
    ASSERT_TRUE(game->tapNode("Button_buy"));
    game->stepFrames(1);
    EXPECT_TRUE(game->host().payments().empty());
    EXPECT_TRUE(shown());
}

} // namespace
} // namespace gravok::test
