/*
 * Turns presses on the shoot, skill and grenade buttons into hero states, and draws each button's
 * readiness, cool-down and price. Init builds the shoot button first, then fixes the button count,
 * because the other buttons' places come from the shoot button's size and the grenade button is
 * found through the count. Each frame then starts the opening cool-down once, refreshes the usable
 * flags and acts on the recorded presses. Firing a button fills the hero's state queue and starts
 * cool-downs on the idle usable buttons. The usable and cooling flags are separate: a highlight is
 * shown only when a button is usable and not cooling.
 */
#include "battle/ControlButtonPanel.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleKeys.h"
#include "battle/Hero.h"
#include "battle/TouchableSprite.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/backend/RenderDevice.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/RadialProgress.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <string>

// Indexed directly by skill type, so the order must follow the skill type numbers, and there must
// be an entry for each type below Skill::TYPE_COUNT. Entry 0 doubles as the picture for a type out
// of range.
const char* const ControlButtonPanel::s_normalButtonRes[13] = {
    "ll.png",  "sm.png",        "fl.png",      "machingun.png", "freeze.png", "atom.png",         "flame.png",
    "BBQ.png", "blackhole.png", "missile.png", "lazer.png",     "pt.png",     "hero_grenade.png",
};

namespace {

// Separate tags let the breathing or the sweep be stopped alone, without touching other actions on
// the same node.
constexpr int BREATH_TAG = 7070;
constexpr int CD_SWEEP_TAG = 7071;
constexpr engine::Color3B GREY{128, 128, 128};
constexpr engine::Color3B ORANGE{255, 165, 0};
constexpr float FIRE_EFFECT_SCALE = 1.2f;
constexpr float FIRE_EFFECT_POP = 0.1f;
constexpr float FIRE_EFFECT_FADE = 0.2f;
constexpr int GRENADE_BADGE_Z = 4;
// One above the badge and the cool-down timers, which both sit at 4, so a sweep does not cover the
// number.
constexpr int GRENADE_LABEL_Z = 5;
constexpr float GRENADE_BADGE_SCALE = 1.2f;
constexpr float GRENADE_CRYSTAL_SCALE = 1.6f;
constexpr float GRENADE_LABEL_SCALE = 1.2f;
const engine::Vec2 GRENADE_BADGE_OFFSET{30.f, 40.f};
constexpr float TEN_GRENADES_SHIFT = 7.f;
constexpr float TEN_GRENADES_SPACING = -3.f;
constexpr int GRENADE_DIGIT_SIZE = 20;
constexpr float CRYSTAL_RISE_START = 70.f;

// Sweeps a radial timer's percentage from one value to another over the action's duration.
class ProgressFromTo : public engine::ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to) {
        auto* action = new ProgressFromTo();
        action->initWithDuration(duration);
        action->m_from = from;
        action->m_to = to;
        action->autorelease();
        return action;
    }
    ProgressFromTo* clone() const override { return create(static_cast<float>(m_duration), m_from, m_to); }
    void startWithTarget(engine::Node* target) override {
        engine::ActionInterval::startWithTarget(target);
        m_ptrTimer = dynamic_cast<engine::RadialProgress*>(target); // once, not every frame
    }
    // Linear in t: from 100 to 0 at t = 0.25 gives 75. A target that is not a radial timer leaves
    // the pointer null, and the action then runs its time without effect.
    void update(float t) override {
        if (m_ptrTimer && getTarget()) m_ptrTimer->setPercentage(m_from + (m_to - m_from) * t);
    }

private:
    float m_from = 0.f;
    float m_to = 0.f;
    engine::RadialProgress* m_ptrTimer = nullptr;
};

} // namespace

ControlButtonPanel* ControlButtonPanel::create() {
    return engine::createAutoreleased<ControlButtonPanel>();
}

ControlButtonPanel::~ControlButtonPanel() {
    // Balances the retain in initSkillButton. Entries of groups without a button are still null
    // and are skipped.
    for (engine::Action*& action : m_ptrBreathActions) {
        if (action) action->release();
        action = nullptr;
    }
}

