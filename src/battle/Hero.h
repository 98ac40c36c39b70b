// Hero: the player's avatar: equipment, poses, running, shooting, skills, grenades and damage.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace engine {
class Armature;
class Bone;
class Sprite;
enum class MovementEventType : uint8_t;
} // namespace engine
class BattleLayer;
class Grenade;
class Monster;
class Skill;
class Weapon;

// One hero lives while the main menu or a battle needs it; the profile points at it. It is made
// for the menu (armatures 0..8, the preview poses) and handed to the battle, which adds
// armatures 9..14, the shadow, the sounds and the per-frame update, and destroys it when the
// battle scene goes.
//
// Sections of Hero.cpp: life cycle and equipment; poses and facing; running; shooting; skills
// and the power cannon; grenades; damage and status; death, victory and revive; the menu.
class Hero : public engine::Node {
public:
    // One skeletal animation per pose except the last, which keeps the previous one on screen.
    enum ArmatureState : int {
        ARMATURE_STAND = 0,
        ARMATURE_SHOOT = 1,
        ARMATURE_UI_1 = 2,
        ARMATURE_UI_2 = 3,
        ARMATURE_UI_3 = 4,
        ARMATURE_BUFF = 5,
        ARMATURE_BBQ = 6,
        ARMATURE_GUN_SKILL = 7,
        ARMATURE_CANNON = 8, // the power cannon's own armature, never a pose of the hero
        ARMATURE_RUN_SHOOT = 9,
        ARMATURE_RUN = 10,
        ARMATURE_HIT = 11,
        ARMATURE_DEATH = 12,
        ARMATURE_VICTORY = 13,
        ARMATURE_THROW_GRENADE = 14,
        ARMATURE_SHOOT_COOLDOWN = 16, // a non-hand gun cooling after a shot
    };
    // Armature states 0..14 have their own skeletal animation; 0..8 are made for the menu.
    static constexpr int ARMATURE_COUNT = 15;
    static constexpr int MENU_ARMATURE_COUNT = 9;

    // Three skill buttons of three slots each.
    static constexpr int SKILL_GROUPS = 3;
    static constexpr int SKILL_SLOTS = 3;

    // Store keys and the equipment a new profile starts with.
    static constexpr const char* EQUIP_SKILLS_KEY = "HeroEquipSkills";
    static constexpr const char* EQUIP_WEAPON_KEY = "HeroEquipWeapon";
    static constexpr const char* DEFAULT_EQUIPED_SKILL_STRING = "3,,,-,,,-,,,-";
    static constexpr char SKILL_GROUP_SEPARATOR = '-';
    static constexpr char SKILL_SLOT_SEPARATOR = ',';

    // Preloaded when a battle starts, unloaded when the hero goes.
    static const std::vector<const char*> s_strSoundFiles;

    // The battle field the hero may run on.
    static constexpr float MIN_X = 100.f;
    static constexpr float MAX_X = 1946.f;
    static constexpr float MIN_Y = 0.f;
    static constexpr float MAX_Y = 300.f;
    // Running speeds in px per second (horizontal, vertical).
    static constexpr float RUN_SPEED_X = 450.f, RUN_SPEED_Y = 260.f;
    static constexpr float RUN_SHOOT_SPEED_X = 200.f, RUN_SHOOT_SPEED_Y = 150.f;
    static constexpr float SKILL_MOVE_SPEED_X = 100.f, SKILL_MOVE_SPEED_Y = 100.f;
    static constexpr float POISON_SLOW_X = 0.5f, POISON_SLOW_Y = 0.8f;
    // A long frame must not carry the hero across the field.
    static constexpr float MAX_RUN_DT = 1.f / 15.f;
    // The armature stands this far off the hero's origin, on the side it faces.
    static constexpr float ARMATURE_FACING_X = 26.f;
    static constexpr int MENU_Z_ORDER = 300;

    // Tags the hero looks for on other nodes.
    static constexpr int SHOOT_BUTTON_TAG = 19780707;
    static constexpr int FLAME_BULLET_TAG = 1978;
    static constexpr int ATOM_PREVIEW_TAG = 2012;

    // Status timings in seconds.
    static constexpr float SKILL_IMMORTAL_SECONDS = 1.f;
    static constexpr float GRENADE_IMMORTAL_SECONDS = 2.f;
    static constexpr float REVIVE_IMMORTAL_SECONDS = 2.f;
    static constexpr float KNOCKABLE_AGAIN_SECONDS = 2.f;
    static constexpr float ICE_DRAGON_KNOCKABLE_AGAIN_SECONDS = 3.f;
    static constexpr float FREEZE_SECONDS = 2.f;

