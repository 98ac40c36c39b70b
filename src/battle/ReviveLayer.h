// ReviveLayer: the paid revive offered when the hero dies.
#pragma once

#include "engine/base/Ref.h"
#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class Text;
} // namespace engine

// Created hidden once per battle and kept by the battle scene; it pops in, then pauses the
// director. The revive button asks the store; the battle scene takes the store's answer on its
// next frame (paused or not) and closes the offer. The cancel button is always a way out.
class ReviveLayer : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "ReviveLayer/ReviveLayer_1.ExportJson";
    static constexpr const char* PRICE_TIP_KEY = "revive_money_tip";
    static constexpr const char* TIP_KEY = "revive_tip";
    static constexpr float PRICE_TIP_FONT_SIZE = 26.f;

    static ReviveLayer* create();
    bool init() override;
    ~ReviveLayer() override;

    void buttonReviveCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buttonCancelCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    // The texts of the current language; run every time the offer is shown.
    void setLabelText();
    // The pop-in from nothing; the director is paused once it has landed.
    void showActions();

    // A purchase asked of the store and not yet answered: the revive button takes no second
    // touch until the answer (or a new showing) clears it.
    bool isPurchasePending() const { return m_bPurchasePending; }
    void setPurchasePending(bool pending);

    engine::Widget* m_ptrLayout = nullptr; // retained
    engine::Button* m_ptrCancelButton = nullptr;
    engine::Button* m_ptrReviveButton = nullptr;
    engine::Text* m_ptrTipLabel = nullptr;
    engine::Text* m_ptrPriceTipLabel = nullptr;
    engine::Layer* m_ptrUILayer = nullptr;

    ReviveLayer() = default;

private:
    bool m_bPurchasePending = false;
};
