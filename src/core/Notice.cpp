/*
 * Builds a modal dialog on a host node and runs the chosen button's action, and carries one
 * damaged file's name from a screen that failed to the next that can report it. Creation goes
 * through show, which attaches the notice only after build has succeeded; a button release then
 * leads to choose, which decides whether it closes. Two statics are shared: the current notice,
 * and the pending file name that setPendingDamage fills and showPending consumes.
 */
#include "core/Notice.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Util.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/NineSlice.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menu/MainMenu.h"

#include <utility>

static const GameStatics::Registration s_statics("Notice", &Notice::resetStatics);

// Not an owner: the host keeps the notice alive. A successful build sets it, and choose, the
// destructor and resetStatics clear it.
Notice* Notice::s_ptrCurrent = nullptr;

namespace {

constexpr const char* DAMAGED_TITLE_KEY = "label_damaged_files_title";
constexpr const char* DAMAGED_TEXT_KEY = "label_damaged_files_text";
constexpr const char* OK_KEY = "label_notice_ok";
constexpr const char* FILE_PLACEHOLDER = "{file}";

// The frames' corners, which the 9-slices keep as drawn.
const engine::Rect PANEL_INSETS{36.f, 36.f, 48.f, 48.f};
const engine::Rect BUTTON_INSETS{34.f, 30.f, 52.f, 12.f};
constexpr float BUTTON_WIDTH = 280.f;
constexpr float BUTTON_HEIGHT = 72.f;
constexpr float BUTTON_GAP = 36.f;
const engine::Color3B TITLE_COLOR{255, 214, 102};
const engine::Color3B TEXT_COLOR{240, 240, 240};

// Empty means that nothing is pending, so an empty file name cannot be reported.
std::string s_pendingDamage;

bool hasFrame(const char* name) {
    return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr;
}

// Loads the string table on first need, since a notice may be wanted before anything else has set
// it up.
std::string tableText(const char* key) {
    if (!MainMenu::m_ptrStrings) MainMenu::setupLanguage4Strings();
    return MainMenu::getString(key);
}

} // namespace

// Returns null, with nothing attached, for a null host or a failed build. The notice is
// autoreleased, so a failed one needs no cleanup here and a good one lives on through its host.
Notice* Notice::show(engine::Node* host, Kind kind, const std::string& title, const std::string& body,
                     std::vector<Choice> choices) {
    if (!host) return nullptr;
    Notice* notice = engine::createAutoreleased<Notice>();
    if (!notice || !notice->build(kind, title, body, std::move(choices))) return nullptr;
    host->addChild(notice, Z_ORDER);
    return notice;
}

// Only the veil and the panel need placing: title, text and buttons sit in the panel's own
// coordinates and move with it.
void Notice::layoutScreen() {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);
    if (m_ptrVeil) m_ptrVeil->changeWidthAndHeight(visible.width, visible.height);
    if (m_ptrPanel) m_ptrPanel->setPosition({visible.width / 2.f, visible.height / 2.f});
}

std::string Notice::font() {
    return Cover::isChinese() ? std::string() : MainMenu::EN_FONT_NAME;
}

