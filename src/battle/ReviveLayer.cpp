/*
 * Builds the paid revive dialog from its layout and turns its two buttons into a store request or
 * a refusal. init wires the widgets once; for a showing, setLabelText fills in the texts and
 * showActions pops the dialog in and then pauses the director. The revive button only asks the
 * store and leaves the director paused, while the cancel button resumes it and tells the battle
 * field that the offer was declined.
 */
#include "battle/ReviveLayer.h"

#include "battle/BattleField.h"
#include "core/JniUtil.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "menu/MainMenu.h"

namespace {

constexpr engine::Color3B PRICE_TIP_COLOR{204, 255, 0};
constexpr engine::Color3B TIP_COLOR{255, 255, 255};

} // namespace

ReviveLayer* ReviveLayer::create() {
    return engine::createAutoreleased<ReviveLayer>();
}

ReviveLayer::~ReviveLayer() {
    // Null when init failed to load the layout; otherwise this gives back the reference init took.
    if (m_ptrLayout) m_ptrLayout->release();
}

bool ReviveLayer::init() {
    if (!Layer::init()) return false;
    m_ptrLayout = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrLayout) return false; // the battle scene then goes straight to the result
    m_ptrLayout->retain();
    setContentSize(m_ptrLayout->getContentSize());
    // Scaling works around the anchor, so the pop-in grows from the dialog's middle and not from a
    // corner.
    setAnchorPoint({0.5f, 0.5f});
    m_ptrUILayer = engine::Layer::create();
    m_ptrUILayer->setContentSize(m_ptrLayout->getContentSize());
    addChild(m_ptrUILayer);
    m_ptrUILayer->addChild(m_ptrLayout);

    // A widget the layout lacks leaves its pointer null, which is why each use below is guarded.
    m_ptrReviveButton = engine::findWidgetAs<engine::Button>(m_ptrLayout, "Button_revive");
    m_ptrCancelButton = engine::findWidgetAs<engine::Button>(m_ptrLayout, "Button_cancel");
    if (m_ptrReviveButton)
        m_ptrReviveButton->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType e) { buttonReviveCallBack(s, e); });
    if (m_ptrCancelButton)
        m_ptrCancelButton->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType e) { buttonCancelCallBack(s, e); });

    m_ptrPriceTipLabel = engine::findWidgetAs<engine::Text>(m_ptrLayout, "Label_tip2");
    m_ptrTipLabel = engine::findWidgetAs<engine::Text>(m_ptrLayout, "Label_tip");
    if (m_ptrPriceTipLabel) {
        m_ptrPriceTipLabel->setColor(PRICE_TIP_COLOR);
        m_ptrPriceTipLabel->setFontSize(PRICE_TIP_FONT_SIZE);
    }
    if (m_ptrTipLabel) m_ptrTipLabel->setColor(TIP_COLOR);
    return true;
}

void ReviveLayer::setLabelText() {
    if (m_ptrPriceTipLabel) m_ptrPriceTipLabel->setText(MainMenu::getString(PRICE_TIP_KEY));
    if (m_ptrTipLabel) m_ptrTipLabel->setText(MainMenu::getString(TIP_KEY));
}

void ReviveLayer::showActions() {
    setScale(0.f);
    // Grows to full size, dips to 0.95 and settles after 0.37 seconds. The pause must come last: a
    // paused director would stop the scaling halfway.
    runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.0f), engine::ScaleTo::create(0.12f, 0.95f),
                                 engine::ScaleTo::create(0.1f, 1.0f),
                                 engine::CallFunc::create([] { engine::Director::getInstance().pause(); })));
}

void ReviveLayer::setPurchasePending(bool pending) {
    m_bPurchasePending = pending;
    if (m_ptrReviveButton) m_ptrReviveButton->setEnabled(!pending);
}

void ReviveLayer::buttonReviveCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED || m_bPurchasePending) return;
    // One purchase at a time: a second touch while the store is asked would buy twice.
    setPurchasePending(true);
    JniUtil::payment(BattleField::REVIVE_PRODUCT);
}

void ReviveLayer::buttonCancelCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    // Works during a pending purchase too, so an unanswered store cannot hold the player here.
    engine::Director::getInstance().resume();
    Util::playSound("Audio/ui/button.ogg", true);
    if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->hideReviveLayer(false);
}
