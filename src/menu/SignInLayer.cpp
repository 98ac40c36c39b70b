/*
 * Shows the seven-day login series and lets the player claim the reached day. The work is split in
 * two: init loads the layout and builds the node tree, while updateLayer binds the widgets, fills
 * them for one day, scrolls the row and plays the pop-in. The reward table and the scroll distance
 * are static functions of the day number, usable without a dialog. A tap on the claim button is
 * handed to MainMenu, which pays and drops the dialog.
 */
#include "menu/SignInLayer.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"
#include "menu/TabLayer.h"

#include <string>

static const GameStatics::Registration s_statics("SignInLayer", &SignInLayer::resetStatics);

// -1 lies outside 1 to DAYS, so no valid day compares equal to it before the first claim.
int SignInLayer::s_nLastClaimedDay = -1;

namespace {

// Indexed by day - 1; the flag is true for crystals and false for coins. Day 2 is entry 1, which
// is 2000 coins.
constexpr SignInLayer::Reward REWARDS[SignInLayer::DAYS] = {
    {true, 2}, {false, 2000}, {true, 4}, {false, 5000}, {true, 6}, {false, 10000}, {true, 10},
};
constexpr engine::Color3B TIPS_COLOR{12, 198, 237};
constexpr float TIPS_FONT_SIZE = 24.f;
constexpr const char* TIPS_KEY = "label_SignInTip";
// Day 7's amount has two digits more room to fill than the others.
constexpr float LAST_DAY_CHAR_OFFSET = -4.f;
constexpr float DAY_CHAR_OFFSET = -2.f;

std::string numbered(const char* name, int i) {
    return name + std::to_string(i);
}

} // namespace

void SignInLayer::resetStatics() {
    s_nLastClaimedDay = -1;
}

SignInLayer::Reward SignInLayer::rewardOfDay(int day) {
    if (!isValidDay(day)) return {false, 0};
    return REWARDS[day - 1];
}

// The row rests at 0 for days 1 and 2. Day 4 gives 2 * 178 = 356 and day 5 gives 534, which is
// already MAX_SCROLL, so days 6 and 7 stay there. Changing DAY_SPAN means changing MAX_SCROLL with
// it.
float SignInLayer::scrollForDay(int day) {
    if (day <= 2) return 0.f;
    if (day <= 5) return static_cast<float>(day - 2) * DAY_SPAN;
    return MAX_SCROLL;
}

SignInLayer* SignInLayer::create() {
    return engine::createAutoreleased<SignInLayer>();
}

SignInLayer::~SignInLayer() {
    if (m_ptrRoot) m_ptrRoot->release();
}

bool SignInLayer::init() {
    if (!Layer::init()) return false;
    setContentSize({WIDTH, HEIGHT});
    // The pop-in scales about the dialog's centre.
    setAnchorPoint({0.5f, 0.5f});
    m_ptrRoot = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrRoot) {
        // Without its layout the dialog could never be claimed: the menu keeps none.
        engine::logError(std::string("SignInLayer: layout ") + LAYOUT_FILE + " could not be loaded");
        return false;
    }
    // This reference belongs to the dialog and is given back in the destructor, apart from the one
    // the node tree holds.
    m_ptrRoot->retain();
    m_ptrWidgetLayer = engine::Layer::create();
    m_ptrWidgetLayer->setContentSize({WIDTH, HEIGHT});
    m_ptrWidgetLayer->setAnchorPoint({0.5f, 0.5f});
    addChild(m_ptrWidgetLayer);
    m_ptrWidgetLayer->addChild(m_ptrRoot);
    return true;
}

// Null for a day outside the series, and also until setWidgets has filled the array.
engine::Widget* SignInLayer::getSignedMark(int day) const {
    return isValidDay(day) ? m_signedMarks[static_cast<size_t>(day - 1)] : nullptr;
}

engine::TextAtlas* SignInLayer::getRewardLabel(int day) const {
    return isValidDay(day) ? m_rewardLabels[static_cast<size_t>(day - 1)] : nullptr;
}

// The order matters: the steps below read m_nDay, and setWidgets must find the drag panel before
// the row can be scrolled.
void SignInLayer::updateLayer(int day) {
    m_nDay = day;
    setWidgets();
    scrollPanelToSelectedButton();
    showActions();
}