bool ControlButtonPanel::init() {
    if (!Node::init()) return false;
    // Must come before any other button is placed, since getButtonPosition measures from this
    // button's size.
    initShootButton();
    Player* player = Player::getInstance();
    m_ptrHero = player->m_ptrHero;
    // The list may be too short to hold the grenade skill. The pointer then stays null, and the
    // code below treats the price and duration as 0.
    if (player->m_vSkills.size() > static_cast<size_t>(Skill::Throw_Grenade))
        m_ptrGrenadeSkill = player->m_vSkills[Skill::Throw_Grenade];

    // One button is the minimum: the grenade button alone, for no hero or no equipped group.
    m_nCount = 1;
    if (m_ptrHero) {
        const auto& groups = m_ptrHero->m_equipedSkills;
        // Searches from the back for the last group with a first skill. At most three groups
        // count, leaving one place for the grenade. With groups 0 and 2 filled and 1 empty, g
        // stops at 2 and the count is 4: button 1 stays null and the grenade is button 3.
        for (int g = static_cast<int>(std::min<size_t>(groups.size(), MAX_BUTTONS - 1)) - 1; g >= 0; --g) {
            const auto& group = groups[static_cast<size_t>(g)];
            if (!group.empty() && group[0]) {
                m_nCount = g + 2;
                break;
            }
        }
    }
    // The count must be final here, because getButtonGroup recognises the grenade button by
    // comparing with it.
    for (int i = 0; i < m_nCount; ++i)
        initSkillButton(getButtonGroup(i), i);
    initGrenadeLabel();
    if (BattleKeys* keys = BattleKeys::create(this)) addChild(keys);
    scheduleUpdate();
    return true;
}

// --- building -----------------------------------------------------------------------------------

void ControlButtonPanel::initShootButton() {
    m_ptrShootButton =
        TouchableSprite::create("ShootButton_Normal.png", "ShootButton_Pressed.png", SHOOT_BUTTON_SCALE);
    if (!m_ptrShootButton) return;
    m_ptrShootButton->setTag(SHOOT_BUTTON_TAG);
    // Puts the picture's lower right corner on the panel's origin, which is what makes (-w/2, h/2)
    // its centre in getButtonPosition.
    m_ptrShootButton->setAnchorPoint(engine::Vec2{1.f, 0.f});
    m_ptrShootButton->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    addChild(m_ptrShootButton);
}

// Places the buttons on an arc around the shoot button, one width or height from its centre.
// Without a shoot button the size is zero and every place falls on the origin.
engine::Vec2 ControlButtonPanel::getButtonPosition(int position) const {
    const engine::Size size = m_ptrShootButton ? m_ptrShootButton->getContentSize() : engine::Size{};
    const float w = size.width;
    const float h = size.height;
    const engine::Vec2 pivot{-w / 2.f, h / 2.f};
    // The shoot button's centre moved one full width to the left; the next point is the centre
    // moved one height up. Both are starting points for the rotations below.
    const engine::Vec2 left{-1.5f * w, 0.5f * h};
    const engine::Vec2 above{-0.5f * w, 1.5f * h};
    // Counter-clockwise by `radians` about the shoot button's centre.
    auto rotate = [&](const engine::Vec2& p, float radians) {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float x = p.x - pivot.x;
        const float y = p.y - pivot.y;
        return engine::Vec2{pivot.x + x * c - y * s, pivot.y + x * s + y * c};
    };
    constexpr float EIGHT_DEGREES = 0.13962634f;
    constexpr float FORTY_FIVE_DEGREES = 0.78539816f;
    switch (position) {
    // For w = h = 100 the centre is (-50, 50). Button 0 lands at about (-149, 36), button 1 at
    // (-121, 121) and button 2 at (-36, 149).
    case 0:
        return rotate(left, EIGHT_DEGREES);
    case 1:
        return rotate(left, -FORTY_FIVE_DEGREES);
    case 2:
        return rotate(above, -EIGHT_DEGREES);
    default: {
        // The fourth place is not on the arc: it stands 0.85 of a height above button 2, at about
        // (-36, 234) in the same example.
        engine::Vec2 p = rotate(above, -EIGHT_DEGREES);
        p.y += 0.85f * h;
        return p;
    }
    }
}

// A null node is ignored, so a picture that could not be created is left out and the rest of the
// button is still built.
void ControlButtonPanel::configSkillButton(engine::Node* node, const engine::Vec2& position, int z) {
    if (!node) return;
    node->setPosition(position);
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        sprite->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    addChild(node, z);
}

