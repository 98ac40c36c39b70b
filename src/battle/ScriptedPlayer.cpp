/*
 * Plays the battle with three simulated fingers, for the stick, the shoot button and short taps.
 * Each frame tick lifts the previous tap, then handles the revive offer, a finished or paused
 * battle and the tutorial, in that order; what remains goes to fight, which runs only every few
 * frames. Each finger has a down flag and a stored point, so an accepted touch is later lifted
 * where it was last put, also when the node leaves the scene. With a single tap finger, a decision
 * presses at most one button besides shooting.
 */
#include "battle/ScriptedPlayer.h"

#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/Monster.h"
#include "battle/ReviveLayer.h"
#include "battle/SneakyJoystick.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "core/Player.h"
#include "core/Util.h"
#include "menu/Tutorial.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* TICK_KEY = "scripted_player";
// The child name under which attachToBattle finds a player that has already joined.
constexpr const char* PLAYER_NAME = "ScriptedPlayer";
// How far it sees, and the distances it fights at.
constexpr float SIGHT = 900.f;
// Height difference the player accepts without moving up or down; it still shoots within three
// times this, 72.
constexpr float LINE_TOLERANCE = 24.f;
constexpr float KEEP_DISTANCE = 150.f;
constexpr float SKILL_REACH = 450.f;
constexpr float GRENADE_REACH = 260.f;
// Life and mana limits are fractions of the maximum: 30 of 100 life is low, 40 is not.
constexpr float LOW_LIFE = 0.35f;
constexpr float LOW_MANA = 0.15f;
// Share of the joystick's radius, below 1 so that the finger stays inside the circle.
constexpr float STICK_PUSH = 0.9f;
// Frames between two answers to the tutorial.
constexpr uint64_t TUTORIAL_THINK_FRAMES = 20;
// From these skills on it keeps its distance, throws grenades and buys refills.
constexpr float DODGING_SKILL = 0.6f;
constexpr float GRENADE_SKILL = 0.3f;
constexpr float REFILL_SKILL = 0.5f;

// Touches are dispatched in world coordinates, so the middle of the node's own box is converted
// before it is used.
engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2{size.width / 2.f, size.height / 2.f});
}

// The monster list can still hold monsters that are dying or dead; they are neither targets nor
// part of a crowd.
bool alive(const Monster* monster) {
    const int state = monster->getState();
    return state != Monster::STATE_DYING && state != Monster::STATE_DEAD;
}

} // namespace

ScriptedPlayer* ScriptedPlayer::attachToBattle(const Options& options) {
    BattleField* field = BattleField::s_ptrBattleField;
    if (!field) return nullptr;
    // A second call returns the player already there with its first options; the new ones are
    // ignored.
    if (auto* existing = dynamic_cast<ScriptedPlayer*>(field->getChildByName(PLAYER_NAME))) return existing;
    ScriptedPlayer* player = create(options);
    if (player) field->addChild(player, 0, PLAYER_NAME);
    return player;
}

ScriptedPlayer* ScriptedPlayer::create(const Options& options) {
    return engine::createAutoreleased<ScriptedPlayer>(options);
}

bool ScriptedPlayer::init(const Options& options) {
    if (!Node::init()) return false;
    m_options = options;
    // NaN would pass through clamp unchanged, so it becomes 0 first, which means a player that
    // does nothing. A skill of 1.7 becomes 1.
    m_options.skill = std::clamp(std::isnan(options.skill) ? 0.f : options.skill, 0.f, 1.f);
    // An ordinary update would stop with the director, and the revive offer pauses it: the player
    // could then never answer.
    schedulePauseTimeUpdate([this](float dt) { tick(dt); }, TICK_KEY);
    return true;
}

void ScriptedPlayer::onExit() {
    // Fingers left on the glass would stay held in the dispatcher after the battle.
    releaseAll();
    Node::onExit();
}

