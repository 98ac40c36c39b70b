/*
 * Turns keyboard events into the touches and stick pushes that the battle's on-screen controls
 * already understand. Key events arrive through a listener tied to this node: steering keys only
 * set flags, while button keys enter a small table of held buttons. The per-frame update then
 * finishes postponed releases and turns the flags into one joystick velocity. It has to run after
 * the panel's own update, since a tap shorter than a frame is released here only once the panel
 * has had its turn to see the press.
 */
#include "battle/BattleKeys.h"

#include "battle/BattleField.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/SneakyJoystick.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "menu/MainMenu.h"

#include <cmath>
#include <string>

bool BattleKeys::s_bShowKeyHint = false;
static const GameStatics::Registration s_statics("BattleKeys", &BattleKeys::resetStatics);

namespace {

constexpr float HINT_FONT_SIZE = 22.f;
constexpr float HINT_PADDING = 14.f;
constexpr uint8_t HINT_BACK_OPACITY = 150;
// Below the stage banner and the top row of the dashboard.
constexpr float HINT_HEIGHT_SHARE = 0.72f;

bool isShootKey(engine::KeyCode key) {
    return key == engine::KeyCode::J || key == engine::KeyCode::Space;
}
bool isGrenadeKey(engine::KeyCode key) {
    return key == engine::KeyCode::G || key == engine::KeyCode::K;
}
// Gives the zero-based skill group for a number key, so Num1 is group 0; -1 means the key belongs
// to no group.
int skillKeyGroup(engine::KeyCode key) {
    switch (key) {
    case engine::KeyCode::Num1:
        return 0;
    case engine::KeyCode::Num2:
        return 1;
    case engine::KeyCode::Num3:
        return 2;
    default:
        return -1;
    }
}

} // namespace

void BattleKeys::resetStatics() {
    s_bShowKeyHint = false;
}

BattleKeys* BattleKeys::create(ControlButtonPanel* panel) {
    return engine::createAutoreleased<BattleKeys>(panel);
}

bool BattleKeys::init(ControlButtonPanel* panel) {
    if (!Node::init() || !panel) return false;
    m_ptrPanel = panel;
    // After the panel's update, which runs at the default priority.
    scheduleUpdateWithPriority(1);
    return true;
}

void BattleKeys::onEnter() {
    Node::onEnter();
    // A node can enter the scene more than once. Without this flag a second listener would be
    // added and one key press would be handled twice.
    if (m_bListening) return;
    m_bListening = true;
    engine::KeyListener* listener = engine::KeyListener::create();
    listener->onKeyDown = [this](engine::KeyCode key) { keyDown(key); };
    listener->onKeyUp = [this](engine::KeyCode key) { keyUp(key); };
    engine::EventDispatcher::getInstance().addListener(listener, this);
}

TouchableSprite* BattleKeys::buttonFor(engine::KeyCode key) const {
    if (isShootKey(key)) return m_ptrPanel->getShootButton();
    // The grenade button is taken to be the last skill button: with four buttons it is index 3.
    if (isGrenadeKey(key)) return m_ptrPanel->getSkillButton(m_ptrPanel->getButtonCount() - 1);
    const int group = skillKeyGroup(key);
    // A number key whose group turns out to be the grenade button gives null, so the grenade
    // answers only to its own keys.
    if (group < 0 || m_ptrPanel->isGrenadeButton(group)) return nullptr;
    return m_ptrPanel->getSkillButton(group);
}

int BattleKeys::steeringOf(engine::KeyCode key) {
    switch (key) {
    case engine::KeyCode::Left:
    case engine::KeyCode::A:
        return LEFT;
    case engine::KeyCode::Right:
    case engine::KeyCode::D:
        return RIGHT;
    case engine::KeyCode::Up:
    case engine::KeyCode::W:
        return UP;
    case engine::KeyCode::Down:
    case engine::KeyCode::S:
        return DOWN;
    default:
        return -1;
    }
}

void BattleKeys::keyDown(engine::KeyCode key) {
    // Behind the pause dialog the battle stands still: a key must not queue a shot for later.
    if (engine::Director::getInstance().isPaused()) return;
    if (const int steer = steeringOf(key); steer >= 0)
        m_bSteer[static_cast<size_t>(steer)] = true;
    else if (TouchableSprite* button = buttonFor(key))
        press(button);
}

// Unlike keyDown this has no pause check: a key let go behind the pause dialog must still clear
// its flag or button, or it would count as held after the battle resumes.
void BattleKeys::keyUp(engine::KeyCode key) {
    if (const int steer = steeringOf(key); steer >= 0)
        m_bSteer[static_cast<size_t>(steer)] = false;
    else if (TouchableSprite* button = buttonFor(key))
        release(button);
}

void BattleKeys::press(TouchableSprite* button) {
    // A button cooling down takes no finger, and no key either.
    if (!button->m_bTouchEnabled) return;
    button->setTouchedState();
    for (Held& held : m_held) {
        if (held.button && held.button != button) continue;
        // The stored frame is one past the current one. A press in frame 100 stores 101, so a
        // release still in frame 100 is postponed, while one in frame 101 takes effect at once.
        held = Held{button, engine::Director::getInstance().getFrameCount() + 1, false};
        return;
    }
}