// Only the panel is indispensable. A veil, heading, text or button that cannot be created is left
// out and the rest still appears.
bool Notice::build(Kind kind, const std::string& title, const std::string& body, std::vector<Choice> choices) {
    if (!init()) return false;
    m_eKind = kind;
    m_title = title;
    m_text = body;
    m_choices = std::move(choices);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    setContentSize(visible);

    // The veil dims the screen and takes every touch the panel's buttons do not.
    if ((m_ptrVeil = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 160), visible.width, visible.height)))
        addChild(m_ptrVeil);
    engine::TouchListener* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchDown = [](const engine::Touch&) { return true; };
    engine::EventDispatcher::getInstance().addListener(touches, this);

    // A pack without the pictures still shows the words on a plain panel.
    engine::Node* panel = hasFrame(PANEL_FRAME)
                              ? static_cast<engine::Node*>(engine::NineSlice::createWithSpriteFrameName(PANEL_FRAME, PANEL_INSETS))
                              : engine::ColorLayer::create(engine::Color4B(30, 22, 58, 240), PANEL_WIDTH, PANEL_HEIGHT);
    if (!panel) return false;
    panel->setContentSize({PANEL_WIDTH, PANEL_HEIGHT});
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition({visible.width / 2.f, visible.height / 2.f});
    addChild(panel);
    m_ptrPanel = panel;

    const bool chinese = Cover::isChinese();
    if (engine::Text* heading = engine::Text::create(title, font(), chinese ? 34.f : 30.f)) {
        heading->setColor(TITLE_COLOR);
        heading->setPosition({PANEL_WIDTH / 2.f, PANEL_HEIGHT - 54.f});
        panel->addChild(heading);
    }
    m_ptrText = engine::Text::create(body, font(), chinese ? 24.f : 21.f);
    if (m_ptrText) {
        m_ptrText->setColor(TEXT_COLOR);
        // The area is 580 by 170, placed at height 198, between the title at 306 and the buttons
        // at 62.
        m_ptrText->setTextAreaSize({PANEL_WIDTH - 80.f, 170.f});
        m_ptrText->setTextHorizontalAlignment(engine::TextHAlignment::Center);
        m_ptrText->setTextVerticalAlignment(engine::TextVAlignment::Center);
        m_ptrText->setPosition({PANEL_WIDTH / 2.f, PANEL_HEIGHT / 2.f + 18.f});
        panel->addChild(m_ptrText);
    }

    // The row has one gap fewer than buttons. Two buttons give 2 * 316 - 36 = 596, so their
    // centres fall at 172 and 488 on the 660 wide panel; a single one sits at 330. Three would
    // need 912 and overrun it.
    const float rowWidth = static_cast<float>(m_choices.size()) * (BUTTON_WIDTH + BUTTON_GAP) - BUTTON_GAP;
    for (size_t i = 0; i < m_choices.size(); ++i) {
        const Choice& choice = m_choices[i];
        const char* normal = choice.primary ? BUTTON_FRAME : PLAIN_BUTTON_FRAME;
        const char* pressed = choice.primary ? BUTTON_PRESSED_FRAME : PLAIN_BUTTON_PRESSED_FRAME;
        engine::Button* button = hasFrame(normal) ? engine::Button::create(normal, pressed, "", engine::Widget::ImageSource::Frame)
                                                  : engine::Button::create();
        // Skipping one leaves its place empty; the others keep their positions and their indices
        // into m_choices.
        if (!button) continue;
        button->setScale9Enabled(true, BUTTON_INSETS);
        button->setSizeFollowsImage(false);
        button->setContentSize({BUTTON_WIDTH, BUTTON_HEIGHT});
        button->setTitleFontName(font());
        button->setTitleFontSize(chinese ? 28.f : 22.f);
        button->setTitleColor({255, 255, 255});
        button->setTitleText(choice.label);
        button->setName("NoticeButton" + std::to_string(i));
        button->setPosition({(PANEL_WIDTH - rowWidth) / 2.f + BUTTON_WIDTH / 2.f + static_cast<float>(i) * (BUTTON_WIDTH + BUTTON_GAP),
                             62.f});
        // The index is captured by value because the handler runs long after the loop has ended.
        button->addTouchEventListener([this, i](engine::Ref*, engine::Widget::TouchEventType event) {
            if (event == engine::Widget::TOUCH_ENDED) choose(i);
        });
        panel->addChild(button);
    }

    // The dialogs' pop-in.
    panel->setScale(0.f);
    panel->runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.0f), engine::ScaleTo::create(0.12f, 0.95f),
                                              engine::ScaleTo::create(0.1f, 1.0f)));
    // Set after the last failure return, so a notice that could not be built never becomes the
    // current one.
    s_ptrCurrent = this;
    engine::LifecycleListener::onScreenResized(this, [this] { layoutScreen(); });
    engine::logInfo("Notice: " + title + ": " + body);
    return true;
}

// A newer notice may have become current in the meantime, and its pointer must survive this one's
// end.
Notice::~Notice() {
    if (s_ptrCurrent == this) s_ptrCurrent = nullptr;
}

// The stored text changes even when no text node exists, so text() reports the latest body.
void Notice::setText(const std::string& body) {
    m_text = body;
    if (m_ptrText) m_ptrText->setText(body);
}

// Shared by real releases and by callers that press a button from code. Once a choice has closed
// the notice, further presses do nothing, nor does an index past the list.
void Notice::choose(size_t index) {
    if (m_bChosen || index >= m_choices.size()) return;
    Util::playSound(Cover::BUTTON_SOUND, false);
    // The action may replace the scene; this notice is kept alive until it has returned.
    engine::RefPtr<Notice> self(this);
    // A choice without an action simply closes. An action returning false leaves m_bChosen unset,
    // so the same button can be pressed again.
    const bool goes = !m_choices[index].action || m_choices[index].action();
    if (!goes) return;
    m_bChosen = true;
    // The action may itself have shown another notice, which is then current and must stay so.
    if (s_ptrCurrent == this) s_ptrCurrent = nullptr;
    removeFromParent();
}

// Holds one name: a later call replaces an earlier one not yet shown.
void Notice::setPendingDamage(const std::string& file) {
    s_pendingDamage = file;
}

bool Notice::hasPendingDamage() {
    return !s_pendingDamage.empty();
}

// A null host leaves the name pending for a later call. Otherwise it is used up whether or not the
// notice can be built, and the result tells which happened.
bool Notice::showPending(engine::Node* host) {
    if (s_pendingDamage.empty() || !host) return false;
    std::string body = tableText(DAMAGED_TEXT_KEY);
    // Must come before the clear below, which empties the name being inserted.
    Util::StringReplace(body, FILE_PLACEHOLDER, s_pendingDamage);
    s_pendingDamage.clear();
    return show(host, Kind::DamagedFiles, tableText(DAMAGED_TITLE_KEY), body, {{tableText(OK_KEY), nullptr, true}}) != nullptr;
}

// Forgets the current notice without removing it from its host.
void Notice::resetStatics() {
    s_ptrCurrent = nullptr;
    s_pendingDamage.clear();
}