// Stacks one button from five nodes at the same place: panel 0, picture 1, highlight 2, fire
// effect 3, cool-down timer 4. An early return leaves the array entries null, and the other
// methods take that to mean there is no button.
void ControlButtonPanel::initSkillButton(std::span<Skill* const> group, int position) {
    if (group.empty() || !group[0] || position < 0 || position >= MAX_BUTTONS) return;
    const size_t i = static_cast<size_t>(position);
    const engine::Vec2 at = getButtonPosition(position);
    const int type = group[0]->getSkillType();
    const char* picture =
        type >= 0 && type < Skill::TYPE_COUNT ? s_normalButtonRes[type] : s_normalButtonRes[0];

    configSkillButton(engine::Sprite::createWithSpriteFrameName("SkillPanel.png"), at, 0);
    TouchableSprite* button = TouchableSprite::create(picture, nullptr, 1.f);
    // A picture missing from the pack must not take the group's button away: an empty frame
    // of the panel's size still takes touches.
    if (!button) button = TouchableSprite::create("SkillPanel.png", nullptr, 1.f);
    if (!button) return;
    button->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    configSkillButton(button, at, 1);
    m_ptrSkillButtons[i] = button;

    engine::Sprite* highlight = engine::Sprite::createWithSpriteFrameName("SkillActivate.png");
    // An empty sprite stands in for a missing frame, so that wherever a button exists its
    // highlight is not null. setSkillButtonState, startCD and handleProgressFinished use it
    // without a check.
    if (!highlight) highlight = engine::Sprite::create();
    configSkillButton(highlight, at, 2);
    m_ptrActivateSprites[i] = highlight;

    engine::Sprite* effect = engine::Sprite::create();
    effect->setVisible(false);
    configSkillButton(effect, at, 3);
    m_ptrFireEffects[i] = effect;

    // FadeTo starts from the opacity it finds, so each breath starts from full again.
    engine::Action* breath = engine::RepeatForever::create(
        engine::Sequence::create(engine::CallFunc::create([highlight] { highlight->setOpacity(255); }),
                                 engine::Spawn::create(engine::ScaleTo::create(BREATH_TIME, BREATH_SCALE),
                                                       engine::FadeOut::create(BREATH_TIME)),
                                 engine::ScaleTo::create(BREATH_TIME, 1.f)));
    breath->setTag(BREATH_TAG);
    // The same action object is stopped and run again many times. Without this reference it could
    // be destroyed as soon as the highlight lets go of it.
    breath->retain();
    m_ptrBreathActions[i] = breath;
    // Starts as usable to match the untinted picture. setSkillButtonState acts only on changes, so
    // a button that cannot be paid for turns grey on the first update.
    m_bUsable[i] = true;

    engine::Sprite* sweep = engine::Sprite::createWithSpriteFrameName("SkillCD.png");
    if (!sweep) sweep = engine::Sprite::create();
    engine::RadialProgress* timer = engine::RadialProgress::create(sweep);
    timer->setVisible(false);
    timer->setPosition(at);
    addChild(timer, 4);
    m_ptrCDTimers[i] = timer;
}

// The grenade test comes first because its index can also be a valid group index: with two groups
// of which the second is empty, the count is 2 and button 1 is the grenade. The view is valid only
// while the hero's list is unchanged, and its entries may be null.
std::span<Skill* const> ControlButtonPanel::getButtonGroup(int button) const {
    if (isGrenadeButton(button)) return {&m_ptrGrenadeSkill, 1};
    if (!m_ptrHero || button < 0 || static_cast<size_t>(button) >= m_ptrHero->m_equipedSkills.size())
        return {};
    return m_ptrHero->m_equipedSkills[static_cast<size_t>(button)];
}

// --- queries ------------------------------------------------------------------------------------

TouchableSprite* ControlButtonPanel::getSkillButton(int button) const {
    if (button < 0 || button >= m_nCount || button >= MAX_BUTTONS) return nullptr;
    return m_ptrSkillButtons[static_cast<size_t>(button)];
}

bool ControlButtonPanel::isButtonUsable(int button) const {
    return getSkillButton(button) && m_bUsable[static_cast<size_t>(button)];
}

bool ControlButtonPanel::isButtonCooling(int button) const {
    return getSkillButton(button) && m_bCooling[static_cast<size_t>(button)];
}

float ControlButtonPanel::getCoolDownLength(int button) const {
    return getSkillButton(button) ? m_fCDLengths[static_cast<size_t>(button)] : 0.f;
}