void BattleKeys::release(TouchableSprite* button) {
    for (Held& held : m_held) {
        if (held.button != button) continue;
        // A key tapped between two frames still has its press seen by the panel once.
        if (engine::Director::getInstance().getFrameCount() < held.pressedFrame) {
            // The slot stays occupied; the next update empties it and releases the button.
            held.released = true;
            return;
        }
        held = Held{};
        button->setReleasedState();
        return;
    }
}

void BattleKeys::update(float) {
    if (!m_bHintDone) {
        // Set even when the hint is switched off, so turning the hint on later shows nothing for
        // this node.
        m_bHintDone = true;
        if (s_bShowKeyHint) showKeyHint();
    }
    // Postponed releases end here. The panel's update has already run in this frame with the
    // button still in its touched state.
    for (Held& held : m_held) {
        if (!held.button || !held.released) continue;
        TouchableSprite* button = held.button;
        held = Held{};
        button->setReleasedState();
    }
    steer();
}

void BattleKeys::steer() {
    BattleField* field = BattleField::s_ptrBattleField;
    SneakyJoystick* stick = field && field->m_ptrJoystick ? field->m_ptrJoystick->getJoystick() : nullptr;
    if (!stick || !field->m_bBattleStarted) return;
    // Opposite keys cancel out: Left and Right together give 0, the same as no key on that axis.
    float x = (m_bSteer[RIGHT] ? 1.f : 0.f) - (m_bSteer[LEFT] ? 1.f : 0.f);
    float y = (m_bSteer[UP] ? 1.f : 0.f) - (m_bSteer[DOWN] ? 1.f : 0.f);
    if (x == 0.f && y == 0.f) {
        // The zero velocity is sent once, when the last steering key is let go. Sending it in each
        // idle frame would overwrite a push made by a finger on the same joystick.
        if (m_bSteering) stick->updateVelocity(engine::Vec2{});
        m_bSteering = false;
        return;
    }
    m_bSteering = true;
    if (y == 0.f) {
        // Up and down in turn, so the hero does not drift off his line.
        m_bOffAxisUp = !m_bOffAxisUp;
        y = m_bOffAxisUp ? OFF_AXIS : -OFF_AXIS;
    } else if (x == 0.f) {
        // Towards where the hero looks, so he does not turn round.
        const Hero* hero = Player::getInstance()->m_ptrHero;
        x = hero && hero->getDirection() == 0 ? -OFF_AXIS : OFF_AXIS;
    }
    // Scales the push to the full stick radius whatever the direction. Right and Up give (1, 1)
    // with length 1.414, so a radius of 60 would yield about (42.4, 42.4), no faster than a
    // straight push.
    const float length = std::hypot(x, y);
    stick->updateVelocity(engine::Vec2{x, y} * (stick->getJoystickRadius() / length));
}

void BattleKeys::showKeyHint() {
    // The hint hangs on the battle field if there is one, else on the running scene; with neither,
    // it is not shown.
    engine::Node* host = BattleField::s_ptrBattleField;
    if (!host) host = engine::Director::getInstance().getRunningScene();
    if (!host) return;
    // A battle started straight from the command line comes before any menu loaded the texts.
    if (!MainMenu::m_ptrStrings) MainMenu::setupLanguage4Strings();
    const std::string font = Cover::isChinese() ? "Fonts/wqy-microhei.ttc" : MainMenu::EN_FONT_NAME;
    engine::Label* text = engine::Label::create(MainMenu::getString(HINT_TEXT_KEY), font, HINT_FONT_SIZE);
    if (!text) return;
    const engine::Size size = text->getContentSize();
    engine::ColorLayer* back =
        engine::ColorLayer::create(engine::Color4B{0, 0, 0, HINT_BACK_OPACITY},
                                   size.width + 2.f * HINT_PADDING, size.height + 2.f * HINT_PADDING);
    if (!back) return;
    text->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    text->setPosition(back->getContentSize().width / 2.f, back->getContentSize().height / 2.f);
    back->addChild(text);
    // The fade below runs on the backing layer only; cascading makes the text fade along with it.
    back->setCascadeOpacityEnabled(true);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // Centred across the screen: a backing 400 wide on a 1024 wide view starts at x 312.
    back->setPosition((visible.width - back->getContentSize().width) / 2.f,
                      visible.height * HINT_HEIGHT_SHARE);
    host->addChild(back, HINT_Z);
    // A weak reference, because RemoveSelf at the end of the sequence drops the node without
    // telling this object.
    m_hint = engine::WeakRef<engine::Node>(back);
    back->runAction(engine::Sequence::create(engine::DelayTime::create(HINT_SECONDS),
                                             engine::FadeOut::create(HINT_FADE),
                                             engine::RemoveSelf::create()));
}