bool ScriptedPlayer::chance(float probability) const {
    if (probability <= 0.f) return false;
    if (probability >= 1.f) return true;
    // A probability of 0.25 passes for draws 0 to 249. The ends, 0 and 1, are settled above
    // without using up a random number.
    return Util::random(0, 999) < static_cast<int>(probability * 1000.f);
}

void ScriptedPlayer::tick(float) {
    ++m_nFrame;
    auto& events = engine::EventDispatcher::getInstance();
    // Comes before every early return, so a tap is lifted even when the battle has just ended or a
    // dialog has opened.
    if (m_bTapDown) {
        events.dispatchTouchUp(TAP_FINGER, m_tapAt);
        m_bTapDown = false;
    }
    BattleField* field = BattleField::s_ptrBattleField;
    // A player whose parent is not the current battle must not act on that other battle.
    if (!field || field != getParent() || !field->m_bBattleStarted) return;

    ReviveLayer* offer = field->m_ptrReviveLayer;
    // Tested before the pause check below, because the offer itself pauses the director and would
    // otherwise go unanswered.
    if (offer && offer->isVisible() && offer->getParent()) {
        releaseStick();
        holdShoot(false);
        answerReviveOffer(field);
        return;
    }
    // The next offer starts with a fresh wait. m_nRevivesPaid is kept, since maxRevives counts
    // over the whole battle.
    m_nReviveFrames = 0;
    m_bReviveAsked = false;

    Hero* hero = Player::getInstance()->m_ptrHero;
    const bool over = !hero || hero->m_nHP <= 0 || BattleField::s_bBattleWin ||
                      (field->m_ptrBattleComplete && field->m_ptrBattleComplete->isVisible());
    // Behind the pause dialog nothing moves; after the battle there is nothing to do.
    if (over || engine::Director::getInstance().isPaused() || m_options.skill <= 0.f) {
        releaseStick();
        holdShoot(false);
        return;
    }
    if (followTutorial(field)) return;
    if (m_bShootDown) ++m_stats.framesShooting;
    // Skill 0.5 gives 24 - 20 * 0.5 = 14 frames between decisions, and skill 1 gives 4.
    const int think = static_cast<int>(
        std::lround(SLOW_THINK_FRAMES - (SLOW_THINK_FRAMES - FAST_THINK_FRAMES) * m_options.skill));
    if (m_nFrame % static_cast<uint64_t>(std::max(1, think)) == 0) fight(field, hero);
}

void ScriptedPlayer::answerReviveOffer(BattleField* field) {
    ++m_nReviveFrames;
    ReviveLayer* offer = field->m_ptrReviveLayer;
    if (m_nReviveFrames < REVIVE_THINK_FRAMES || m_bTapDown) return;
    // Once the revive is asked for, the cancel button is left alone until frame 40 + 600 = 640 of
    // the offer.
    if (m_bReviveAsked) {
        // Paid: the store's answer closes the offer. One that never comes leaves the cancel
        // button as the way out.
        if (m_nReviveFrames < REVIVE_THINK_FRAMES + STORE_PATIENCE_FRAMES) return;
    } else if (m_options.acceptRevive && m_nRevivesPaid < m_options.maxRevives) {
        // A button that takes no touch yet is tried again on the next frame, without using up one
        // of the paid revives.
        if (offer->m_ptrReviveButton && offer->m_ptrReviveButton->isTouchEnabled()) {
            tap(offer->m_ptrReviveButton);
            m_bReviveAsked = true;
            // Counted at the tap, whatever the store answers.
            ++m_nRevivesPaid;
            ++m_stats.reviveTaps;
        }
        return;
    }
    if (offer->m_ptrCancelButton) {
        tap(offer->m_ptrCancelButton);
        ++m_stats.cancelTaps;
    }
}