float ControlButtonPanel::getCoolDownRemaining(int button) const {
    if (!isButtonCooling(button)) return 0.f;
    engine::RadialProgress* timer = m_ptrCDTimers[static_cast<size_t>(button)];
    // The sweep falls evenly from 100 to 0, so its percentage gives the time left: 40 percent of a
    // 3 s cool-down is 1.2 s.
    return timer ? timer->getPercentage() / 100.f * m_fCDLengths[static_cast<size_t>(button)] : 0.f;
}

// The whole group must be affordable at once, as fireButton queues all its skills together. Costs
// of 20 and 30 need 50 MP.
bool ControlButtonPanel::isHeroMPEnough2UseSkill(std::span<Skill* const> group) const {
    if (!m_ptrHero) return false;
    int cost = 0;
    for (Skill* skill : group)
        if (skill) cost += skill->getCost();
    return m_ptrHero->m_nMP >= cost;
}

// Durations add up because the group's skills are queued one after another.
// resetPreviousRunningSkill uses the sum as the time the hero will be busy.
float ControlButtonPanel::getSkillActionDuration(int button) const {
    if (isGrenadeButton(button)) return m_ptrGrenadeSkill ? m_ptrGrenadeSkill->getDuration() : 0.f;
    float seconds = 0.f;
    for (Skill* skill : getButtonGroup(button))
        if (skill) seconds += skill->getDuration();
    return seconds;
}

// --- per frame ----------------------------------------------------------------------------------

void ControlButtonPanel::update(float) {
    if (!m_ptrHero) return;
    // The flag makes the opening cool-down run once, on the first update that finds the battle
    // started.
    if (!m_bCDStarted && BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted) {
        m_bCDStarted = true;
        startCD(-1);
    }
    // Runs before the presses are handled, so that they are judged by this frame's MP, grenades
    // and crystals.
    setSkillButtonState();
    if (m_ptrHero->isInNoResponseState()) {
        // While the hero does not respond, the shoot button is ignored. Skill presses either act
        // now or are dropped, so none is kept to fire when he recovers.
        if (m_ptrHero->canUseSkill())
            handleSkillButton();
        else
            resetSkillButton();
        return;
    }
    if (m_ptrShootButton) {
        if (m_ptrShootButton->m_bPressed)
            shootButtonDown();
        else if (m_ptrShootButton->m_bReleased)
            shootButtonUp();
    }
    handleSkillButton();
}

void ControlButtonPanel::setSkillButtonState() {
    Player* player = Player::getInstance();
    for (int i = 0; i < m_nCount; ++i) {
        TouchableSprite* button = getSkillButton(i);
        if (!button) continue;
        const size_t k = static_cast<size_t>(i);
        bool usable = false;
        if (isGrenadeButton(i))
            usable = player->Grenade() > 0 ||
                     (m_ptrGrenadeSkill && player->Crystal() >= m_ptrGrenadeSkill->getPrice());
        else
            usable = isHeroMPEnough2UseSkill(getButtonGroup(i));
        // Works only on a change of state. Doing this each frame would restart the breathing again
        // and again.
        if (usable && !m_bUsable[k]) {
            button->setColor(engine::Color3B::WHITE);
            m_bUsable[k] = true;
            // A cooling button turns white but keeps its highlight hidden; handleProgressFinished
            // shows it when the sweep ends.
            if (!m_bCooling[k]) {
                m_ptrActivateSprites[k]->setVisible(true);
                resetActivateAnimation(i);
            }
        } else if (!usable && m_bUsable[k]) {
            m_bUsable[k] = false;
            m_ptrActivateSprites[k]->setVisible(false);
            button->setColor(GREY);
        }
    }
}

// --- the shoot button ---------------------------------------------------------------------------

void ControlButtonPanel::shootButtonDown() {
    Hero* hero = m_ptrHero;
    Weapon* gun = hero->m_ptrWeapon;
    // All refusals come before any flag is cleared, so a shot that does not happen costs neither
    // the hero's nor the gun's readiness.
    if (!hero->m_bCanShoot || hero->m_eState == Hero::ARMATURE_THROW_GRENADE || !gun) return;
    const int kind = gun->getWeaponType();
    // Every gun but the hand gun waits out its cool-down between shots, the shot gun's 0.125 s
    // included: that is what its cool-down and the cooling pose after its shot are for.
    if (kind != Weapon::Hand_Gun) {
        if (!gun->m_bCanFire) return;
        gun->m_bCanFire = false;
    }
    // Only weapon types below Rocket_Launcher shoot while running. From that type on, the standing
    // shoot state is used even with the joystick active.
    const bool onTheRun = hero->m_bJoystickActive && kind < Weapon::Rocket_Launcher;
    hero->m_bCanShoot = false;
    hero->setHeroState(onTheRun ? Hero::ARMATURE_RUN_SHOOT : Hero::ARMATURE_SHOOT);
}

