/*
 * Runs the achievements tab: init() collects the layout's widgets into arrays indexed by row, and
 * the same row number picks the achievement from the profile's list. Marks, percentages and level
 * pictures are worked out from that achievement, while scrolling and the reward text go through
 * the menu's drag panel and labels. Touches are matched to a row by button pointer. The last
 * clicked row is static, so the selection outlives the layer. Widgets absent from the layout stay
 * null, and the methods test for that before using them.
 */
#include "menu/AchievementLayer.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <string>

static const GameStatics::Registration s_statics("AchievementLayer", &AchievementLayer::resetStatics);

int AchievementLayer::s_nLastClickedAchievement = 0;

namespace {
constexpr const char* SOUND_SELECTED = "Audio/ui/selected.ogg";
constexpr int LEVEL_FRAME_FIRST = 2; // level L >= 1 shows "achievement_lv(L + 1).png"
constexpr float NAME_SCALE_CN = 1.2f;
constexpr float NAME_SCALE_X = 1.1f;
constexpr float NAME_SCALE_Y = 1.5f;
constexpr int PERCENT_FULL = 100;
} // namespace

void AchievementLayer::resetStatics() {
    s_nLastClickedAchievement = 0;
}

AchievementLayer* AchievementLayer::create(engine::Node* widgetLayer) {
    return engine::createAutoreleased<AchievementLayer>(widgetLayer);
}

AchievementLayer::~AchievementLayer() {
    // This reference keeps the root alive after init() detaches it from its parent.
    if (m_ptrRoot) m_ptrRoot->release();
}

bool AchievementLayer::init(engine::Node* widgetLayer) {
    if (!Node::init()) return false;
    m_ptrRoot = loadTabRoot(LAYOUT_FILE, widgetLayer, "AchievementLayer");
    if (!m_ptrRoot) return true; // an empty tab: the menu still works
    for (int row = 0; row < ROWS; ++row) {
        const std::string n = std::to_string(row);
        const size_t r = static_cast<size_t>(row);
        m_buttons[r] = engine::findWidgetAs<engine::Button>(m_ptrRoot, "achievement_button" + n);
        m_levelImages[r] = engine::findWidget(m_ptrRoot, "achievement_lvImage" + n);
        m_names[r] = engine::findWidget(m_ptrRoot, "achievement_name" + n);
        m_newMarks[r] = engine::findWidget(m_ptrRoot, "achievement_new" + n);
        m_progressMarks[r] = engine::findWidget(m_ptrRoot, "achievement_progress" + n);
        m_progressNumbers[r] = engine::findWidgetAs<engine::TextAtlas>(m_ptrRoot, "progress_num" + n);
        // The listener captures this layer, so it must not fire after the layer is destroyed.
        if (m_buttons[r])
            m_buttons[r]->addTouchEventListener(
                [this](engine::Ref* sender, engine::Widget::TouchEventType event) { selectAchievementButtonCallBack(sender, event); });
        if (m_names[r]) {
            if (Cover::isChinese())
                m_names[r]->setScale(NAME_SCALE_CN);
            else {
                m_names[r]->setScaleX(NAME_SCALE_X);
                m_names[r]->setScaleY(NAME_SCALE_Y);
            }
        }
        if (m_progressNumbers[r]) {
            m_progressNumbers[r]->setScale(1.f);
            m_progressNumbers[r]->setCharOffset(-2.f);
        }
        // Both calls write to the widgets of this row, so they come after the lookups above.
        refreshAchievementNewImage(row);
        setAchievementLVInUI(row);
    }
    m_ptrRoot->removeFromParentAndCleanup(false);
    return true;
}

void AchievementLayer::applyChineseCaptions() {
    for (int row = 0; row < ROWS; ++row)
        if (auto* name = dynamic_cast<engine::ImageView*>(m_names[static_cast<size_t>(row)]))
            name->loadTexture(std::string(Achievement::TITLE_FRAME_STEM[row]) + "_cn.png", engine::Widget::ImageSource::Frame);
}

Achievement* AchievementLayer::achievement(int row) const {
    const auto& list = Player::getInstance()->m_vAchievements;
    // The bound is the list's size, not ROWS: a list that is empty or shorter than the tab gives
    // null for the rows it lacks.
    if (row < 0 || row >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(row)];
}