// Returns the living monster with the lowest score, or null when none scores below 900. Height
// counts double: a monster 300 away on the hero's line (300) beats one 100 away but 120 higher
// (340). On a tie the earlier one in the list stays.
Monster* ScriptedPlayer::pickTarget(BattleField* field, const Hero* hero) const {
    if (!field->m_ptrBattleLayer) return nullptr;
    Monster* best = nullptr;
    float bestScore = SIGHT;
    for (Monster* monster : field->m_ptrBattleLayer->getMonsters()) {
        if (!monster || !alive(monster)) continue;
        const float dx = std::fabs(monster->getPositionX() - hero->getPositionX());
        const float dy = std::fabs(monster->getPositionY() - hero->getPositionY());
        // Monsters on the hero's line come first: they are the ones his shots can reach.
        const float score = dx + 2.f * dy;
        if (score < bestScore) {
            bestScore = score;
            best = monster;
        }
    }
    return best;
}

void ScriptedPlayer::fight(BattleField* field, Hero* hero) {
    Monster* target = pickTarget(field, hero);
    ControlButtonPanel* panel = field->m_ptrControlPanel;
    // A refill goes before fighting. When one is tapped, the stick and the shoot button stay as
    // the last decision left them.
    if (!m_bTapDown && buyRefill(field, hero)) return;
    if (!target) {
        releaseStick();
        holdShoot(false);
        return;
    }
    steer(hero, target);
    const float dx = target->getPositionX() - hero->getPositionX();
    const float dy = target->getPositionY() - hero->getPositionY();
    // Direction 1 faces right. A target at exactly the hero's x counts as being on the right.
    const bool inFront = (dx >= 0.f) == (hero->getDirection() == 1);
    // Drawn anew at each decision, so at skill 0.8 the button is let go in about one of five
    // decisions even with a good target.
    holdShoot(inFront && std::fabs(dy) < 3.f * LINE_TOLERANCE && chance(m_options.skill));
    if (!panel || m_bTapDown) return;
    // Grenades are tried before skills because both need the tap finger and only one can have it.
    if (throwGrenade(field, panel, hero)) return;
    if (inFront && std::fabs(dx) < SKILL_REACH) useSkills(panel, hero, target);
}

void ScriptedPlayer::steer(const Hero* hero, const Monster* target) {
    const float dx = target->getPositionX() - hero->getPositionX();
    const float dy = target->getPositionY() - hero->getPositionY();
    const float toward = dx >= 0.f ? 1.f : -1.f;
    const bool inFront = (dx >= 0.f) == (hero->getDirection() == 1);
    if (!inFront) {
        // Straight sideways: the hero turns on the spot.
        if (chance(m_options.skill)) pushStick(engine::Vec2{toward, 0.f});
        return;
    }
    // Only skilled players back off. The push leads away from the target and slightly off its
    // line: for a target to the right and above it is (-1, -0.3).
    const bool tooClose = std::fabs(dx) < KEEP_DISTANCE && m_options.skill >= DODGING_SKILL;
    if (tooClose) {
        pushStick(engine::Vec2{-toward, dy >= 0.f ? -0.3f : 0.3f});
        return;
    }
    if (std::fabs(dy) > LINE_TOLERANCE && chance(m_options.skill)) {
        // Nearly straight up or down, with a slight lean towards the target so that the hero keeps
        // facing it.
        pushStick(engine::Vec2{0.15f * toward, dy > 0.f ? 1.f : -1.f});
        return;
    }
    releaseStick();
}

// Taps the first ready button, in panel order, that passes its own draw. A failed draw moves on to
// the next button, so lower skill also mixes up which skill is used.
bool ScriptedPlayer::useSkills(ControlButtonPanel* panel, const Hero*, const Monster*) {
    for (int i = 0; i < panel->getButtonCount(); ++i) {
        TouchableSprite* button = panel->getSkillButton(i);
        if (!button || panel->isGrenadeButton(i)) continue;
        if (!panel->isButtonUsable(i) || panel->isButtonCooling(i) || !button->m_bTouchEnabled) continue;
        if (!chance(m_options.skill)) continue;
        tap(button);
        ++m_stats.skillTaps;
        return true;
    }
    return false;
}

