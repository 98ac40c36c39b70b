// SignInLayer: the daily sign-in dialog: the seven days of the login series, the days already signed and the claim.
#pragma once

#include <array>

#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class ImageView;
class Node;
class ScrollPanel;
class Text;
class TextAtlas;
} // namespace engine

// The host counts the days and tells the menu which one is reached (MainMenu::s_nLoginAward);
// the game keeps nothing of the series itself. The menu shows the dialog over its grey layer
// and pays through MainMenu::awardButtonClicked; the claim is the only way out.
class SignInLayer : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "MainMenu/SignInLayer/SignInLayer_1.ExportJson";
    static constexpr int DAYS = 7;
    static constexpr float WIDTH = 770.f;
    static constexpr float HEIGHT = 549.f;
    // The dialog sits this much below the screen's centre.
    static constexpr float BELOW_CENTRE = 20.f;
    // One day's card in the scrolling row, and how far the row moves at most.
    static constexpr float DAY_SPAN = 178.f;
    static constexpr float MAX_SCROLL = 534.f;

    struct Reward {
        bool crystals;
        int amount;
    };
    // Odd days pay crystals, even days coins; any other day pays nothing.
    static Reward rewardOfDay(int day);
    static bool isValidDay(int day) { return day >= 1 && day <= DAYS; }
    // How far the row is moved left to bring `day` into view.
    static float scrollForDay(int day);

    // The last day claimed in this run of the app. The host may report the same day again
    // (it re-sends on a return from the background); that day is not paid twice.
    static int s_nLastClaimedDay;
    static void resetStatics();

    static SignInLayer* create();
    ~SignInLayer() override;

    // Fills the dialog for `day`, scrolls the row to it and pops the dialog in.
    void updateLayer(int day);
    void setWidgets();
    void scrollPanelToSelectedButton();
    void showActions();
    void setSignedTips();
    void buttonGetRewardCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    int getDay() const { return m_nDay; }
    engine::Widget* getRoot() const { return m_ptrRoot; }
    engine::ScrollPanel* getDragPanel() const { return m_ptrDragPanel; }
    engine::Button* getClaimButton() const { return m_ptrGetRewardButton; }
    engine::Widget* getSignedMark(int day) const;
    engine::TextAtlas* getRewardLabel(int day) const;

protected:
    SignInLayer() = default;
    bool init() override;
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);

private:
    int m_nDay = 0;
    engine::Widget* m_ptrRoot = nullptr; // retained
    engine::Node* m_ptrWidgetLayer = nullptr;
    engine::Button* m_ptrDayButton = nullptr;
    engine::Button* m_ptrGetRewardButton = nullptr;
    engine::ScrollPanel* m_ptrDragPanel = nullptr;
    engine::Text* m_ptrTipsLabel = nullptr;
    engine::ImageView* m_ptrTitleImage = nullptr;
    engine::ImageView* m_ptrGetRewardImage = nullptr;
    std::array<engine::ImageView*, DAYS> m_signedMarks{};
    std::array<engine::TextAtlas*, DAYS> m_rewardLabels{};
    std::array<engine::ImageView*, DAYS> m_dayImages{};
};