void ControlButtonPanel::shootButtonUp() {
    Hero* hero = m_ptrHero;
    if (!hero->isInShootState() || !hero->m_bCanShoot || !m_ptrShootButton) return;
    const bool handGun = hero->m_ptrWeapon && hero->m_ptrWeapon->getWeaponType() == Weapon::Hand_Gun;
    // A quick tap with the hand gun keeps the shooting state, leaving the tap for
    // handleContinueShoot to use. Other releases go back to standing.
    if (!m_ptrShootButton->m_bQuickTap || !handGun) hero->setHeroState(Hero::ARMATURE_STAND);
}

void ControlButtonPanel::handleContinueShoot(bool& flag) {
    if (!m_ptrShootButton || !m_ptrShootButton->m_bQuickTap || !m_ptrHero) return;
    // The tap is used up even when no shot follows, so one tap chains at most one shot. The flag
    // is only ever set to true here; the caller must give it its starting value.
    m_ptrShootButton->m_bQuickTap = false;
    if (m_ptrHero->m_bCanShoot) return;
    m_ptrHero->setHeroState(m_ptrHero->m_bJoystickActive ? Hero::ARMATURE_RUN_SHOOT : Hero::ARMATURE_SHOOT);
    flag = true;
}

// --- the skill and grenade buttons --------------------------------------------------------------

void ControlButtonPanel::handleSkillButton() {
    for (int i = 0; i < m_nCount; ++i) {
        TouchableSprite* button = getSkillButton(i);
        if (!button || !button->m_bPressed) continue;
        if (m_bUsable[static_cast<size_t>(i)])
            fireButton(i);
        else
            refuseButton(i);
    }
    // Clears the marks after all buttons have been looked at, so that one press acts once and not
    // on every frame.
    resetSkillButton();
}

void ControlButtonPanel::fireButton(int i) {
    Hero* hero = m_ptrHero;
    hero->m_bResponsive = true;
    if (hero->m_ptrWeapon) hero->m_ptrWeapon->m_bCanFire = true;
    // States left over from an earlier skill must go first, since an empty queue is the sign below
    // that nothing was fired.
    hero->m_stateQueue.clear();
    const std::span<Skill* const> group = getButtonGroup(i);
    if (isGrenadeButton(i))
        takeGrenade(i);
    else
        for (Skill* skill : group)
            if (skill) hero->m_stateQueue.push_back(static_cast<Hero::ArmatureState>(skill->getHeroState()));
    // Reached with an empty queue when takeGrenade could not pay or no skill in the group is set.
    // No cool-down or effect starts then.
    if (hero->m_stateQueue.empty()) return;
    if (hero->m_stateQueue.size() > 1) Achievement::CheckAchievement(Achievement::CombineSkillRelease, 1);
    if (hero->isInShootState()) hero->resetShootState();
    // Must be set before skillFireEffect, which finds the button to light up through it.
    hero->m_nUsingSkillGroup = i;
    hero->setHeroState(hero->m_stateQueue.front());
    if (hero->m_bFrozen) hero->unFreeze();
    startCD(i);
    skillFireEffect(group.empty() ? nullptr : group[0], hero->m_stateQueue.size() == 1);
    if (hero->m_eState == Hero::ARMATURE_GUN_SKILL) Util::playSound("Audio/hero/skill_gun.ogg", true);
}