// Returns true when the row's reward can be claimed: the goal is reached and the last level is
// not. Also updates the stored percentage and both marks.
bool AchievementLayer::refreshAchievementNewImage(int row) {
    Achievement* a = achievement(row);
    // A list longer than the tab would pass achievement(), so ROWS is checked as well before the
    // widget arrays are indexed.
    if (!a || row >= ROWS) return false;
    const size_t r = static_cast<size_t>(row);
    // At the last level both flags below are false, which hides both marks.
    const bool done = a->getLevel() >= Achievement::LAST_LEVEL;
    const bool reached = !done && !a->isInProgress();
    const bool inProgress = !done && a->isInProgress();
    // Percentages in single precision, capped and truncated; the stage count starts at 1.
    float percent = 0.f;
    const int progress = a->currentStatus();
    const int goal = a->goal();
    switch (a->getAchievementType()) {
    case Achievement::AllSkill:
        // Measured against the full skill count rather than the current level's goal.
        percent = static_cast<float>(progress) * 100.f / static_cast<float>(Achievement::ALL_SKILL_COUNT);
        break;
    case Achievement::StagePass:
        // Stage 1 counts as no progress, so both sides drop by one: stage 6 towards goal 11 is 5
        // of 10, or 50 percent. A goal of 1 would divide by zero and gives 0 instead.
        percent = goal > 1 ? static_cast<float>(progress - 1) * 100.f / static_cast<float>(goal - 1) : 0.f;
        break;
    default:
        percent = goal > 0 ? static_cast<float>(progress) * 100.f / static_cast<float>(goal) : 0.f;
        break;
    }
    // The cap is applied while the value is still a float, so a huge percentage cannot overflow
    // the cast. Truncation shows 2 of 3 as 66, and a negative result becomes 0.
    const int shown = std::clamp(static_cast<int>(std::min(percent, static_cast<float>(PERCENT_FULL))), 0, PERCENT_FULL);
    // Kept even when the row has no number widget, because shownPercent() answers from here.
    m_percent[r] = shown;
    if (m_progressNumbers[r]) m_progressNumbers[r]->setStringValue(Util::TtoS(shown));
    if (m_newMarks[r]) m_newMarks[r]->setVisible(reached);
    // An achievement in progress that still truncates to 0 percent shows no mark.
    if (m_progressMarks[r]) m_progressMarks[r]->setVisible(inProgress && shown != 0);
    return reached;
}

int AchievementLayer::shownPercent(int row) const {
    return row >= 0 && row < ROWS ? m_percent[static_cast<size_t>(row)] : 0;
}

bool AchievementLayer::isNewMarkShown(int row) const {
    const engine::Widget* mark = row >= 0 && row < ROWS ? m_newMarks[static_cast<size_t>(row)] : nullptr;
    return mark && mark->isVisible();
}

bool AchievementLayer::isProgressMarkShown(int row) const {
    const engine::Widget* mark = row >= 0 && row < ROWS ? m_progressMarks[static_cast<size_t>(row)] : nullptr;
    return mark && mark->isVisible();
}

// Changes only the widget; the next refreshAchievementNewImage() decides again from the
// achievement itself.
void AchievementLayer::hideNewMark(int row) {
    if (row >= 0 && row < ROWS && m_newMarks[static_cast<size_t>(row)]) m_newMarks[static_cast<size_t>(row)]->setVisible(false);
}

void AchievementLayer::setAchievementLVInUI(int row) {
    Achievement* a = achievement(row);
    auto* image = row >= 0 && row < ROWS ? dynamic_cast<engine::ImageView*>(m_levelImages[static_cast<size_t>(row)]) : nullptr;
    if (!a || !image) return;
    const int level = a->getLevel();
    // A negative level hides the picture. Level 0 shows it with whatever texture it already has,
    // and from level 1 the texture follows the level.
    if (level < 0) {
        image->setVisible(false);
        return;
    }
    image->setVisible(true);
    if (level >= 1)
        image->loadTexture("achievement_lv" + std::to_string(level - 1 + LEVEL_FRAME_FIRST) + ".png",
                           engine::Widget::ImageSource::Frame);
}

// Exactly one row can look pressed; a row outside the range releases every button.
void AchievementLayer::resetAllAchievementButtons(int row) {
    for (int i = 0; i < ROWS; ++i)
        if (engine::Button* button = m_buttons[static_cast<size_t>(i)]) button->showPressedLook(i == row);
}