    static Hero* create();
    // The menu hero: empty skill groups, the stored equipment, the menu armatures, the values.
    bool init() override;
    // Unloads the hero's sounds; the profile stops pointing at a hero that goes.
    ~Hero() override;

    // --- life cycle and equipment ---------------------------------------------------------
    // The battle layer takes the hero: shadow, battle armatures, guns' pictures, sounds, update.
    void initInBattle();
    // Copies the hero properties' current values (jewel bonus included) into the combat values.
    void setProperty();
    void Deserialize();
    void weaponDeserialize();
    void skillDeserialize();
    void initSkillPanel();
    // Puts `skill` (null empties it) into a slot and stores the whole equipment text.
    void equipSkill(int group, int slot, Skill* skill);
    void unEquipSkill(int group, int slot) { equipSkill(group, slot, nullptr); }
    bool hasEquipedSkill(int skillType) const;
    // Stores the gun as the equipped one and makes it the hero's current gun.
    void equipWeapon(Weapon* weapon);
    // Re-dresses the menu armatures for `weapon` (a preview in the gun tab, or the equipped gun).
    void change2Weapon(Weapon* weapon);
    void initHeroArmatureInUI();
    void initHeroArmatureInBattle();

    // --- poses and facing ------------------------------------------------------------------
    void setHeroState(ArmatureState state);
    void setHeroState(int state) { setHeroState(static_cast<ArmatureState>(state)); }
    ArmatureState getHeroState() const { return m_eState; }
    // Shows and starts the current pose's armature when it is not playing yet.
    void playHeroAnimation();
    // Ends the pose of the current queued skill and moves on to the next, or back to STAND.
    void heroStateChange();
    int getDirection() const { return m_nDirection; }
    // Faces the way of `direction`'s x (positive: right); x = 0 changes nothing.
    void turnAround(const engine::Vec2& direction);
    // The joystick's facing rules, with the legs of a run-and-shoot pose.
    void setRunDirection(const engine::Vec2& direction);
    void update(float dt) override;
    // The armatures' callbacks: a finished movement, and a named key frame. Called from inside
    // the armature's step; they may change the pose (stop, replay or hide armatures).
    virtual void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                                const std::string& movementName);
    virtual void frameEvent(engine::Bone* bone, const std::string& eventName, int originFrame,
                            int currentFrame);

    // The skeletal animation of a pose, none while it has not been built (or was cleared).
    engine::Armature* getArmature(int state) const;
    // Takes a pose's animation (the rig builds them); it becomes a child of the hero. Null
    // empties the slot and takes the old armature off the hero.
    void setArmature(int state, engine::Armature* armature);
    // The armature on screen: the current pose's, or in SHOOT_COOLDOWN the shot's that stayed.
    engine::Armature* getCurrentArmature() const;

    // --- queries of the controls -----------------------------------------------------------
    bool isInShootState() const;
    bool isUsingSkill() const;
    bool canUseSkill() const;
    bool isInNoResponseState() const;
    bool isUsingMoveableSkill() const;
    // True once, when the shoot button reports a release after a hold.
    bool runAnyWayDuringShoot();
    bool isMainMenuChild() const;
    bool isBattleFieldChild() const;
    // The skill a skill pose's key frame belongs to.
    Skill* getUsingSkill(const std::string& eventName) const;
    // The skill being performed in the battle (the one whose pose is the queue's front).
    Skill* getCurrentSkill() const;

    // --- actions ---------------------------------------------------------------------------
    // Called every frame by the joystick while it is pushed; `direction` is the stick's unit
    // direction, dt the frame time.
    void Run(const engine::Vec2& direction, float dt);
    void resetShootState();
    void startWeaponCoolDown();
    void skillAttack();
    void throwGrenade();
    int getThrowGrenadeDistance() const;
    void playGrenadeExplodeAnimation(Grenade* grenade, bool battle);
    void handlePowerCannonStart();
    void handlePowerCannonEnd();

    // --- damage and status -----------------------------------------------------------------
    // A monster's hit: melee blows, bombs and lasers.
    void beAttacked(Monster* monster);
    void setHeroImmortal(float seconds);
    void bePoisoned();
    void clearPoison();
    void beFreezed();
    void unFreeze();
    void showLifeRecover(int amount);
    void heroIsDead();
    // After a paid revive: full values, STAND, a moment of immortality.
    void revive();

    // Refreshes the dashboard's life (hp) or mana bottle; nothing outside a battle.
    void refreshDashboard(bool hp);
    // Lays a buff icon on the battle scene just above the dashboard; false outside a battle.
    bool addBuffIcon(engine::Sprite* icon);

    // --- the main menu ---------------------------------------------------------------------
    void resetInMainMenu();
    void resetBuffCannonAtomInMainMenu();

    // Tests: the shared continue-shoot alternation back to its start.
    static void resetStatics();

    // --- state (others read these; the controls set m_bJoystickActive) ----------------------
    int m_nStrength = 0;
    int m_nHP = 0;
    int m_nMP = 0;
    int m_nCritical = 0;
    int m_nMaxHP = 0;
    int m_nMaxMP = 0;
    std::vector<std::vector<Skill*>> m_equipedSkills; // SKILL_GROUPS x SKILL_SLOTS, null = empty
    std::deque<ArmatureState> m_stateQueue;           // front: the queued pose being played
    int m_nUsingSkillGroup = -1;
    Weapon* m_ptrWeapon = nullptr; // the equipped gun, one of the profile's
    int m_nDirection = 1;          // 1 facing right, 0 facing left
    ArmatureState m_eState = ARMATURE_STAND;
    bool m_bCanShoot = true;
    bool m_bResponsive = true;
    bool m_bKnockable = true;
    bool m_bJoystickActive = false;
    bool m_bImmortal = false;
    bool m_bPoisoned = false;
    bool m_bAtomPreviewShown = false;
    unsigned m_nLoopSoundId = 0; // a looping skill sound to stop (the gatling's); 0 = none
    bool m_bRunShootTurnPending = false;
    bool m_bSparkDone = true;
    bool m_bFrozen = false;
    // What the power cannon was started with: the skill its "cannon_fire" frames belong to and
    // the way the hero faced.
    Skill* m_ptrPowerCannonSkill = nullptr;
    int m_nPowerCannonDirection = 1;