void ControlButtonPanel::takeGrenade(int button) {
    Player* player = Player::getInstance();
    const int price = m_ptrGrenadeSkill ? m_ptrGrenadeSkill->getPrice() : 0;
    if (player->Grenade() <= 0) {
        // Returning without queueing a state is how fireButton learns that the throw is off.
        if (player->Crystal() < price) return;
        m_ptrHero->m_stateQueue.push_back(Hero::ARMATURE_THROW_GRENADE);
        showCrystalReduceAction(price, getButtonPosition(button));
        if (BattleField* field = BattleField::s_ptrBattleField; field && field->m_ptrDashBoard)
            field->m_ptrDashBoard->updateCrystal(price);
        else
            player->upgradeCrystal(-price, false);
    } else {
        player->updateGrenade(-1, false);
        m_ptrHero->m_stateQueue.push_back(Hero::ARMATURE_THROW_GRENADE);
    }
    refreshGrenadeLabel();
}

void ControlButtonPanel::refreshGrenadeLabel() {
    const int grenades = Player::getInstance()->Grenade();
    // The layout changes only when the count falls from 10 to 9, which switches to the one-digit
    // badge, or reaches 0, which brings up the crystal icon. Between those, only the number needs
    // updating. This relies on a throw taking one grenade at a time.
    if (grenades == GRENADE_LABEL_TEN - 1 || grenades == 0) {
        setGrenadeLabelBackground(grenades);
        setGrenadeLabelCharOffsetAndPosition();
    }
    showGrenadeCount(grenades);
}

void ControlButtonPanel::showGrenadeCount(int grenades) {
    if (!m_ptrGrenadeLabel) return;
    if (grenades > 0) {
        m_ptrGrenadeLabel->setString(std::to_string(grenades));
        m_ptrGrenadeLabel->setColor(engine::Color3B::WHITE);
    } else {
        // No grenade left: the label tells what the next one costs in crystals.
        m_ptrGrenadeLabel->setString(std::to_string(m_ptrGrenadeSkill ? m_ptrGrenadeSkill->getPrice() : 0));
        m_ptrGrenadeLabel->setColor(ORANGE);
    }
}

void ControlButtonPanel::refuseButton(int i) {
    TouchableSprite* button = getSkillButton(i);
    // The mana sound is kept from the grenade button, which is paid for with grenades or crystals.
    if ((button->isButtonDown() || button->m_bQuickTap) && !isGrenadeButton(i))
        Util::playSound("Audio/hero/not_enough_mana.ogg", true);
    button->m_bReleased = true;
    button->m_bQuickTap = false;
}

void ControlButtonPanel::resetSkillButton() {
    for (int i = 0; i < m_nCount; ++i)
        if (TouchableSprite* button = getSkillButton(i)) button->m_bPressed = false;
}

// --- cool-downs ---------------------------------------------------------------------------------

void ControlButtonPanel::startCD(int a) {
    // Must run before the loop, which skips cooling buttons: it frees those whose wait would end
    // before this skill does, so that they get the longer one.
    if (a != -1) resetPreviousRunningSkill(a);
    float ownLength = 0.f;
    float busyLength = 0.f;
    if (a >= 0 && !isGrenadeButton(a)) {
        for (Skill* skill : getButtonGroup(a)) {
            if (!skill) continue;
            // The fired button waits for the longest cool-down in its group, the others for the
            // group's total duration. Cool-downs of 4 and 6 s with durations of 1 and 2 s give 6 s
            // on the fired button and 3 s on the others.
            ownLength = std::max(ownLength, skill->getCoolDown());
            busyLength += skill->getDuration();
        }
    }
    for (int i = 0; i < m_nCount; ++i) {
        if (!getSkillButton(i)) continue;
        const size_t k = static_cast<size_t>(i);
        // A button still cooling keeps its longer wait, and an unusable one gets no cool-down.
        if (!m_bUsable[k] || m_bCooling[k]) continue;
        float length = 0.f;
        if (a == -1)
            length = BATTLE_START_CD;
        else if (isGrenadeButton(a))
            length = GRENADE_CD;
        else
            length = i == a ? ownLength : busyLength;
        createRadialProgress(i, length);
        engine::Sprite* highlight = m_ptrActivateSprites[k];
        // The breathing may stop halfway through its growth, so the scale is put back by hand. The
        // opacity is restored by the first step of the next breath.
        highlight->stopActionByTag(BREATH_TAG);
        highlight->setScale(1.f);
        highlight->setVisible(false);
        m_bCooling[k] = true;
    }
}

void ControlButtonPanel::resetPreviousRunningSkill(int a) {
    const float busy = getSkillActionDuration(a);
    for (int i = 0; i < m_nCount; ++i) {
        if (i == a || !isButtonCooling(i)) continue;
        // With a busy time of 3 s, a button with 1.2 s left is finished now and restarted by
        // startCD with 3 s, while one with 5 s left is not touched.
        if (getCoolDownRemaining(i) < busy) handleProgressFinished(i);
    }
}