void AchievementLayer::slide2RightPosition(int row) {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    engine::ScrollPanel* panel = menu ? menu->getDragPanel() : nullptr;
    engine::Button* button = row >= 0 && row < ROWS ? m_buttons[static_cast<size_t>(row)] : nullptr;
    if (!panel || !button) return;
    const float visible = panel->getContentSize().width;
    const float overflow = panel->getInnerContainerSize().width - visible;
    const float width = button->getContentSize().width;
    const float left = button->getPositionX() - width * 0.5f;
    // Places the button's right edge at the middle of the panel, unless it starts at or beyond the
    // largest scroll distance, which scrolls to the end. With 800 visible of 2000 and a 200 wide
    // button whose left edge is at 800, the overflow is 1200 and the amount is 800 - (400 - 200) =
    // 600.
    const float amount = left < overflow ? left - (visible / 2.f - width) : overflow;
    // Starts from the left end, so a negative amount (a button near the start, or content narrower
    // than the panel) leaves the panel there.
    panel->setScrollOffset({0.f, panel->getScrollOffset().y});
    if (amount >= 0.f) panel->setScrollOffset({-amount, panel->getScrollOffset().y});
}

// Refreshes every row without stopping early, so the highest claimable row wins. With none
// claimable the earlier selection stays.
void AchievementLayer::selectLastClaimable() {
    for (int row = 0; row < ROWS; ++row)
        if (refreshAchievementNewImage(row)) s_nLastClickedAchievement = row;
}

void AchievementLayer::enterAchievementTab() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    if (!menu || !m_ptrRoot) return;
    const int selection = std::clamp(s_nLastClickedAchievement, 0, ROWS - 1);
    if (auto* caption = engine::findWidgetAs<engine::Text>(menu->getMenuRoot(), "AchievementRewardLabel"))
        menu->updateText(caption, "label_achievement_reward");
    // Must come before slide2RightPosition(), which computes its limit from the inner size set
    // here.
    fitToPanel();
    if (engine::ScrollPanel* panel = menu->getDragPanel()) {
        slide2RightPosition(selection);
        panel->setTouchEnabled(true);
    }
    resetAllAchievementButtons(selection);
    menu->updateAchievementInforLabels(selection);
}

void AchievementLayer::layoutForScreen(bool current) {
    // The drag panel belongs to the menu, so a tab that is not current must leave its size alone.
    if (!current) return;
    fitToPanel();
    if (MainMenu* menu = MainMenu::s_ptrMainMenu)
        menu->updateAchievementInforLabels(std::clamp(s_nLastClickedAchievement, 0, ROWS - 1));
}

void AchievementLayer::fitToPanel() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    engine::ScrollPanel* panel = menu ? menu->getDragPanel() : nullptr;
    if (!panel || !m_ptrRoot) return;
    panel->setInnerContainerSize(m_ptrRoot->getContentSize());
    m_ptrRoot->setPosition(0.f, 0.f);
    // This is the right end of a caption centred in the panel: a caption 200 wide in a panel of
    // 800 gives 300 + 200 = 500.
    if (engine::Widget* reward = menu->widget("AchievementRewardLabel"))
        reward->setPositionX((panel->getContentSize().width - REWARD_CAPTION_WIDTH) / 2.f + REWARD_CAPTION_WIDTH);
}

// Empty slots are skipped, so a null sender matches no row and gives -1.
int AchievementLayer::rowOf(const engine::Ref* sender) const {
    for (int row = 0; row < ROWS; ++row)
        if (m_buttons[static_cast<size_t>(row)] && m_buttons[static_cast<size_t>(row)] == sender) return row;
    return -1;
}

void AchievementLayer::selectAchievementButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    const int row = rowOf(sender);
    if (row < 0) return;
    // A cancelled touch selects nothing: the pressed look returns to the row chosen before.
    if (event == engine::Widget::TOUCH_CANCELLED) {
        resetAllAchievementButtons(s_nLastClickedAchievement);
        return;
    }
    if (event != engine::Widget::TOUCH_ENDED) return;
    resetAllAchievementButtons(row);
    if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->updateAchievementInforLabels(row);
    // enterAchievementTab() and layoutForScreen() take their selection from this value.
    s_nLastClickedAchievement = row;
    Util::playSound(SOUND_SELECTED, false);
}
