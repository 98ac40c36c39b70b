// AchievementLayer: the achievement tab: sixteen rows with progress, claimed tier and "new" mark; the selected row drives the menu's information panel.
#pragma once

#include <array>

#include "catalogue/Achievement.h"
#include "engine/node/Node.h"
#include "engine/ui/Widget.h"
#include "menu/MenuTab.h"

namespace engine {
class Button;
class TextAtlas;
} // namespace engine

class AchievementLayer : public engine::Node, public MenuTab {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/AchievementTab/AchievementTab_1.ExportJson";
    static constexpr int ROWS = Achievement::TYPE_COUNT;
    // The menu places its reward caption this far into its panel.
    static constexpr float REWARD_CAPTION_WIDTH = 128.f;

    // The selected row; survives tab switches (and menus) for the process.
    static int s_nLastClickedAchievement;
    static void resetStatics();

    static AchievementLayer* create(engine::Node* widgetLayer);
    ~AchievementLayer() override;

    void enterAchievementTab();
    // The panel's content and the reward caption for the panel's size.
    void fitToPanel();
    void selectAchievementButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    // Refreshes the row's marks and percentage; true when its "new" mark shows.
    bool refreshAchievementNewImage(int row);
    void setAchievementLVInUI(int row);
    void resetAllAchievementButtons(int row);
    void slide2RightPosition(int row);
    void hideNewMark(int row);
    // Refreshes every row and selects the last claimable one, if any.
    void selectLastClaimable();
    void applyChineseCaptions();

    // What the rows show (tests and the menu read these).
    int shownPercent(int row) const;
    bool isNewMarkShown(int row) const;
    bool isProgressMarkShown(int row) const;

    // MenuTab
    engine::Widget* getTabRoot() override { return m_ptrRoot; }
    void enterTab() override { enterAchievementTab(); }
    void layoutForScreen(bool current) override;

protected:
    AchievementLayer() = default;
    using engine::Node::init;
    bool init(engine::Node* widgetLayer);
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    int rowOf(const engine::Ref* sender) const;
    Achievement* achievement(int row) const;

    engine::Widget* m_ptrRoot = nullptr; // retained
    std::array<engine::Button*, ROWS> m_buttons{};
    std::array<engine::Widget*, ROWS> m_levelImages{};
    std::array<engine::Widget*, ROWS> m_names{};
    std::array<engine::Widget*, ROWS> m_newMarks{};
    std::array<engine::Widget*, ROWS> m_progressMarks{};
    std::array<engine::TextAtlas*, ROWS> m_progressNumbers{};
    std::array<int, ROWS> m_percent{};
};