void ControlButtonPanel::createRadialProgress(int button, float seconds) {
    TouchableSprite* skillButton = getSkillButton(button);
    engine::RadialProgress* timer = skillButton ? m_ptrCDTimers[static_cast<size_t>(button)] : nullptr;
    if (!timer) return;
    m_fCDLengths[static_cast<size_t>(button)] = seconds;
    // Drops an unfinished sweep together with its callback, which would otherwise end the new
    // cool-down too early.
    timer->stopAllActions();
    timer->setPosition(skillButton->getPosition());
    timer->setType(engine::RadialProgress::Type::Radial);
    timer->setOpacity(CD_OPACITY);
    timer->setScale(CD_SCALE);
    timer->setReverseDirection(true);
    timer->setPercentage(100.f);
    timer->setVisible(true);
    engine::Action* sweep = engine::Sequence::create(
        ProgressFromTo::create(seconds, 100.f, 0.f),
        engine::CallFunc::create([this, button] { handleProgressFinished(button); }));
    sweep->setTag(CD_SWEEP_TAG);
    timer->runAction(sweep);
    // Touches stay off until handleProgressFinished turns them on again, so each path that ends a
    // cool-down has to go through it.
    skillButton->m_bTouchEnabled = false;
}

// Reached in two ways: from the callback at the end of the sweep, and early from
// resetPreviousRunningSkill. In the early case the sweep is still running and has to be stopped
// here.
void ControlButtonPanel::handleProgressFinished(int button) {
    TouchableSprite* skillButton = getSkillButton(button);
    if (!skillButton) return;
    const size_t k = static_cast<size_t>(button);
    if (engine::RadialProgress* timer = m_ptrCDTimers[k]) {
        timer->stopActionByTag(CD_SWEEP_TAG);
        timer->setVisible(false);
    }
    m_fCDLengths[k] = 0.f;
    skillButton->m_bTouchEnabled = true;
    m_bCooling[k] = false;
    // Without enough MP or crystals the button stays grey and unlit; setSkillButtonState lights it
    // once it becomes usable.
    if (m_bUsable[k]) {
        m_ptrActivateSprites[k]->setVisible(true);
        resetActivateAnimation(button);
    } else {
        skillButton->setColor(GREY);
    }
}

void ControlButtonPanel::resetActivateAnimation(int n) {
    // Every breathing highlight restarts with this one, so that they all pulse together.
    for (int i = 0; i < m_nCount; ++i) {
        if (!getSkillButton(i)) continue;
        const size_t k = static_cast<size_t>(i);
        engine::Sprite* highlight = m_ptrActivateSprites[k];
        engine::Action* breath = m_ptrBreathActions[k];
        if (!highlight || !breath) continue;
        const bool breathing = highlight->getActionByTag(BREATH_TAG) != nullptr;
        // Highlights that are not breathing stay as they are, apart from button n, whose breathing
        // is being started.
        if (i != n && !breathing) continue;
        // The one stored action is reused, so it must be stopped before it is run again. Scale 1
        // gives each highlight the same starting size.
        highlight->stopActionByTag(BREATH_TAG);
        highlight->setScale(1.f);
        highlight->runAction(breath);
    }
}

// --- effects and the grenade label --------------------------------------------------------------

void ControlButtonPanel::skillFireEffect(Skill* skill, bool last) {
    if (!m_ptrHero || !skill) return;
    const int group = m_ptrHero->m_nUsingSkillGroup;
    if (!getSkillButton(group)) return;
    engine::Sprite* effect = m_ptrFireEffects[static_cast<size_t>(group)];
    if (!effect) return;
    // Cuts off the previous skill's effect, which may be half faded or enlarged; opacity and scale
    // are therefore set again below.
    effect->stopAllActions();
    effect->setSpriteFrame(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("SkillFire.png"));
    effect->setOpacity(255);
    effect->setScale(1.f);
    effect->setVisible(true);
    // The two pops take 0.2 s of the skill's time: a 1 s skill holds the effect for 0.8 s, and one
    // shorter than 0.2 s does not hold it at all.
    const float stay = std::max(0.f, skill->getDuration() - 2.f * FIRE_EFFECT_POP);
    std::vector<engine::FiniteTimeAction*> steps{engine::ScaleTo::create(FIRE_EFFECT_POP, FIRE_EFFECT_SCALE),
                                                 engine::ScaleTo::create(FIRE_EFFECT_POP, 1.f),
                                                 engine::DelayTime::create(stay)};
    // Only the last skill fades the effect out, in 0.2 s after its duration. For earlier ones it
    // stays visible until the next call restarts it.
    if (last) {
        steps.push_back(engine::FadeOut::create(FIRE_EFFECT_FADE));
        steps.push_back(engine::CallFunc::create([effect] {
            effect->setVisible(false);
            effect->setOpacity(255);
        }));
    }
    effect->runAction(engine::Sequence::create(steps));
}

