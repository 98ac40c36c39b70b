// RecommendWeaponLayer: the offer after a battle: the next gun at a reduced real-money price, or a grenade pack.
#pragma once

#include <array>

#include "engine/math/Color.h"
#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class ImageView;
class Text;
class TextAtlas;
} // namespace engine

// The menu builds one when it is built and reuses it for every showing. Buy asks the store
// through the menu (MainMenu::startOfferPurchase); the answer comes back in the menu's frame
// (MainMenu::handleAdditionalPay), which ends the offer with processBuy or like Cancel.
class RecommendWeaponLayer : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/RecommendWeaponLayer/RecommendWeaponLayer_1.ExportJson";
    static constexpr engine::Color3B ACCENT_COLOR{12, 198, 237};
    static constexpr int GRENADE_PRODUCT = 15;
    static constexpr int GRENADE_PACK = 10;

    // The store product of an offered gun: 12 for gun 10, 13 for gun 20, 14 for gun 11; -1 for
    // any other gun, which cannot be bought here.
    static int productOfGun(int weaponIndex);
    // The price shown for a gun's cost (currency, amount); `previous` when the currency is
    // neither coins nor crystals.
    static int offerPrice(int currency, int amount, int previous);
    // "sq-01.png" ... "sp-10.png": the offer's picture of a gun; empty for an index out of range.
    static std::string gunPictureFrame(int weaponIndex);

    static RecommendWeaponLayer* create();
    ~RecommendWeaponLayer() override;

    void showRecommendGun(int weaponIndex);
    void showRecommendGrenade();
    void showActions();
    // A successful store answer: the gun is unlocked and equipped, or the grenades are added
    // (with the purchase sound); then the dialog closes.
    void processBuy();
    void buttonBuyCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buttonCancelCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    void updateGunPicture();
    void updateGunInfoTexts();
    void setGunPreviewInfo();
    void updateGrenadeInfoTexts();
    void setTipLabelText();

    bool isGunOffer() const { return m_bGunOffer; }
    bool isGrenadeOffer() const { return m_bGrenadeOffer; }
    int getGunIndex() const { return m_nGunIndex; }
    int getPrice() const { return m_nPrice; }
    // The store product of what is on offer now; -1 for a gun the store does not sell here.
    int getOfferProduct() const;
    engine::Widget* getRoot() const { return m_ptrRoot; }

protected:
    RecommendWeaponLayer() = default;
    bool init() override;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    void initWidigets();

    engine::Widget* m_ptrRoot = nullptr; // retained
    engine::Node* m_ptrWidgetLayer = nullptr;
    engine::Widget* m_ptrGunPanel = nullptr;
    engine::Widget* m_ptrGrenadePanel = nullptr;
    engine::ImageView* m_ptrGunPicture = nullptr;
    engine::Text* m_ptrGunName = nullptr;
    engine::Text* m_ptrGunIntro = nullptr;
    std::array<engine::Text*, 3> m_bonusLines{};
    engine::Text* m_ptrGunDamage = nullptr;
    engine::TextAtlas* m_ptrPrice = nullptr;
    engine::Widget* m_ptrOnSale = nullptr;
    engine::Text* m_ptrTip = nullptr;
    engine::Text* m_ptrRecommendTip = nullptr;
    engine::Text* m_ptrGrenadeTip = nullptr;
    engine::Text* m_ptrGrenadeTip2 = nullptr;
    engine::Text* m_ptrGrenadeMoneyTip = nullptr;
    engine::Button* m_ptrBuyButton = nullptr;
    engine::Button* m_ptrCancelButton = nullptr;

    int m_nGunIndex = -1;
    int m_nPrice = 0;
    bool m_bGunOffer = true;
    bool m_bGrenadeOffer = false;
};
