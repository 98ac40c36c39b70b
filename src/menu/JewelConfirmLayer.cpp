/*
 * Builds the inlay question from its layout and hands the player's answer to the jewel tab, which
 * does the inlaying and closes the dialog. Nothing about the jewel or the gun is kept here: a
 * release on either button finds the tab through the menu singleton and calls confirmInlay or
 * cancelInlay on it. The jewel tab turns both buttons on before it opens the dialog.
 */
#include "menu/JewelConfirmLayer.h"

#include "core/Cover.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "menu/JewelLayer.h"
#include "menu/MainMenu.h"

JewelConfirmLayer* JewelConfirmLayer::create() { return engine::createAutoreleased<JewelConfirmLayer>(); }

bool JewelConfirmLayer::init() {
    if (!engine::Layer::init()) return false;
    setContentSize({WIDTH, HEIGHT});
    // Scaled about its lower-left corner, the dialog covers exactly the box the menu centres.
    setAnchorPoint({0.f, 0.f});
    engine::Widget* root = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!root) {
        engine::logError(std::string("jewel inlay dialog: cannot read ") + LAYOUT_FILE);
        // A layout that cannot be read still counts as success: the dialog stays empty, its widget
        // pointers stay null, and the methods below test them before use.
        return true;
    }
    m_ptrRoot = root;
    addChild(root);
    using namespace std::placeholders;
    m_ptrOK = engine::findWidgetAs<engine::Button>(root, "JewelConfirmOKButton");
    m_ptrCancel = engine::findWidgetAs<engine::Button>(root, "JewelConfirmCancelButton");
    m_ptrInfo = engine::findWidgetAs<engine::Text>(root, "Label_Confirm_Infor");
    if (m_ptrOK) m_ptrOK->addTouchEventListener(std::bind(&JewelConfirmLayer::buttonOKCallBack, this, _1, _2));
    if (m_ptrCancel)
        m_ptrCancel->addTouchEventListener(std::bind(&JewelConfirmLayer::buttonCancelCallBack, this, _1, _2));
    if (m_ptrInfo) {
        m_ptrInfo->setFontSize(INFO_FONT_SIZE);
        m_ptrInfo->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    }
    return true;
}

void JewelConfirmLayer::onEnter() {
    engine::Layer::onEnter();
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    // Filled on entry instead of in init, so the label gets the text the menu gives at that
    // moment.
    if (m_ptrInfo && menu) menu->updateText(m_ptrInfo, "label_jewel_confirm");
}

void JewelConfirmLayer::setButtonsEnabled(bool enabled) {
    for (engine::Button* button : {m_ptrOK, m_ptrCancel})
        if (button) button->setTouchEnabled(enabled);
}

namespace {
// Null when there is no menu or the tab has another type; the answer is then dropped.
JewelLayer* jewelTab() {
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    return menu ? dynamic_cast<JewelLayer*>(menu->getTab(MainMenu::TAB_JEWEL)) : nullptr;
}
} // namespace

void JewelConfirmLayer::buttonOKCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    if (JewelLayer* tab = jewelTab()) tab->confirmInlay();
}

void JewelConfirmLayer::buttonCancelCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    if (JewelLayer* tab = jewelTab()) tab->cancelInlay();
}