bool ScriptedPlayer::throwGrenade(BattleField* field, ControlButtonPanel* panel, const Hero* hero) {
    if (m_options.skill < GRENADE_SKILL || !field->m_ptrBattleLayer) return false;
    // The panel's last button is taken as the grenade.
    const int button = panel->getButtonCount() - 1;
    TouchableSprite* grenade = panel->getSkillButton(button);
    if (!grenade || !panel->isButtonUsable(button) || panel->isButtonCooling(button)) return false;
    // With no grenades left, a tap makes sense only when buying them is allowed.
    if (Player::getInstance()->Grenade() <= 0 && !m_options.buyGrenades) return false;
    const bool right = hero->getDirection() == 1;
    int crowd = 0;
    for (const Monster* monster : field->m_ptrBattleLayer->getMonsters()) {
        if (!monster || !alive(monster)) continue;
        const float dx = monster->getPositionX() - hero->getPositionX();
        // Counts monsters on the side the hero faces, less than 260 ahead and less than 100 above
        // or below. A boss counts as two, so it is worth a grenade alone, while a single ordinary
        // monster is not.
        if ((dx >= 0.f) == right && std::fabs(dx) < GRENADE_REACH &&
            std::fabs(monster->getPositionY() - hero->getPositionY()) < 100.f)
            crowd += monster->isBoss() ? 2 : 1;
    }
    if (crowd < 2 || !chance(m_options.skill)) return false;
    tap(grenade);
    ++m_stats.grenadeTaps;
    return true;
}

bool ScriptedPlayer::buyRefill(BattleField* field, const Hero* hero) {
    BattleDashBoard* board = field->m_ptrDashBoard;
    if (!board || !m_options.buyRefills || m_options.skill < REFILL_SKILL) return false;
    // Without enough crystals for the refill the tap is not made, and the decision goes on to
    // fighting.
    if (Player::getInstance()->Crystal() < board->getHPMPCrystalCost()) return false;
    auto offered = [](engine::Button* button, bool recoverable) {
        return button && recoverable && button->isEnabled() && button->isTouchEnabled();
    };
    // A maximum of 0 reads as full, which avoids dividing by zero and asks for no refill.
    const float life =
        hero->m_nMaxHP > 0 ? static_cast<float>(hero->m_nHP) / static_cast<float>(hero->m_nMaxHP) : 1.f;
    const float mana =
        hero->m_nMaxMP > 0 ? static_cast<float>(hero->m_nMP) / static_cast<float>(hero->m_nMaxMP) : 1.f;
    // Life goes first, but if its button cannot be used now, low mana still gets its turn.
    if (life < LOW_LIFE && offered(board->m_ptrHPButton, board->m_bHPRecoverable)) {
        tap(board->m_ptrHPButton);
    } else if (mana < LOW_MANA && offered(board->m_ptrMPButton, board->m_bMPRecoverable)) {
        tap(board->m_ptrMPButton);
    } else {
        return false;
    }
    ++m_stats.refillTaps;
    return true;
}

// --- fingers ------------------------------------------------------------------------------------

void ScriptedPlayer::pushStick(const engine::Vec2& direction) {
    BattleField* field = BattleField::s_ptrBattleField;
    SneakyJoystick* stick = field && field->m_ptrJoystick ? field->m_ptrJoystick->getJoystick() : nullptr;
    if (!stick) return;
    // Only the direction matters, not its length: it is scaled to the finger's reach below. A zero
    // vector has no direction and means letting go.
    const float length = std::hypot(direction.x, direction.y);
    if (length <= 0.f) {
        releaseStick();
        return;
    }
    auto& events = engine::EventDispatcher::getInstance();
    if (!m_bStickDown) {
        // Right on the stick's centre, which is strictly inside its circle.
        m_stickCentre = stick->convertToWorldSpace(engine::Vec2{});
        // If the touch is refused, no finger is held and the next push tries again.
        m_bStickDown = events.dispatchTouchDown(STICK_FINGER, m_stickCentre);
        if (!m_bStickDown) return;
        m_stickAt = m_stickCentre;
    }
    const float reach = stick->getJoystickRadius() * STICK_PUSH;
    // With a radius of 100 the finger rests 90 from the centre. Later pushes move the same finger
    // without lifting it.
    m_stickAt = m_stickCentre + engine::Vec2{direction.x / length * reach, direction.y / length * reach};
    events.dispatchTouchMove(STICK_FINGER, m_stickAt);
    ++m_stats.stickPushes;
}