void ControlButtonPanel::initGrenadeLabel() {
    const int grenades = Player::getInstance()->Grenade();
    // The badge comes first, because the label takes its position from it.
    setGrenadeLabelBackground(grenades);
    m_ptrGrenadeLabel = engine::DigitLabel::create("0", "MainMenu/HeroTab/ui_09.png", GRENADE_DIGIT_SIZE,
                                                   GRENADE_DIGIT_SIZE, '0');
    if (m_ptrGrenadeLabel) {
        m_ptrGrenadeLabel->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
        addChild(m_ptrGrenadeLabel, GRENADE_LABEL_Z);
    }
    setGrenadeLabelCharOffsetAndPosition();
    showGrenadeCount(grenades);
}

void ControlButtonPanel::setGrenadeLabelBackground(int grenades) {
    const char* frame = grenades < GRENADE_LABEL_TEN ? "levelwithin10.png" : "up_right.png";
    // The badge and the crystal icon are created on the first call; later calls only change frame,
    // position and visibility.
    if (!m_ptrGrenadeBackground) {
        m_ptrGrenadeBackground = engine::Sprite::create();
        m_ptrGrenadeBackground->setScale(GRENADE_BADGE_SCALE);
        m_ptrGrenadeBackground->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
        addChild(m_ptrGrenadeBackground, GRENADE_BADGE_Z);
    }
    m_ptrGrenadeBackground->setSpriteFrame(
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame));
    m_ptrGrenadeBackground->setPosition(getButtonPosition(m_nCount - 1) + GRENADE_BADGE_OFFSET);
    if (!m_ptrCrystalIcon) {
        m_ptrCrystalIcon = engine::Sprite::createWithSpriteFrameName("ui-_03.png");
        if (!m_ptrCrystalIcon) m_ptrCrystalIcon = engine::Sprite::create();
        m_ptrCrystalIcon->setScale(GRENADE_CRYSTAL_SCALE);
        addChild(m_ptrCrystalIcon, GRENADE_LABEL_Z);
    }
    m_ptrCrystalIcon->setPosition(m_ptrGrenadeBackground->getPosition());
    // The icon appears only at a count of 0, when the label shows a price instead of a number of
    // grenades.
    m_ptrCrystalIcon->setVisible(grenades < 1);
}

void ControlButtonPanel::setGrenadeLabelCharOffsetAndPosition() {
    if (!m_ptrGrenadeLabel || !m_ptrGrenadeBackground) return;
    // Two digits are set 3 closer together and moved 7 to the right. The count is read from the
    // player, so the stock must be updated before this is called.
    const bool ten = Player::getInstance()->Grenade() >= GRENADE_LABEL_TEN;
    m_ptrGrenadeLabel->setCharOffset(ten ? TEN_GRENADES_SPACING : 0.f);
    m_ptrGrenadeLabel->setPosition(m_ptrGrenadeBackground->getPosition() +
                                   engine::Vec2{ten ? TEN_GRENADES_SHIFT : 0.f, 0.f});
    m_ptrGrenadeLabel->setScale(GRENADE_LABEL_SCALE);
}

void ControlButtonPanel::showCrystalReduceAction(int crystals, const engine::Vec2& position) {
    engine::Node* label = BattleDashBoard::createCrystalReduceLabel(crystals);
    if (!label) return;
    // Starts 70 above the button's centre, moved right by the width of the minus sign.
    label->setPosition(position.x + BattleDashBoard::minusSignWidth(label), position.y + CRYSTAL_RISE_START);
    addChild(label, GRENADE_LABEL_Z);
    BattleDashBoard::runCrystalReduceAction(label);
}
