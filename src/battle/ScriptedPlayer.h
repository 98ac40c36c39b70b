// ScriptedPlayer: a player made of code that fights a battle through the same touches a person makes.
#pragma once

#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

#include <cstdint>

class BattleField;
class ControlButtonPanel;
class Hero;
class Monster;

// It never calls the hero or the battle directly: it looks at the screen (the battle's state)
// and puts fingers on the joystick, the shoot button, the skill and grenade buttons, the refill
// buttons and the revive offer, through the engine's touch dispatch, exactly where a person's
// fingers would land. Its skill (0 to 1) sets how often it shoots, aims, dodges and uses what
// it has, so a battle can be lost as well as won. Its random draws come from the game's random
// source, so a seed and a skill give the same battle every time.
class ScriptedPlayer : public engine::Node {
public:
    struct Options {
        // 0 does nothing at all; 1 shoots whenever it has a target, aims, keeps its distance,
        // fires every skill group when ready, throws grenades at crowds and buys refills.
        float skill = 0.8f;
        // At the revive offer: pay for the revive (the store's answer decides), or cancel.
        bool acceptRevive = false;
        // Revives paid for at most in one battle; the next offer is cancelled.
        int maxRevives = 1;
        // Refills with crystals when low (from skill 0.5 on).
        bool buyRefills = true;
        // Grenades bought with crystals once none are left.
        bool buyGrenades = false;
    };

    struct Stats {
        int framesShooting = 0;
        int stickPushes = 0;
        int skillTaps = 0;
        int grenadeTaps = 0;
        int refillTaps = 0;
        int reviveTaps = 0;
        int cancelTaps = 0;
    int tutorialTaps = 0;
    };

    // Fingers of their own, out of the way of a test's or a person's.
    static constexpr int STICK_FINGER = 101;
    static constexpr int SHOOT_FINGER = 102;
    static constexpr int TAP_FINGER = 103;
    // A decision every this many frames at skill 0, down to the fast end at skill 1.
    static constexpr int SLOW_THINK_FRAMES = 24;
    static constexpr int FAST_THINK_FRAMES = 4;
    // Frames before answering the revive offer (its pop-in is over by then), and before giving
    // up on a store that does not answer.
    static constexpr int REVIVE_THINK_FRAMES = 40;
    static constexpr int STORE_PATIENCE_FRAMES = 600;

    // The player of the running battle: joins BattleField::s_ptrBattleField unless a player is
    // already there; null without a battle. Call it once the battle scene exists.
    static ScriptedPlayer* attachToBattle(const Options& options);
    static ScriptedPlayer* create(const Options& options);
    using engine::Node::init;
    bool init(const Options& options);
    ScriptedPlayer() = default;

    void onExit() override;
    const Stats& stats() const { return m_stats; }
    const Options& options() const { return m_options; }

private:
    // One frame of the player, also while the director is paused (the revive offer pauses it).
    void tick(float dt);
    void fight(BattleField* field, Hero* hero);
    // While the tutorial's veil is up: what its prompt asks (a tap on the veil, the control in
    // the hole) or nothing; false when no veil is up and the battle goes on as usual.
    bool followTutorial(BattleField* field);
    void answerReviveOffer(BattleField* field);
    Monster* pickTarget(BattleField* field, const Hero* hero) const;
    void steer(const Hero* hero, const Monster* target);
    bool useSkills(ControlButtonPanel* panel, const Hero* hero, const Monster* target);
    bool throwGrenade(BattleField* field, ControlButtonPanel* panel, const Hero* hero);
    bool buyRefill(BattleField* field, const Hero* hero);
    bool chance(float probability) const;

    void pushStick(const engine::Vec2& direction);
    void releaseStick();
    void holdShoot(bool hold);
    // Down now, up on the next frame, at a node's centre.
    void tap(engine::Node* node);
    void tapAt(const engine::Vec2& point);
    void releaseAll();

    Options m_options;
    Stats m_stats;
    uint64_t m_nFrame = 0;
    bool m_bStickDown = false;
    engine::Vec2 m_stickCentre;
    engine::Vec2 m_stickAt;
    bool m_bShootDown = false;
    engine::Vec2 m_shootAt;
    bool m_bTapDown = false;
    engine::Vec2 m_tapAt;
    int m_nReviveFrames = 0;
    int m_nRevivesPaid = 0;
    bool m_bReviveAsked = false;
};
