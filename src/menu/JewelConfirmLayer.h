// JewelConfirmLayer: the dialog that asks before a jewel goes into the hero's gun (the jewel already in it is lost).
#pragma once

#include "engine/base/Ref.h"
#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class Text;
} // namespace engine

// The menu keeps one, built with the tabs, and shows it over its grey layer when the jewel tab's
// inlay button is pressed. Its answers go to the jewel tab.
class JewelConfirmLayer : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/JewelConfirmLayer/JewelEncrustConfirmLayer_1.ExportJson";
    static constexpr float INFO_FONT_SIZE = 32.f;
    // The layout's size; the menu shows the dialog at 0.7 of it.
    static constexpr float WIDTH = 507.f;
    static constexpr float HEIGHT = 314.f;
    static constexpr float SCALE = 0.7f;
    static constexpr float LIFT = 50.f;

    static JewelConfirmLayer* create();

    void buttonOKCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buttonCancelCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void setButtonsEnabled(bool enabled);
    void onEnter() override;

    engine::Button* getOKButton() const { return m_ptrOK; }
    engine::Button* getCancelButton() const { return m_ptrCancel; }
    engine::Text* getInfoLabel() const { return m_ptrInfo; }

protected:
    JewelConfirmLayer() = default;
    bool init() override;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    engine::RefPtr<engine::Widget> m_ptrRoot;
    engine::Button* m_ptrOK = nullptr;
    engine::Button* m_ptrCancel = nullptr;
    engine::Text* m_ptrInfo = nullptr;
};