void SignInLayer::setWidgets() {
    auto find = [this](const std::string& name) { return engine::findWidget(m_ptrRoot, name); };
    // A day reported again with another number leaves yesterday's card as it was.
    if (m_ptrDayButton) m_ptrDayButton->setHighlighted(false);
    m_ptrDayButton = dynamic_cast<engine::Button*>(find(numbered("Button_day_", m_nDay)));
    if (m_ptrDayButton) m_ptrDayButton->setHighlighted(true);
    m_ptrGetRewardButton = dynamic_cast<engine::Button*>(find("Button_get_reward"));
    if (m_ptrGetRewardButton)
        m_ptrGetRewardButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { buttonGetRewardCallBack(sender, event); });
    m_ptrDragPanel = dynamic_cast<engine::ScrollPanel*>(find("DragPanel"));
    if (m_ptrDragPanel) m_ptrDragPanel->setBounceEnabled(true);
    for (int i = 1; i <= DAYS; ++i) {
        const size_t slot = static_cast<size_t>(i - 1);
        m_signedMarks[slot] = dynamic_cast<engine::ImageView*>(find(numbered("ImageView_signed_", i)));
        m_rewardLabels[slot] = dynamic_cast<engine::TextAtlas*>(find(numbered("LabelAtlas_", i)));
        m_dayImages[slot] = dynamic_cast<engine::ImageView*>(find(numbered("ImageView_day_", i)));
    }
    // Needs the marks bound by the loop above; it decides which of them are visible.
    setSignedTips();
    for (int i = 1; i <= DAYS; ++i) {
        engine::TextAtlas* label = m_rewardLabels[static_cast<size_t>(i - 1)];
        if (!label) continue;
        label->setCharOffset(i == DAYS ? LAST_DAY_CHAR_OFFSET : DAY_CHAR_OFFSET);
        label->setStringValue(Util::TtoS(rewardOfDay(i).amount));
    }
    m_ptrTipsLabel = dynamic_cast<engine::Text*>(find("LabelSignInTips"));
    if (m_ptrTipsLabel) {
        if (!Cover::isChinese()) m_ptrTipsLabel->setFontName(MainMenu::EN_FONT_NAME);
        m_ptrTipsLabel->setColor(TIPS_COLOR);
        m_ptrTipsLabel->setFontSize(TIPS_FONT_SIZE);
        // The English words need two lines: smaller, until they fit the line left for them.
        TabLayer::FittedText fit;
        TabLayer::setTextInArea(m_ptrTipsLabel, MainMenu::getString(TIPS_KEY), fit);
    }
    m_ptrTitleImage = dynamic_cast<engine::ImageView*>(find("ImageView_title"));
    m_ptrGetRewardImage = dynamic_cast<engine::ImageView*>(find("ImageView_get_reward"));
    // The Chinese game keeps the pictures the layout came with; the rest of this method swaps in
    // the English frames.
    if (Cover::isChinese()) return;
    for (int i = 1; i <= DAYS; ++i) {
        const size_t slot = static_cast<size_t>(i - 1);
        if (m_dayImages[slot])
            m_dayImages[slot]->loadTexture("day" + std::to_string(i) + "_en.png", engine::Widget::ImageSource::Frame);
        if (m_signedMarks[slot]) m_signedMarks[slot]->loadTexture("sign_claimed_en.png", engine::Widget::ImageSource::Frame);
    }
    if (m_ptrTitleImage) m_ptrTitleImage->loadTexture("sign_title_en.png", engine::Widget::ImageSource::Frame);
    if (m_ptrGetRewardImage) m_ptrGetRewardImage->loadTexture("sign_claim_en.png", engine::Widget::ImageSource::Frame);
}

// Strictly less than the reached day: on day 3 the marks of days 1 and 2 show, while day 3 itself
// stays unmarked because it is still to be claimed.
void SignInLayer::setSignedTips() {
    for (int i = 1; i <= DAYS; ++i)
        if (engine::ImageView* mark = m_signedMarks[static_cast<size_t>(i - 1)]) mark->setVisible(i < m_nDay);
}

void SignInLayer::scrollPanelToSelectedButton() {
    if (!m_ptrDragPanel) return;
    m_ptrDragPanel->setScrollOffset({0.f, 0.f});
    // The offset is negative because the row moves left to reveal later days.
    m_ptrDragPanel->setScrollOffset({-scrollForDay(m_nDay), 0.f});
}

// Grows from nothing to full size, dips to 0.95 and settles at 1, in 0.37 seconds altogether.
void SignInLayer::showActions() {
    setScale(0.f);
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.0f), engine::ScaleTo::create(0.12f, 0.95f),
                                       engine::ScaleTo::create(0.1f, 1.0f)));
}

void SignInLayer::buttonGetRewardCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    // The menu lets go of the dialog here: nothing of it may be touched afterwards.
    if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->awardButtonClicked();
}
