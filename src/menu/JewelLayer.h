// JewelLayer: the menu's jewel tab: the thirty kinds of jewel with their stock, bought, evolved and inlaid into the hero's gun.
#pragma once

#include <array>

#include "engine/base/Ref.h"
#include "menu/TabLayer.h"

class Jewel;

namespace engine {
class Armature;
class Button;
class Text;
class TextAtlas;
} // namespace engine

// Cell i shows the profile's list jewel i (type i / 5, grade i % 5). Inlaying asks first: the
// dialog is a JewelConfirmLayer that the menu keeps.
class JewelLayer : public TabLayer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/JewelTab/JewelTab_1.ExportJson";
    static constexpr const char* EVOLVE_ANIMATION_FILE = "MainMenu/JewelTab/JewelEvolveAnimation/JewelEvolveAnimation.ExportJson";
    static constexpr const char* EVOLVE_ANIMATION = "JewelEvolveAnimation";
    static constexpr int JEWEL_COUNT = 30;
    static constexpr int GRADES = 5;
    static constexpr float JEWEL_COST_CHAR_OFFSET = -4.f;
    static constexpr float EVOLVE_SECONDS = 1.5f;
    static constexpr int EVOLVE_ANIMATION_Z = 1;
    static constexpr float EVOLVE_ANIMATION_X = 33.f;
    static constexpr float EVOLVE_ANIMATION_Y = -15.f;
    // The root is shown at a smaller scale on panels narrower than this.
    static constexpr float FULL_WIDTH = 800.f;
    // The tutorial latches of the menu, by meaning.
    enum Latch { DIALOG_OPENED = 0, INLAID = 1, EVOLVED = 2 };

    // The selected cell; kept while the process runs.
    static int s_nLastShown;
    static void resetStatics();

    static JewelLayer* create(engine::Node* widgetLayer);
    ~JewelLayer() override;

    void enterJewelLayer();
    void enterTab() override { enterJewelLayer(); }
    void layoutForScreen(bool current) override {
        if (current) initJewelLayerPosition();
    }
    void placeDialogs() override;
    void setTabButtonsTouchable(bool touchable) override { setAllButtonsEnability(touchable); }
    void onJewelStockChanged(int index) override;
    void onExit() override;

    void selectJewelCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void buyJewelButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void evolveJewelButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void encrustJewelButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    void showClickedJewel(int index);
    void setEvovleAndEncrustButtonEnability(int index);
    void setJewelNameLabel(int index);
    void setJewelCostLabel(int index);
    void refreshJewelInBag(int index);
    void refreshJewelInforAndEvolveButton(int index);
    int findCurrentSelectedJewelIndex() const { return s_nLastShown; }
    void setAllButtonsEnability(bool enable);
    void playEvolveEffect(int index);
    void initJewelLayerPosition();

    // The inlay dialog's answers (JewelConfirmLayer calls them).
    void confirmInlay();
    void cancelInlay();

    // The jewels' places in the layout, for the dialog, the tutorial and the tests.
    engine::Button* getCellButton(int index) const { return valid(index) ? m_cells[index].button : nullptr; }
    engine::Widget* getCellImage(int index) const { return valid(index) ? m_cells[index].image : nullptr; }
    engine::Widget* getCellQuestion(int index) const { return valid(index) ? m_cells[index].question : nullptr; }
    engine::Text* getCellStock(int index) const { return valid(index) ? m_cells[index].stock : nullptr; }
    engine::Widget* getCellNewMark(int index) const { return valid(index) ? m_cells[index].newMark : nullptr; }
    engine::Button* getBuyButton() const { return m_ptrBuyButton; }
    engine::Button* getEvolveButton() const { return m_ptrEvolveButton; }
    engine::Button* getInlayButton() const { return m_ptrInlayButton; }
    engine::Armature* getEvolveAnimation() const { return m_ptrEvolveAnimation.get(); }

protected:
    JewelLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    struct Cell {
        engine::Button* button = nullptr;
        engine::Text* stock = nullptr;
        engine::Widget* image = nullptr;
        engine::Widget* question = nullptr;
        engine::Widget* newMark = nullptr;
    };

    static bool valid(int index) { return index >= 0 && index < JEWEL_COUNT; }
    static Jewel* jewelAt(int index);
    static void setLatch(Latch latch);
    int indexOfButton(const engine::Ref* button) const;
    void select(int index);
    static void setButtonUsable(engine::Button* button, bool usable);

    std::array<Cell, JEWEL_COUNT> m_cells{};
    engine::Button* m_ptrBuyButton = nullptr;
    engine::Button* m_ptrEvolveButton = nullptr;
    engine::Button* m_ptrInlayButton = nullptr;
    engine::Text* m_ptrNameLabel = nullptr;
    engine::Text* m_ptrGunNameLabel = nullptr;
    engine::Text* m_ptrDescriptionLabel = nullptr;
    engine::TextAtlas* m_ptrCostLabel = nullptr;
    engine::RefPtr<engine::Armature> m_ptrEvolveAnimation;
};