private:
    static constexpr int POISON_FOLLOW_TAG = 7301;
    static constexpr int POISON_CLOUD_TAG = 7302;
    static constexpr int FLASH_TAG = 7303;
    static constexpr float GRENADE_SEARCH_WIDTH = 270.f;
    static constexpr float GRENADE_SEARCH_HEIGHT = 200.f;
    static constexpr float GRENADE_MIN_DISTANCE = 110.f;

    // Shadow place by pose; the poison cloud follows it.
    void placeShadow();
    void applyBattlePoseRules();
    void faceArmature(engine::Armature* armature) const;
    void autoTurnAroundDuringSkillFire();
    void handleSkillFrameEventInBattle(Skill* skill, const std::string& eventName);
    void handleSkillFrameEventInMainMenu(Skill* skill, const std::string& eventName);
    void handleMainMenuAnimationEnd();
    void runSkillPreview();
    void attackedKnockBack(Monster* monster);
    void stopLoopSound();
    void handleBattleAnimationEnd();
    void fireGun(const std::string& eventName);
    void continueShoot();
    void followBuffCircle();

    // What the hero asks of the battle, the controls, the skill weapons and the menu.
    BattleLayer* battleLayer() const;
    void refillDashboard();
    void setPauseButtonEnabled(bool enabled);
    bool smashMonsters(bool powerCannon);
    void fireSkillWeapon(Skill* skill, const std::string& eventName);
    void finishSkillWeapon(Skill* skill);
    void kickForBBQ(Skill* skill);
    void fireAtomBombPreview(Skill* skill);
    void showSkillFireEffect(Skill* skill, bool last);
    void askShootButtonToContinue(bool& flag);
    Weapon* menuPreviewGun() const;
    Skill* menuPreviewSkill() const;
    bool isMenuSkillPreviewActive() const;
    bool isInMonsterReach(Monster* monster) const;
    Grenade* createGrenade();
    static void dismissGrenade(Grenade* grenade);
    void showOnly(engine::Armature* armature);
    std::string storedSkillText() const;

    std::array<engine::RefPtr<engine::Armature>, ARMATURE_COUNT> m_armatures;
    int m_nShownArmature = -1; // the armature last started, -1 before the first
    engine::RefPtr<engine::Sprite> m_ptrShadow;
    engine::RefPtr<engine::Sprite> m_ptrCannonShadow;
    engine::RefPtr<engine::Sprite> m_ptrPoison;
    engine::RefPtr<engine::Sprite> m_ptrIce;
    bool m_bSoundsLoaded = false;
    bool m_bPoseHeld = false; // DEATH or VICTORY played out and holds its last frame

    // The hand gun's continue-shoot key frame asks the shoot button only every other time.
    static bool s_bContinueShootAsked;
};