void ScriptedPlayer::releaseStick() {
    // Callers may release at any time; without a held finger nothing is dispatched.
    if (!m_bStickDown) return;
    engine::EventDispatcher::getInstance().dispatchTouchUp(STICK_FINGER, m_stickAt);
    m_bStickDown = false;
}

void ScriptedPlayer::holdShoot(bool hold) {
    auto& events = engine::EventDispatcher::getInstance();
    // No change means no event, so firing over several decisions is one long press, not a row of
    // taps.
    if (hold == m_bShootDown) return;
    if (!hold) {
        events.dispatchTouchUp(SHOOT_FINGER, m_shootAt);
        m_bShootDown = false;
        return;
    }
    BattleField* field = BattleField::s_ptrBattleField;
    TouchableSprite* shoot =
        field && field->m_ptrControlPanel ? field->m_ptrControlPanel->getShootButton() : nullptr;
    if (!shoot) return;
    m_shootAt = worldCentre(shoot);
    // Stays false when the touch is refused, so no lift is sent for it later and the next call
    // presses again.
    m_bShootDown = events.dispatchTouchDown(SHOOT_FINGER, m_shootAt);
}

void ScriptedPlayer::tap(engine::Node* node) {
    if (node) tapAt(worldCentre(node));
}

void ScriptedPlayer::tapAt(const engine::Vec2& point) {
    // A second touch down with the same finger before its lift would overwrite the point where the
    // first must be lifted.
    if (m_bTapDown) return;
    m_tapAt = point;
    m_bTapDown = engine::EventDispatcher::getInstance().dispatchTouchDown(TAP_FINGER, m_tapAt);
}

// True means the tutorial has this frame and fight must not run, even when no finger moves.
bool ScriptedPlayer::followTutorial(BattleField* field) {
    auto* overlay = dynamic_cast<Tutorial*>(field->getChildByTag(BattleField::TUTORIAL_TAG));
    if (!overlay) return false;
    const Tutorial::Prompt prompt = overlay->getPrompt();
    if (!prompt.veil) return false;
    // A person reads the girl first: a moment before each answer.
    if (m_nFrame % TUTORIAL_THINK_FRAMES != 0) return true;
    if (prompt.veilTapMovesOn) {
        releaseStick();
        holdShoot(false);
        tapAt(prompt.veilPoint);
        ++m_stats.tutorialTaps;
        return true;
    }
    // No tap asked for and no hole to reach through: lift everything and wait for the next prompt.
    if (prompt.hole.size.width <= 0.f) {
        releaseAll();
        return true;
    }
    SneakyJoystick* stick = field->m_ptrJoystick ? field->m_ptrJoystick->getJoystick() : nullptr;
    TouchableSprite* shoot = field->m_ptrControlPanel ? field->m_ptrControlPanel->getShootButton() : nullptr;
    // The hole shows which control is meant: the stick is pushed to the right, the shoot button is
    // held, and anything else gets a tap in the hole's middle.
    if (stick && prompt.hole.containsPoint(stick->convertToWorldSpace(engine::Vec2{}))) {
        pushStick({1.f, 0.f});
    } else if (shoot && prompt.hole.containsPoint(worldCentre(shoot))) {
        holdShoot(true);
    } else {
        releaseStick();
        holdShoot(false);
        tapAt({prompt.hole.getMidX(), prompt.hole.getMidY()});
        ++m_stats.tutorialTaps;
    }
    return true;
}

void ScriptedPlayer::releaseAll() {
    auto& events = engine::EventDispatcher::getInstance();
    releaseStick();
    holdShoot(false);
    // The tap is lifted here because no further tick may come to do it once the node has left the
    // scene.
    if (m_bTapDown) events.dispatchTouchUp(TAP_FINGER, m_tapAt);
    m_bTapDown = false;
}
