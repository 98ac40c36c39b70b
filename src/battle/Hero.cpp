// The hero's sections, in order: life cycle and equipment; poses and facing; the controls' queries;
// running; shooting; skills and the power cannon; the end of a pose; grenades; damage and status;
// death, victory and revive; the main menu; what the hero asks of the battle and the menu.
#include "battle/Hero.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Grenade.h"
#include "battle/HeroArmatureUtil.h"
#include "battle/Monster.h"
#include "battle/SkillWeapon.h"
#include "battle/TouchableSprite.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/BuffSkill.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/animation/Animate.h"
#include "engine/animation/Animation.h"
#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <cmath>

// ============================================================================================
// Life cycle and equipment
// ============================================================================================

const std::vector<const char*> Hero::s_strSoundFiles = {
    "Audio/hero/black_hole.ogg",     "Audio/hero/buff.ogg",
    "Audio/hero/flame.ogg",          "Audio/hero/gatling.ogg",
    "Audio/hero/handgun.ogg",        "Audio/hero/lasercanon.ogg",
    "Audio/hero/lasergun.ogg",       "Audio/hero/recover.ogg",
    "Audio/hero/rocket_explode.ogg", "Audio/hero/rocket_fire.ogg",
    "Audio/hero/shotgun.ogg",        "Audio/hero/skill_gun.ogg",
    "Audio/hero/skill_fire.ogg",     "Audio/hero/not_enough_mana.ogg",
};

// Shared by all heroes rather than held per hero, so the flag outlives the hero whose keyframe set
// it. resetStatics is registered under "Hero" to bring it back to false.
bool Hero::s_bContinueShootAsked = false;
static const GameStatics::Registration s_statics("Hero", &Hero::resetStatics);

void Hero::resetStatics() {
    s_bContinueShootAsked = false;
}

Hero* Hero::create() {
    return engine::createAutoreleased<Hero>();
}

// The order matters. skillDeserialize writes into the skill table by index, so initSkillPanel must
// size it first, and the menu poses show the picture of m_ptrWeapon, which Deserialize chooses.
bool Hero::init() {
    if (!Node::init()) return false;
    initSkillPanel();
    Deserialize();
    initHeroArmatureInUI();
    setProperty();
    return true;
}

// The two global pointers are cleared only when they still name this hero. If a newer hero has
// already taken them over, the death of the old one must not wipe the newer registration.
Hero::~Hero() {
    if (m_bSoundsLoaded) Util::unLoadSound(s_strSoundFiles);
    if (m_nLoopSoundId) engine::Audio::getInstance().stopEffect(m_nLoopSoundId);
    if (HeroArmatureUtil::s_ptrHero == this) HeroArmatureUtil::s_ptrHero = nullptr;
    Player* player = Player::getInstance();
    if (player->m_ptrHero == this) player->m_ptrHero = nullptr;
}

// Fills HP and MP to their maximum as well as reading the limits, so calling it in the middle of a
// fight is a full heal. initInBattle and revive rely on that.
void Hero::setProperty() {
    Player* player = Player::getInstance();
    m_nHP = m_nMaxHP = player->m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nMP = m_nMaxMP = player->m_mp.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nStrength = player->m_strength.getValueByLv(HeroProperty::CURRENT_LEVEL);
    m_nCritical = player->m_critical.getValueByLv(HeroProperty::CURRENT_LEVEL);
}

void Hero::initSkillPanel() {
    m_equipedSkills.assign(SKILL_GROUPS, std::vector<Skill*>(SKILL_SLOTS, nullptr));
}

void Hero::Deserialize() {
    weaponDeserialize();
    skillDeserialize();
}

namespace {

// A whole decimal number in [low, high], nothing else (no sign, no blanks).
bool parseNumberIn(const std::string& text, int low, int high, int& out) {
    // Four digits at most keeps the running value at 9999 or less, so the multiplication below
    // cannot overflow an int whatever the store holds. Leading zeros pass: "007" reads as 7.
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // On failure out is left untouched, so a caller's preset value such as -1 survives a rejected
    // text.
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// The stored equipment text as groups of slot types (-1 for an empty slot). False when the
// text is not something the game writes: more than three groups or slots, or a slot that is
// not a skill a button can carry.
bool parseSkillText(const std::string& text, std::vector<std::vector<int>>& groups) {
    std::vector<std::string> groupTexts;
    Util::SeperateString(text, Hero::SKILL_GROUP_SEPARATOR, groupTexts);
    if (groupTexts.size() > static_cast<size_t>(Hero::SKILL_GROUPS)) return false;
    // Sized to the full table whatever the text holds, so groups or slots missing from a short
    // text stay -1 and the caller can index any group and slot.
    groups.assign(Hero::SKILL_GROUPS, std::vector<int>(Hero::SKILL_SLOTS, -1));
    for (size_t g = 0; g < groupTexts.size(); ++g) {
        std::vector<std::string> slots;
        Util::SeperateString(groupTexts[g], Hero::SKILL_SLOT_SEPARATOR, slots);
        if (slots.size() > static_cast<size_t>(Hero::SKILL_SLOTS)) return false;
        for (size_t s = 0; s < slots.size(); ++s) {
            if (slots[s].empty()) continue;
            if (!parseNumberIn(slots[s], Skill::Strength_Buff, Skill::Power_Cannon, groups[g][s]))
                return false;
        }
    }
    return true;
}

} // namespace

// Gives equipSkill a text it can edit. It falls back to the default in the same two cases as
// skillDeserialize, empty or unreadable, so an edit starts from the equipment that was loaded and
// not from the rejected text.
std::string Hero::storedSkillText() const {
    std::string text = engine::KeyValueStore::getInstance().getStringForKey(EQUIP_SKILLS_KEY, "");
    if (text.empty()) return DEFAULT_EQUIPED_SKILL_STRING;
    std::vector<std::vector<int>> groups;
    if (!parseSkillText(text, groups)) return DEFAULT_EQUIPED_SKILL_STRING;
    return text;
}

void Hero::skillDeserialize() {
    const std::string stored = engine::KeyValueStore::getInstance().getStringForKey(EQUIP_SKILLS_KEY, "");
    std::vector<std::vector<int>> groups;
    if (stored.empty() || !parseSkillText(stored, groups)) {
        // Kept in the store: the next change of the equipment writes over it.
        if (!stored.empty())
            engine::logWarning(std::string("Hero: stored ") + EQUIP_SKILLS_KEY + " \"" + stored +
                               "\" is not an equipment the game writes; using the default skills");
        // A failed parse may have filled some slots already. This second parse assigns the whole
        // table anew, so nothing of the rejected text is mixed into the defaults.
        parseSkillText(DEFAULT_EQUIPED_SKILL_STRING, groups);
    }
    const std::vector<Skill*>& skills = Player::getInstance()->m_vSkills;
    for (int g = 0; g < SKILL_GROUPS; ++g)
        for (int s = 0; s < SKILL_SLOTS; ++s) {
            const int type = groups[g][s];
            // The stored number is both the skill's type and its index in m_vSkills. A type past
            // the end of that list gives an empty slot instead of a read outside it.
            m_equipedSkills[g][s] =
                type >= 0 && type < static_cast<int>(skills.size()) ? skills[type] : nullptr;
        }
}

// Changes one slot in the stored text and in the live table. The other groups are copied as text,
// so they pass through unchanged. A null skill empties the slot. The same skill in two slots is
// not refused here; hasEquipedSkill is the query for that.
void Hero::equipSkill(int group, int slot, Skill* skill) {
    if (group < 0 || group >= SKILL_GROUPS || slot < 0 || slot >= SKILL_SLOTS) return;
    if (m_equipedSkills.size() != static_cast<size_t>(SKILL_GROUPS)) initSkillPanel();

    std::vector<std::string> groupTexts;
    Util::SeperateString(storedSkillText(), SKILL_GROUP_SEPARATOR, groupTexts);
    // The split may give fewer pieces than there are groups or slots. Padding with empty texts
    // makes the indexing by group and slot valid.
    groupTexts.resize(SKILL_GROUPS);
    std::vector<std::string> slots;
    Util::SeperateString(groupTexts[group], SKILL_SLOT_SEPARATOR, slots);
    slots.resize(SKILL_SLOTS);
    slots[slot] = skill ? std::to_string(static_cast<int>(skill->getSkillType())) : "";

    std::string text;
    for (int g = 0; g < SKILL_GROUPS; ++g) {
        if (g == group) {
            for (const std::string& s : slots)
                text += s + SKILL_SLOT_SEPARATOR;
        } else {
            text += groupTexts[g];
        }
        text += SKILL_GROUP_SEPARATOR;
    }
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(EQUIP_SKILLS_KEY, text);
    store.flush();
    m_equipedSkills[group][slot] = skill;
}

bool Hero::hasEquipedSkill(int skillType) const {
    for (const auto& group : m_equipedSkills)
        for (const Skill* skill : group)
            if (skill && skill->getSkillType() == skillType) return true;
    return false;
}

// The first gun is set before the store is read, so each early return leaves a usable choice.
// m_ptrWeapon is null only when the profile has no guns, which is why the rest of the class tests
// it.
void Hero::weaponDeserialize() {
    const std::vector<Weapon*>& guns = Player::getInstance()->m_vWeapons;
    m_ptrWeapon = guns.empty() ? nullptr : guns.front();
    const std::string stored = engine::KeyValueStore::getInstance().getStringForKey(EQUIP_WEAPON_KEY, "");
    if (stored.empty()) return;

    const size_t comma = stored.find(',');
    int type = -1, index = -1;
    const bool sound =
        comma != std::string::npos &&
        parseNumberIn(stored.substr(0, comma), Weapon::Hand_Gun, Weapon::Rocket_Launcher, type) &&
        parseNumberIn(stored.substr(comma + 1), 1, Weapon::GUNS_PER_KIND, index);
    // Guns lie in the list kind after kind, and the stored index counts from 1. Type 1 with index
    // 1 therefore gives GUNS_PER_KIND, the place right after the guns of type 0. An unreadable
    // text is given the size of the list, which the next test rejects.
    const size_t position =
        sound ? static_cast<size_t>(type * Weapon::GUNS_PER_KIND + index - 1) : guns.size();
    if (position >= guns.size()) {
        // Kept in the store until the player equips a gun.
        engine::logWarning(std::string("Hero: stored ") + EQUIP_WEAPON_KEY + " \"" + stored +
                           "\" names no gun; using the first gun");
        return;
    }
    m_ptrWeapon = guns[position];
}

// Writes "type,index", the form weaponDeserialize reads back, and flushes at once. The picture on
// the hero does not change here; change2Weapon does that and in turn leaves m_ptrWeapon and the
// store alone, so showing a gun does not equip it.
void Hero::equipWeapon(Weapon* weapon) {
    if (!weapon) return;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(EQUIP_WEAPON_KEY, std::to_string(static_cast<int>(weapon->getWeaponType())) + "," +
                                                std::to_string(weapon->getIndex()));
    store.flush();
    m_ptrWeapon = weapon;
}

void Hero::change2Weapon(Weapon* weapon) {
    if (!weapon) return;
    HeroArmatureUtil::s_ptrHero = this;
    HeroArmatureUtil::setArmatureAccordingToWeaponType(weapon);
    if (auto* gun = dynamic_cast<WeaponInterface*>(weapon)) gun->changeWeaponBoneInUI(this);
}

void Hero::initHeroArmatureInUI() {
    HeroArmatureUtil::init(this);
    // Two thirds of the normal speed makes the shoot pose last one and a half times as long in the
    // menu. initInBattle sets the scale again for the fight.
    if (engine::Armature* shoot = getArmature(ARMATURE_SHOOT)) shoot->setSpeedScale(2.f / 3.f);
    // Every gun hangs its picture on the menu poses, then the equipped one shows its own.
    for (Weapon* weapon : Player::getInstance()->m_vWeapons)
        if (auto* gun = dynamic_cast<WeaponInterface*>(weapon)) gun->setWeaponArmatureInUI(this, false);
    if (auto* gun = dynamic_cast<WeaponInterface*>(m_ptrWeapon)) gun->changeWeaponBoneInUI(this);
}

void Hero::initHeroArmatureInBattle() {
    HeroArmatureUtil::s_ptrHero = this;
    HeroArmatureUtil::init2();
}

// Makes the menu's hero ready for a fight and can run again for the next one: the old shadow is
// replaced, the sounds are loaded once, and flags left from an earlier battle are overwritten.
void Hero::initInBattle() {
    setVisible(true);
    if (m_ptrShadow) m_ptrShadow->removeFromParent();
    m_ptrShadow = engine::Sprite::createWithSpriteFrameName("shadow.png");
    if (m_ptrShadow) {
        m_ptrShadow->setAnchorPoint({0.5f, 0.545f});
        m_ptrShadow->setPosition(0.f, 0.f);
        m_ptrShadow->setScale(1.3f);
        addChild(m_ptrShadow.get(), -1);
    }
    initHeroArmatureInBattle();
    // Each gun first hangs its picture on the battle poses, then the equipped one shows its own.
    // The reverse order would let a later gun's setup follow the equipped gun's change.
    for (Weapon* weapon : Player::getInstance()->m_vWeapons)
        if (auto* gun = dynamic_cast<WeaponInterface*>(weapon)) gun->setWeaponArmatureInBattle(this, false);
    if (auto* gun = dynamic_cast<WeaponInterface*>(m_ptrWeapon)) gun->changeWeaponBoneInBattle(this);
    if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;

    // A skill left in the queue would be performed and paid for by the first pose that starts on
    // the field, because applyBattlePoseRules acts on whatever is at the front.
    m_stateQueue.clear();
    m_nUsingSkillGroup = -1;
    m_bCanShoot = m_bResponsive = m_bKnockable = true;
    m_bImmortal = m_bFrozen = m_bJoystickActive = false;
    m_bPoseHeld = false;

    const bool shotGun = m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Shot_Gun;
    if (engine::Armature* runShoot = getArmature(ARMATURE_RUN_SHOOT))
        runShoot->setSpeedScale(shotGun ? 0.727f : 0.909f);
    if (engine::Armature* shoot = getArmature(ARMATURE_SHOOT)) shoot->setSpeedScale(shotGun ? 0.8f : 1.f);
    setProperty();
    if (!m_bSoundsLoaded) {
        Util::loadSound(s_strSoundFiles);
        m_bSoundsLoaded = true;
    }
    // The menu's pose ends here. STAND starts at the first frame on the field, where the
    // battle's rules (facing, shadow) apply to it: the layer takes the hero before it joins
    // the battle scene.
    if (engine::Armature* current = getCurrentArmature()) current->stop();
    m_eState = ARMATURE_STAND;
    scheduleUpdate();
}

// ============================================================================================
// Poses and facing
// ============================================================================================

engine::Armature* Hero::getArmature(int state) const {
    if (state < 0 || state >= ARMATURE_COUNT) return nullptr;
    return m_armatures[static_cast<size_t>(state)].get();
}

// Swaps the pose kept for a state. The same armature again changes nothing, so it is not taken off
// the hero and cleaned up by mistake. A null armature empties the slot, and if that pose was the
// one shown, the record is dropped so the cooldown does not look for it.
void Hero::setArmature(int state, engine::Armature* armature) {
    if (state < 0 || state >= ARMATURE_COUNT) return;
    auto& slot = m_armatures[static_cast<size_t>(state)];
    if (slot == armature) return;
    if (slot) slot->removeFromParentAndCleanup(true);
    slot.reset(armature);
    if (armature && armature->getParent() != this) addChild(armature);
    if (!armature && m_nShownArmature == state) m_nShownArmature = -1;
}

// The cooldown has no picture of its own: it holds the last frame of whichever pose fired, SHOOT
// or RUN_SHOOT. The result can be null for a state whose armature was not set.
engine::Armature* Hero::getCurrentArmature() const {
    if (m_eState == ARMATURE_SHOOT_COOLDOWN)
        return getArmature(m_nShownArmature >= 0 ? m_nShownArmature : ARMATURE_SHOOT);
    return getArmature(m_eState);
}

// The way from one state to another while the hero lives. DEATH and VICTORY are final here; revive
// and initInBattle assign m_eState themselves to get out. The call starts the new pose at once,
// unless the hero is frozen or that armature is already playing.
void Hero::setHeroState(ArmatureState state) {
    if (m_eState == ARMATURE_DEATH || m_eState == ARMATURE_VICTORY) return;
    if (state == ARMATURE_DEATH || state == ARMATURE_VICTORY) stopLoopSound();
    if (state != m_eState && isBattleFieldChild())
        BATTLE_LOG("hero_state", {{"from", static_cast<int>(m_eState)}, {"to", static_cast<int>(state)}});
    m_eState = state;
    if (isBattleFieldChild()) {
        // Skills that strike in front of the hero turn him toward an enemy before the pose starts.
        // The power cannon and the atom bomb play the BUFF pose, so for that state the skill
        // itself must be asked; an ordinary buff leaves the facing alone.
        const bool aimedSkill =
            state == ARMATURE_BBQ || state == ARMATURE_GUN_SKILL || state == ARMATURE_THROW_GRENADE;
        bool aimedCast = false;
        if (state == ARMATURE_BUFF) {
            const Skill* skill = getCurrentSkill();
            aimedCast = skill && (skill->getSkillType() == Skill::Power_Cannon ||
                                  skill->getSkillType() == Skill::Atom_Bomb);
        }
        if (aimedSkill || aimedCast) autoTurnAroundDuringSkillFire();
    }
    playHeroAnimation();
}

void Hero::showOnly(engine::Armature* shown) {
    for (int i = 0; i < ARMATURE_COUNT; ++i) {
        engine::Armature* armature = getArmature(i);
        // The cannon is skipped because it runs beside the hero's own poses, and may hang on his
        // parent, while he has already gone on to another state.
        if (!armature || armature == shown || i == ARMATURE_CANNON) continue;
        armature->stop();
        armature->setVisible(false);
    }
    shown->setVisible(true);
    setContentSize(shown->getContentSize());
}

// Runs on each update as well as on a state change. A pose that has ended while its state stays is
// therefore started again, which is how STAND keeps moving. m_bPoseHeld stops that for DEATH and
// VICTORY, so their last frame remains.
void Hero::playHeroAnimation() {
    if (m_eState == ARMATURE_SHOOT_COOLDOWN || m_bFrozen) return;
    engine::Armature* armature = getArmature(m_eState);
    if (armature && !armature->isPlaying() && !m_bPoseHeld) {
        showOnly(armature);
        armature->playByIndex(0);
        m_nShownArmature = m_eState;
        if (isBattleFieldChild()) applyBattlePoseRules();
    }
    // Outside the start of the pose on purpose: the stick can be pushed or released while the gun
    // is firing, so the dust at the feet has to follow it on every update.
    if (m_eState == ARMATURE_GUN_SKILL && armature) {
        const Skill* skill = getCurrentSkill();
        if (skill &&
            (skill->getSkillType() == Skill::Gatling_Gun || skill->getSkillType() == Skill::Flame_Gun)) {
            if (engine::Bone* dust = armature->getBone(AttackSkill::TOP_GUN_DUST_BONE)) {
                dust->setDisplayVisible(m_bJoystickActive);
                dust->setDisplayOpacity(216);
            }
        }
    }
}

// The pictures face right, so left is a mirror. The mirror turns about the armature's own origin,
// and the offset changes sign with it to keep the figure over the same spot.
void Hero::faceArmature(engine::Armature* armature) const {
    if (!armature) return;
    armature->setScaleX(m_nDirection == 1 ? 1.f : -1.f);
    armature->setPositionX(m_nDirection == 1 ? ARMATURE_FACING_X : -ARMATURE_FACING_X);
}

// Called when a pose starts, not on each frame. That is what makes a queued skill cost its mana
// once per pose, since skillAttack is called from here.
void Hero::applyBattlePoseRules() {
    placeShadow();
    if (m_eState != ARMATURE_RUN) faceArmature(getCurrentArmature());
    if (!m_stateQueue.empty() && m_stateQueue.front() != ARMATURE_THROW_GRENADE) {
        skillAttack();
        // This comes after placeShadow and overrides it: skill poses lean further forward than
        // placeShadow's 15 points allow for.
        if (m_ptrShadow) m_ptrShadow->setPosition(m_nDirection == 1 ? 40.f : -40.f, 0.f);
    }
    if (m_ptrPoison && m_ptrShadow) {
        const float shadowX = m_ptrShadow->getPositionX();
        // The cloud slides to half the shadow's offset. Facing right in SHOOT, the shadow is at 15
        // and the cloud goes to 7.5 in 0.166 s. In HIT the shadow is at -15, behind the hero, and
        // the cloud jumps to -7.5 in 0.01 s.
        const bool behind = (m_nDirection == 1 && shadowX < 0.f) || (m_nDirection == 0 && shadowX > 0.f);
        m_ptrPoison->stopActionByTag(POISON_FOLLOW_TAG);
        engine::Action* follow =
            engine::MoveTo::create(behind ? 0.01f : 0.166f, {shadowX / 2.f, m_ptrPoison->getPositionY()});
        follow->setTag(POISON_FOLLOW_TAG);
        m_ptrPoison->runAction(follow);
    }
}

// Keeps the shadow under the body, which leans forward when shooting and backward in BUFF, HIT and
// VICTORY. Facing left flips the sign, so a hit there puts it at +15. The cooldown shares the
// shooting value because it still shows the shooting pose.
void Hero::placeShadow() {
    if (!m_ptrShadow) return;
    const float facing = m_nDirection == 1 ? 1.f : -1.f;
    float x = 0.f;
    switch (m_eState) {
    case ARMATURE_SHOOT:
    case ARMATURE_SHOOT_COOLDOWN:
        x = 15.f * facing;
        break;
    case ARMATURE_BUFF:
    case ARMATURE_HIT:
    case ARMATURE_VICTORY:
        x = -15.f * facing;
        break;
    default:
        break;
    }
    m_ptrShadow->setPosition(x, 0.f);
}

// A direction with no horizontal part leaves the facing as it was, so running straight up or down
// does not turn the hero.
void Hero::turnAround(const engine::Vec2& direction) {
    if (direction.x > 0.f)
        m_nDirection = 1;
    else if (direction.x < 0.f)
        m_nDirection = 0;
    else
        return;
    faceArmature(getCurrentArmature());
}

// Decides whether the stick turns the whole figure or just swaps the legs. Outside RUN_SHOOT the
// hero turns with the stick. While he runs and shoots, he keeps facing a monster in front and runs
// backward; without one he turns. The rocket launcher turns with the stick in either case.
void Hero::setRunDirection(const engine::Vec2& direction) {
    const bool rocket = m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Rocket_Launcher;
    if ((m_eState != ARMATURE_RUN_SHOOT && !m_bRunShootTurnPending) || rocket) {
        const bool handGun = m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Hand_Gun;
        // A long gun does not swing round in the middle of its muzzle flash.
        if (!(m_eState == ARMATURE_SHOOT && !handGun && !m_bSparkDone)) turnAround(direction);
    } else if (engine::Armature* legs = getArmature(ARMATURE_RUN_SHOOT)) {
        // The stick agrees with the facing, or has no horizontal part. The second test is needed
        // for a hero facing left, where x = 0 would otherwise count as going backward.
        const bool forwards = (direction.x >= 0.f) == (m_nDirection == 1) || direction.x == 0.f;
        if (forwards) {
            legs->setBoneDisplayVisible("xiashen", true);
            legs->setBoneDisplayVisible("xiashen2", false);
        } else {
            BattleLayer* layer =
                BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
            if (layer && layer->heroHasFrontEnemy()) {
                // Backing away from the monster in front, still firing at it.
                legs->setBoneDisplayVisible("xiashen", false);
                legs->setBoneDisplayVisible("xiashen2", true);
            } else {
                legs->setBoneDisplayVisible("xiashen", true);
                legs->setBoneDisplayVisible("xiashen2", false);
                turnAround(direction);
            }
        }
    }
    // Run sets this flag when a long gun's SHOOT is broken off by running. It lasts for one call,
    // so the first direction after the break keeps a hero with a monster in front facing it, and
    // later ones turn him normally.
    m_bRunShootTurnPending = false;
    placeShadow();
}

// An enemy in front wins: the hero turns only when there is none there and at least one behind
// him. With nobody on either side the facing stays.
void Hero::autoTurnAroundDuringSkillFire() {
    BattleLayer* layer =
        BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
    if (!layer || layer->heroHasFrontEnemy()) return;
    if (layer->heroHasBehindEnemy()) turnAround({m_nDirection == 1 ? -1.f : 1.f, 0.f});
}

void Hero::update(float) {
    if (isBattleFieldChild()) {
        // Lower figures stand in front, the same rule as the monsters'.
        const double y = std::round(static_cast<double>(getPositionY()));
        // The lower the figure stands, the higher its order. y = 150 gives 50 and y = 90 gives 70,
        // so the second is drawn in front. Three points of height share one step.
        setLocalZOrder(static_cast<int>((300.0 - y) / 3.0));
    } else {
        setLocalZOrder(MENU_Z_ORDER);
        followBuffCircle();
    }
    playHeroAnimation();
}

// ============================================================================================
// Queries of the controls
// ============================================================================================

bool Hero::isInShootState() const {
    return m_eState == ARMATURE_SHOOT || m_eState == ARMATURE_RUN_SHOOT ||
           m_eState == ARMATURE_SHOOT_COOLDOWN;
}

// Throwing a grenade is not included. Code that must spare both, such as beAttacked and unFreeze,
// tests ARMATURE_THROW_GRENADE separately.
bool Hero::isUsingSkill() const {
    return m_eState == ARMATURE_BUFF || m_eState == ARMATURE_BBQ || m_eState == ARMATURE_GUN_SKILL;
}

bool Hero::canUseSkill() const {
    if (m_eState == ARMATURE_DEATH || m_eState == ARMATURE_VICTORY) return false;
    return !isUsingSkill();
}

// m_bResponsive is the part a hit takes away. It is given back at the end of HIT, of a grenade
// throw or of a STAND after a hit, and also by unFreeze and revive. A path that clears it needs
// one of these to follow, or the controls stay dead.
bool Hero::isInNoResponseState() const {
    if (m_eState == ARMATURE_DEATH || m_eState == ARMATURE_VICTORY || isUsingSkill()) return true;
    return !m_bResponsive;
}

bool Hero::isUsingMoveableSkill() const {
    if (!isUsingSkill()) return false;
    const Skill* skill = getCurrentSkill();
    return skill &&
           (skill->getSkillType() == Skill::Gatling_Gun || skill->getSkillType() == Skill::Flame_Gun);
}

// A running battle is not enough: the hero must hang somewhere below it. The walk up the parents
// tells the hero on the field from one shown in the menu or not yet placed anywhere.
bool Hero::isBattleFieldChild() const {
    const engine::Node* battle = BattleField::s_ptrBattleField;
    if (!battle) return false;
    for (const engine::Node* node = getParent(); node; node = node->getParent())
        if (node == battle) return true;
    return false;
}

// The queue holds the poses still to be played, so the number already done is the number of filled
// slots minus its length. With skills in slots 0 and 2 and two poses queued, the position is 0 and
// slot 0 answers; after one pop it is 1 and slot 2 answers. An empty queue gives a position past
// the last skill, so null.
Skill* Hero::getCurrentSkill() const {
    if (m_nUsingSkillGroup < 0 || m_nUsingSkillGroup >= static_cast<int>(m_equipedSkills.size()))
        return nullptr;
    const std::vector<Skill*>& group = m_equipedSkills[m_nUsingSkillGroup];
    const int filled =
        static_cast<int>(std::count_if(group.begin(), group.end(), [](Skill* s) { return s != nullptr; }));
    const int position = filled - static_cast<int>(m_stateQueue.size());
    if (position < 0) return nullptr;
    // The skills of a group are performed in slot order, empty slots skipped.
    int seen = 0;
    for (Skill* skill : group) {
        if (!skill) continue;
        if (seen++ == position) return skill;
    }
    return nullptr;
}

// ============================================================================================
// Running
// ============================================================================================

void Hero::Run(const engine::Vec2& direction, float dt) {
    if (m_eState == ARMATURE_SHOOT_COOLDOWN) return;
    float speedX = RUN_SPEED_X, speedY = RUN_SPEED_Y;
    if (m_eState == ARMATURE_RUN_SHOOT) {
        speedX = RUN_SHOOT_SPEED_X;
        speedY = RUN_SHOOT_SPEED_Y;
    } else if (isUsingMoveableSkill()) {
        speedX = SKILL_MOVE_SPEED_X;
        speedY = SKILL_MOVE_SPEED_Y;
    }
    if (m_bPoisoned) {
        speedX *= POISON_SLOW_X;
        speedY *= POISON_SLOW_Y;
    }
    // Written this way round so that a NaN step is refused along with zero and negative ones. The
    // cap after it keeps a long frame from carrying the hero far in one jump.
    if (!(dt > 0.f)) return;
    dt = std::min(dt, MAX_RUN_DT);
    engine::Vec2 unit = direction;
    const float length = std::sqrt(unit.x * unit.x + unit.y * unit.y);
    if (!std::isfinite(length)) return;
    // A stick pushed past its rim still runs at full speed, never faster.
    if (length > 1.f) unit = {unit.x / length, unit.y / length};

    const engine::Vec2 from = getPosition();
    const engine::Vec2 to{std::clamp(from.x + unit.x * speedX * dt, MIN_X, MAX_X),
                          std::clamp(from.y + unit.y * speedY * dt, MIN_Y, MAX_Y)};
    setPosition(to);
    if (isUsingMoveableSkill()) {
        BattleLayer* layer =
            BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
        // The flame is a child of the layer, not of the hero, so it has to be carried along. It
        // moves by the distance really covered after the clamp, and so stays at the muzzle when
        // the hero is stopped by the edge of the field.
        if (engine::Node* flame = layer ? layer->getChildByTag(FLAME_BULLET_TAG) : nullptr)
            flame->setPosition(flame->getPosition() + (to - from));
    }

    const bool handGun = m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Hand_Gun;
    // A hand gun lets the hero run out of SHOOT directly, and RUN_SHOOT goes on until the shoot
    // button says otherwise. A skill that allows movement keeps its own pose.
    if (handGun || m_eState != ARMATURE_SHOOT) {
        if (m_eState == ARMATURE_RUN_SHOOT) {
            if (runAnyWayDuringShoot()) {
                resetShootState();
                setHeroState(ARMATURE_RUN);
            }
        } else if (!isUsingMoveableSkill()) {
            setHeroState(ARMATURE_RUN);
        }
    } else {
        // A long gun's standing shot is broken off here, so its end event will not come to restore
        // the flags. Without this reset the gun would stay blocked.
        resetShootState();
        m_bRunShootTurnPending = true;
        setHeroState(ARMATURE_RUN);
    }
}

// ============================================================================================
// Shooting
// ============================================================================================

void Hero::resetShootState() {
    m_bCanShoot = true;
    if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
}

// Starts when the shooting pose has ended, so the wait is added to the length of the pose. The
// timer frees the gun that fired, taken now, even if another one is equipped before it runs out.
// It does not change the hero's state.
void Hero::startWeaponCoolDown() {
    if (!m_ptrWeapon) return;
    Weapon* weapon = m_ptrWeapon;
    // The gun is one of the profile's, which outlive every hero.
    scheduleOnce([weapon](float) { weapon->m_bCanFire = true; }, weapon->m_fCoolDown, "weaponCoolDown");
}

namespace {

bool isHandGunFireEvent(const std::string& name) {
    return name == "handgun1_fire" || name == "handgun2_fire" || name == "handgun1_run_fire" ||
           name == "handgun2_run_fire";
}

} // namespace

// Receives the named keyframes of all the poses and hands each to its part. Gun events must be
// caught first: their names also contain "_fire", which the skill handlers below would take for a
// skill weapon's shot.
void Hero::frameEvent(engine::Bone*, const std::string& eventName, int, int) {
    const bool battle = isBattleFieldChild();
    if (isHandGunFireEvent(eventName) || eventName == "not_handgun_fire") {
        fireGun(eventName);
        return;
    }
    if (eventName == "continue_shoot_keyframe") {
        if (battle && m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Hand_Gun) continueShoot();
        return;
    }
    // Marks the time of the muzzle flash. setRunDirection reads the flag and keeps a long gun from
    // turning until the flash is over.
    if (eventName == "spark_begin") {
        m_bSparkDone = false;
        return;
    }
    if (eventName == "spark_end") {
        m_bSparkDone = true;
        return;
    }
    if (eventName == "throw_grenade") {
        if (battle) throwGrenade();
        return;
    }
    Skill* skill = getUsingSkill(eventName);
    if (!skill) return;
    if (battle)
        handleSkillFrameEventInBattle(skill, eventName);
    else
        handleSkillFrameEventInMainMenu(skill, eventName);
}

void Hero::fireGun(const std::string& eventName) {
    Weapon* gun = m_ptrWeapon;
    // In the menu the gun on preview fires, which need not be the equipped one. A hero in neither
    // place has no gun to fire.
    if (!isBattleFieldChild()) gun = isMainMenuChild() ? menuPreviewGun() : nullptr;
    if (!gun) return;
    // One shoot pose carries the events of both gun kinds; each gun answers only to its own.
    const bool handGunEvent = eventName != "not_handgun_fire";
    if (handGunEvent != (gun->getWeaponType() == Weapon::Hand_Gun)) return;
    gun->fire(eventName.c_str());
}

// A request already marked is used up by this keyframe without asking again. Otherwise the control
// panel is asked, and it receives the flag by reference so that it can mark a request for the next
// keyframe.
void Hero::continueShoot() {
    if (s_bContinueShootAsked) {
        s_bContinueShootAsked = false;
        return;
    }
    askShootButtonToContinue(s_bContinueShootAsked);
}

// ============================================================================================
// Skills and the power cannon
// ============================================================================================

Skill* Hero::getUsingSkill(const std::string& eventName) const {
    if (isBattleFieldChild()) {
        // The cannon fires while the hero has already gone on to his next pose, and by then the
        // queue names another skill or none. The skill remembered by handlePowerCannonStart is the
        // right one for its events.
        if (eventName.find("cannon_fire") != std::string::npos) return m_ptrPowerCannonSkill;
        return getCurrentSkill();
    }
    if (isMainMenuChild()) return menuPreviewSkill();
    return getCurrentSkill();
}

// Puts the skill into effect and charges its mana when its pose starts. There is no check of the
// mana here, so whoever fills the queue must have made sure that it suffices.
void Hero::skillAttack() {
    Skill* skill = getCurrentSkill();
    if (!skill) return;
    skill->useSkill();
    m_nMP -= skill->getCost();
    refreshDashboard(false);
    BATTLE_LOG("hero_skill", {{"skill", static_cast<int>(skill->getSkillType())}, {"mp", m_nMP}});
}

// Different skills share one pose, so the pose's finish events are filtered by skill type: the
// gatling gun ends on "machine_gun_finish", the black hole on "black_hole_finish", the others on
// "one_shoot_finish". The flame gun ignores them all and lasts until its animation completes.
void Hero::handleSkillFrameEventInBattle(Skill* skill, const std::string& eventName) {
    const int type = skill->getSkillType();
    if (eventName.find("smash_monster") != std::string::npos) {
        if (smashMonsters(false)) Util::playSound("Audio/hero/skill_fire.ogg", true);
        return;
    }
    if (eventName.find("_fire") != std::string::npos) {
        fireSkillWeapon(skill, eventName);
        return;
    }
    if (eventName == "BBQ_kick_monster") {
        kickForBBQ(skill);
        Util::playSound("Audio/hero/skill_gun.ogg", true);
        return;
    }
    if (type == Skill::Flame_Gun) return;
    if (eventName == "one_shoot_finish" && type != Skill::Gatling_Gun && type != Skill::Black_Hole) {
        heroStateChange();
    } else if (eventName == "machine_gun_finish" && type == Skill::Gatling_Gun) {
        stopLoopSound();
        heroStateChange();
    } else if (eventName == "black_hole_finish" && type == Skill::Black_Hole) {
        heroStateChange();
    }
}

void Hero::handleSkillFrameEventInMainMenu(Skill* skill, const std::string& eventName) {
    const int type = skill->getSkillType();
    if (eventName.find("_fire") != std::string::npos) {
        fireSkillWeapon(skill, eventName);
        return;
    }
    if (type == Skill::Flame_Gun) return;
    const bool ends =
        (eventName == "one_shoot_finish" && type != Skill::Gatling_Gun && type != Skill::Black_Hole) ||
        (eventName == "machine_gun_finish" && type == Skill::Gatling_Gun) ||
        (eventName == "black_hole_finish" && type == Skill::Black_Hole);
    if (!ends) return;
    // The pose is stopped before STAND so that no further events come from it. The loop sound must
    // be ended by hand, because stopping an armature does not touch it.
    if (type == Skill::Gatling_Gun) stopLoopSound();
    if (engine::Armature* armature = getCurrentArmature()) armature->stop();
    setHeroState(ARMATURE_STAND);
}

// Ends the current skill and starts the next in the queue. With two poses queued, the first call
// pops one and plays the second; the second call empties the queue, makes the hero immortal for a
// moment and returns him to STAND.
void Hero::heroStateChange() {
    Skill* skill = getCurrentSkill();
    // Must run before the pop, because getCurrentSkill counts the queue: afterwards it would name
    // the next skill, and the wrong weapon would be finished.
    if (skill) finishSkillWeapon(skill);
    // Two skills in a row may use the same armature. playHeroAnimation does not restart one that
    // is still playing, so without this stop the second skill's pose would not start.
    if (engine::Armature* armature = getCurrentArmature()) armature->stop();
    if (!m_stateQueue.empty()) m_stateQueue.pop_front();
    if (m_stateQueue.empty()) {
        setHeroImmortal(SKILL_IMMORTAL_SECONDS);
        setHeroState(ARMATURE_STAND);
        return;
    }
    setHeroState(m_stateQueue.front());
    showSkillFireEffect(getCurrentSkill(), m_stateQueue.size() == 1);
}

// Sets the cannon beside the hero under his own parent, so it stands still on the field while he
// walks on. Skill and direction are remembered now, since both may change before the cannon fires.
// The menu stops there; the battle adds shadow, smash and shake.
void Hero::handlePowerCannonStart() {
    engine::Armature* cannon = getArmature(ARMATURE_CANNON);
    engine::Node* parent = getParent();
    if (!cannon || !parent) return;
    const bool battle = isBattleFieldChild();
    engine::RefPtr<engine::Armature> keep(cannon);
    cannon->removeFromParentAndCleanup(false);
    parent->addChild(cannon, getLocalZOrder() + 1);
    cannon->setPosition(getPositionX(), getPositionY() - getContentSize().height / 2.f - 20.f);
    const float facing = m_nDirection == 1 ? 1.f : -1.f;
    if (battle) {
        cannon->setScaleX(facing);
        cannon->setScaleY(1.f);
    } else {
        cannon->setScaleX(0.8f * facing);
        cannon->setScaleY(0.8f);
    }
    cannon->stopAllActions();
    cannon->setOpacity(255);
    cannon->setVisible(true);
    cannon->playByIndex(0);
    if (!battle) {
        m_ptrPowerCannonSkill = menuPreviewSkill();
        m_nPowerCannonDirection = m_nDirection;
        return;
    }
    m_ptrPowerCannonSkill = getCurrentSkill();
    m_nPowerCannonDirection = m_nDirection;
    BattleLayer* layer = battleLayer();
    if (layer) {
        if (m_ptrCannonShadow) m_ptrCannonShadow->removeFromParent();
        m_ptrCannonShadow = engine::Sprite::createWithSpriteFrameName("shadow.png");
        if (m_ptrCannonShadow) {
            const engine::Vec2 at = cannon->getPosition();
            const float halfWidth = cannon->getContentSize().width / 2.f;
            m_ptrCannonShadow->setScale(2.f);
            // Shifts the shadow toward the cannon's front. A cannon 200 wide at x = 300 has its
            // shadow at 380 when facing right and at 220 when facing left.
            m_ptrCannonShadow->setPosition(m_nDirection == 1 ? at.x + halfWidth - 20.f
                                                             : at.x - halfWidth + 20.f,
                                           at.y + cannon->getContentSize().height / 4.f);
            layer->addChild(m_ptrCannonShadow.get(), 302);
        }
    }
    // The smash measures from the cannon's position, so it has to come after the cannon was
    // placed.
    if (smashMonsters(true)) Util::playSound("Audio/hero/skill_fire.ogg", true);
    if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->shakeWorldAbit();
}

// Fades the cannon out and then hangs it back on the hero, hidden and with full opacity, ready for
// the next use. The test in the callback allows for a cannon that was replaced or brought home
// during the fade.
void Hero::handlePowerCannonEnd() {
    engine::Armature* cannon = getArmature(ARMATURE_CANNON);
    if (!cannon) return;
    cannon->stop();
    cannon->stopAllActions();
    // The fade keeps the hero until the cannon is back; a cannon removed with its layer stops
    // the fade and lets the hero go.
    engine::RefPtr<Hero> self(this);
    cannon->runAction(engine::Sequence::create(
        engine::FadeOut::create(0.3f), engine::CallFunc::create([self, cannon] {
            cannon->setVisible(false);
            cannon->setOpacity(255);
            if (cannon->getParent() != self.get() && self->getArmature(ARMATURE_CANNON) == cannon) {
                engine::RefPtr<engine::Armature> keep(cannon);
                cannon->removeFromParentAndCleanup(false);
                self->addChild(cannon);
                cannon->setPosition(0.f, 0.f);
            }
        })));
    if (m_ptrCannonShadow) {
        m_ptrCannonShadow->runAction(
            engine::Sequence::create(engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
        // The hero lets go at once, while the layer keeps the sprite until its fade removes it. A
        // new cannon can then set its own shadow without cutting this fade short.
        m_ptrCannonShadow.reset();
    }
}

// ============================================================================================
// The end of a pose
// ============================================================================================

void Hero::animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string&) {
    // Stop and loop messages are ignored. The cannon is looked at first because it plays beside
    // the hero's pose, and its end must not end that pose.
    if (type != engine::MovementEventType::Complete) return;
    if (armature && armature == getArmature(ARMATURE_CANNON)) {
        handlePowerCannonEnd();
        return;
    }
    // Only the pose on screen ends a pose; a stopped armature's last word does not.
    if (!armature || armature != getCurrentArmature()) return;
    if (isBattleFieldChild())
        handleBattleAnimationEnd();
    else
        handleMainMenuAnimationEnd();
}

void Hero::handleBattleAnimationEnd() {
    const bool handGun = m_ptrWeapon && m_ptrWeapon->getWeaponType() == Weapon::Hand_Gun;
    switch (m_eState) {
    case ARMATURE_SHOOT:
    case ARMATURE_RUN_SHOOT:
        m_bCanShoot = true;
        if (!handGun) {
            // Long guns wait out their cooldown in a state of its own, with m_bCanFire given back
            // by the timer. The hand gun has no such wait, and its state is left alone here.
            setHeroState(ARMATURE_SHOOT_COOLDOWN);
            startWeaponCoolDown();
        }
        break;
    case ARMATURE_BUFF:
    case ARMATURE_BBQ:
    case ARMATURE_GUN_SKILL: {
        const Skill* skill = getCurrentSkill();
        // The cannon must start before heroStateChange: it reads the current skill, which the pop
        // in that method would replace.
        if (m_eState == ARMATURE_BUFF && skill && skill->getSkillType() == Skill::Power_Cannon)
            handlePowerCannonStart();
        if (m_eState != ARMATURE_BUFF) stopLoopSound();
        heroStateChange();
        break;
    }
    case ARMATURE_THROW_GRENADE:
        if (!m_stateQueue.empty() && m_stateQueue.front() == ARMATURE_THROW_GRENADE) m_stateQueue.pop_front();
        m_bResponsive = true;
        if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
        setHeroState(ARMATURE_STAND);
        setHeroImmortal(GRENADE_IMMORTAL_SECONDS);
        break;
    case ARMATURE_HIT:
        m_bResponsive = true;
        if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
        if (m_eState == ARMATURE_HIT) setHeroState(ARMATURE_STAND);
        break;
    case ARMATURE_STAND:
        // A hit taken while shooting goes to STAND instead of HIT, so the end of that STAND has to
        // give the controls back. The two flags together tell it from an ordinary STAND.
        if (!m_bResponsive && !m_bKnockable) {
            m_bResponsive = true;
            if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
        }
        break;
    case ARMATURE_DEATH:
        // Without the hold, the next update would find the armature stopped with the state
        // unchanged and play the death again.
        m_bPoseHeld = true;
        setPauseButtonEnabled(false);
        heroIsDead();
        break;
    case ARMATURE_VICTORY:
        m_bPoseHeld = true;
        clearPoison();
        if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->showBattleCompleteLayer();
        break;
    default:
        break;
    }
}

void Hero::handleMainMenuAnimationEnd() {
    switch (m_eState) {
    case ARMATURE_UI_1:
        setHeroState(ARMATURE_UI_2);
        break;
    case ARMATURE_UI_2: {
        // A draw of 7 or 8 goes back to UI_1, 9 or 10 goes on to UI_3, and 1 to 6 repeats UI_2.
        // With the ten draws equally likely, the pose repeats six times in ten.
        const int draw = Util::random(1, 10);
        if (draw == 7 || draw == 8)
            setHeroState(ARMATURE_UI_1);
        else if (draw >= 9)
            setHeroState(ARMATURE_UI_3);
        else
            setHeroState(ARMATURE_UI_2);
        break;
    }
    case ARMATURE_UI_3:
        setHeroState(ARMATURE_UI_1);
        break;
    case ARMATURE_BUFF: {
        Skill* skill = menuPreviewSkill();
        if (skill && skill->getSkillType() == Skill::Power_Cannon) {
            engine::Armature* cannon = getArmature(ARMATURE_CANNON);
            // A visible cannon is still busy with the preview before this one. Starting it again
            // would cut that off in the middle.
            if (cannon && !cannon->isVisible()) handlePowerCannonStart();
        } else if (skill && skill->getSkillType() == Skill::Atom_Bomb && !m_bAtomPreviewShown) {
            // The bomb is shown once per preview; resetBuffCannonAtomInMainMenu clears the flag
            // and allows it again.
            m_bAtomPreviewShown = true;
            fireAtomBombPreview(skill);
        }
        runSkillPreview();
        break;
    }
    case ARMATURE_STAND:
    case ARMATURE_BBQ:
    case ARMATURE_GUN_SKILL:
        runSkillPreview();
        break;
    default:
        break;
    }
}

// Called at the end of each preview pose. A draw of 1 or 2 performs the skill, the rest give
// another round of STAND, so the preview shows the skill now and then with pauses between.
void Hero::runSkillPreview() {
    Skill* skill = isMenuSkillPreviewActive() ? menuPreviewSkill() : nullptr;
    if (skill && Util::random(1, 10) < 3) {
        setHeroState(skill->getHeroState());
        skill->useSkill();
    } else {
        setHeroState(ARMATURE_STAND);
    }
}

// ============================================================================================
// Grenades
// ============================================================================================

int Hero::getThrowGrenadeDistance() const {
    const engine::Vec2 at = getPosition();
    const engine::Rect box{m_nDirection == 1 ? at.x : at.x - GRENADE_SEARCH_WIDTH,
                           at.y - GRENADE_SEARCH_HEIGHT / 2.f, GRENADE_SEARCH_WIDTH, GRENADE_SEARCH_HEIGHT};
    float distance = GRENADE_SEARCH_WIDTH;
    if (BattleLayer* layer = battleLayer()) {
        for (const Monster* monster : layer->getMonsters()) {
            const engine::Vec2 p = monster->getPosition();
            if (!box.containsPoint(p)) continue;
            distance = std::min(distance, std::fabs(p.x - at.x));
        }
    }
    return static_cast<int>(std::max(distance, GRENADE_MIN_DISTANCE));
}

void Hero::throwGrenade() {
    Util::logThrowGrenade();
    BattleLayer* layer = battleLayer();
    if (!layer) return;
    Grenade* grenade = createGrenade();
    if (!grenade) return;
    const float facing = m_nDirection == 1 ? 1.f : -1.f;
    grenade->setScale(0.5f);
    grenade->setAnchorPoint({0.5f, 0.4f});
    grenade->setPosition(getPositionX() + 60.f * facing, getPositionY() + 95.f);

    // The arc is relative to the start. It begins 95 above the hero's position and ends 90 lower,
    // so the grenade lands 5 above it. A throw longer than 170 gets the higher bend: d = 200 uses
    // 80, d = 150 uses 40.
    const float d = static_cast<float>(getThrowGrenadeDistance());
    const float lift = d > 170.f ? 80.f : 40.f;
    engine::BezierConfig arc{{facing * d / 2.f, lift}, {facing * d / 2.f, lift}, {facing * d, -90.f}};
    // The callback runs 0.6 s later and uses the hero, so the action holds a reference that keeps
    // him alive until then.
    engine::RefPtr<Hero> self(this);
    grenade->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::BezierBy::create(0.6f, arc),
                                                       engine::RotateBy::create(0.6f, 720.f * facing)),
                                 engine::CallFunc::create([self, grenade] {
                                     if (BattleField::s_ptrBattleField)
                                         BattleField::s_ptrBattleField->shakeWorldAbit();
                                     // Only the grenade that lands hits; the others still fly.
                                     grenade->land();
                                     // The blast takes its place from the grenade, so the grenade
                                     // is dismissed after it.
                                     self->playGrenadeExplodeAnimation(grenade, true);
                                     dismissGrenade(grenade);
                                 })));
    Util::playSound("Audio/battle/magic_ball.ogg", true);
    BATTLE_LOG("hero_grenade", {{"x", static_cast<int>(getPositionX())},
                                {"y", static_cast<int>(getPositionY())},
                                {"distance", static_cast<int>(d)}});
}

// Plays up to ten frames of 0.083 s, about 0.83 s, and then removes itself. Pictures missing from
// the cache are left out; with none at all there is no blast, but the sound still plays.
void Hero::playGrenadeExplodeAnimation(Grenade* grenade, bool) {
    engine::Node* parent = getParent();
    if (!grenade || !parent) return;
    std::vector<engine::SpriteFrame*> frames;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    for (int i = 1; i <= 10; ++i) {
        const std::string name = std::string("grenade1_") + (i < 10 ? "0" : "") + std::to_string(i) + ".png";
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) frames.push_back(frame);
    }
    engine::Sprite* blast = frames.empty() ? nullptr : engine::Sprite::createWithSpriteFrame(frames.front());
    if (blast) {
        blast->setAnchorPoint({0.5f, 0.3f});
        blast->setScale(1.5f);
        blast->setPosition(grenade->getPosition());
        parent->addChild(blast, 300);
        blast->runAction(engine::Sequence::create(
            engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.083f)),
            engine::FadeOut::create(0.05f), engine::RemoveSelf::create()));
    }
    Util::playSound("Audio/battle/bomb.ogg", true);
}

// ============================================================================================
// Damage and status
// ============================================================================================

void Hero::beAttacked(Monster* monster) {
    if (!monster) return;
    const int kind = monster->getType();
    const bool ghostly = kind == Monster::MONSTER_ZOMBIE || kind == Monster::MONSTER_GHOST;
    if (ghostly) Util::playSound("Audio/battle/zombie.ogg", true);
    if (kind == Monster::MONSTER_DEMON) {
        if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->shakeWorld();
        Util::playSound("Audio/battle/boss_hit.ogg", true);
    }
    // Skills and grenade throws cannot be interrupted by a hit: the hero takes no damage in them,
    // so their queue and flags need no cleaning up here.
    if (m_nHP <= 0 || m_bImmortal || isUsingSkill() || m_eState == ARMATURE_THROW_GRENADE) return;
    // A blow that lands after the hero stepped out of reach misses.
    if (monster->isCloseCombat() && !isInMonsterReach(monster)) return;

    const int damage = monster->getDamage(Player::getInstance()->Stage());
    m_nHP = std::max(m_nHP - damage, 0);
    refreshDashboard(true);
    if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->clearCombo();
    BATTLE_LOG("hero_hit", {{"monster", kind}, {"damage", damage}, {"hp", m_nHP}});

    if (m_nHP > 0) {
        // Damage counts on each blow, but the stagger has a pause. Until the "knockable" timer
        // runs out, further hits cost HP without pushing the hero or taking the controls, so a
        // crowd cannot hold him helpless.
        if (m_bKnockable) {
            if (isInShootState()) {
                resetShootState();
                setHeroState(ARMATURE_STAND);
            } else {
                setHeroState(ARMATURE_HIT);
            }
            m_bResponsive = false;
            m_bKnockable = false;
            attackedKnockBack(monster);
            const bool iceDragon = kind == Monster::MONSTER_ICE_DRAGON;
            // Comes after the state was changed, because beFreezed pauses the armature of the
            // current state: the ice is to hold the reaction to the blow, not the pose before it.
            if (iceDragon) beFreezed();
            scheduleOnce([this](float) { m_bKnockable = true; },
                         iceDragon ? ICE_DRAGON_KNOCKABLE_AGAIN_SECONDS : KNOCKABLE_AGAIN_SECONDS,
                         "knockable");
        }
        if (m_eState != ARMATURE_SHOOT_COOLDOWN) {
            if (engine::Armature* armature = getCurrentArmature()) {
                // The tint of an earlier hit is stopped first; otherwise two actions would pull at
                // the colour together. The armature jumps to the hit colour and fades back to
                // white in 0.1 s.
                armature->stopActionByTag(FLASH_TAG);
                armature->setColor(kind == Monster::MONSTER_NAGA ? engine::Color3B{0, 255, 0}
                                                                 : engine::Color3B{255, 0, 0});
                engine::Action* back = engine::TintTo::create(0.1f, 255, 255, 255);
                back->setTag(FLASH_TAG);
                armature->runAction(back);
            }
        }
        if (kind == Monster::MONSTER_NAGA) bePoisoned();
    } else {
        setHeroState(ARMATURE_DEATH);
        if (m_ptrShadow) {
            m_ptrShadow->removeFromParent();
            m_ptrShadow.reset();
        }
        clearPoison();
        BATTLE_LOG("hero_died", {{"monster", kind}});
    }
    if (ghostly) Util::playSound("Audio/battle/ghost.ogg", true);
}

void Hero::attackedKnockBack(Monster* monster) {
    const float x = getPositionX();
    // At the edge of the field there is no push, which would move the hero out of the range Run
    // clamps to.
    if (!(x > MIN_X && x < MAX_X)) return;
    const float push = x > monster->getPositionX() ? 10.f : -10.f;
    runAction(engine::MoveBy::create(0.1f, {push, 0.f}));
}

void Hero::setHeroImmortal(float seconds) {
    // A second call does not lengthen the time: the first one's end counts. A caller that needs
    // its full time must clear the flag first, as revive does.
    if (m_bImmortal) return;
    m_bImmortal = true;
    scheduleOnce([this](float) { m_bImmortal = false; }, seconds, "immortal");
}

void Hero::bePoisoned() {
    if (!m_ptrPoison) {
        m_ptrPoison = engine::Sprite::createWithSpriteFrameName("duyao_guiqi0001.png");
        if (m_ptrPoison) {
            m_ptrPoison->setAnchorPoint({0.5f, 0.f});
            m_ptrPoison->setPosition(0.f, 12.f);
            addChild(m_ptrPoison.get(), 300);
        }
    }
    if (!m_bPoisoned) BATTLE_LOG("hero_poisoned", {{"hp", m_nHP}});
    m_bPoisoned = true;
    // The cloud's own length (8 frames, 9 times, then its fade) is the poison's; without the
    // cloud's pictures the poison lasts as long.
    constexpr int CLOUD_FRAMES = 8, CLOUD_LOOPS = 9;
    constexpr float FRAME_DELAY = 0.083f, FADE = 0.05f;
    // 8 frames of 0.083 s shown 9 times take 5.976 s, and with the fade of 0.05 s the poison lasts
    // 6.026 s. The timer ends it, not the cloud's last action, so the slowdown does not depend on
    // the picture.
    scheduleOnce([this](float) { clearPoison(); }, CLOUD_FRAMES * FRAME_DELAY * CLOUD_LOOPS + FADE, "poison");
    if (!m_ptrPoison) return;
    m_ptrPoison->stopActionByTag(POISON_CLOUD_TAG);
    m_ptrPoison->setOpacity(255);
    engine::Action* cloud = engine::Sequence::create(
        engine::Repeat::create(static_cast<engine::FiniteTimeAction*>(Util::CreateAnimationAction(
                                   CLOUD_FRAMES, "duyao_guiqi000", FRAME_DELAY, false)),
                               CLOUD_LOOPS),
        engine::FadeOut::create(FADE));
    cloud->setTag(POISON_CLOUD_TAG);
    m_ptrPoison->runAction(cloud);
}

// Called by the timer and also early, on death and victory, so the timer is cancelled here. The
// member is emptied before the sprite is taken off, and a later poisoning builds a new cloud.
void Hero::clearPoison() {
    m_bPoisoned = false;
    unschedule("poison");
    if (!m_ptrPoison) return;
    engine::RefPtr<engine::Sprite> cloud = m_ptrPoison;
    m_ptrPoison.reset();
    cloud->stopAllActions();
    cloud->removeFromParent();
}

void Hero::beFreezed() {
    if (!m_ptrIce) {
        m_ptrIce = engine::Sprite::createWithSpriteFrameName("dingsheng-0000.png");
        if (m_ptrIce) {
            m_ptrIce->setAnchorPoint({0.5f, 0.38f});
            addChild(m_ptrIce.get(), 301);
        }
    }
    if (m_ptrIce) {
        m_ptrIce->stopAllActions();
        m_ptrIce->setVisible(true);
        m_ptrIce->setScale(0.2f);
        m_ptrIce->setOpacity(0);
        m_ptrIce->runAction(
            engine::Spawn::create(engine::FadeIn::create(0.083f), engine::ScaleTo::create(0.083f, 1.f)));
    }
    Util::playSound("Audio/battle/ice.ogg", true);
    scheduleOnce([this](float) { unFreeze(); }, FREEZE_SECONDS, "unFreeze");
    // While this is set, playHeroAnimation returns at once. A state set during the ice is
    // remembered, but its pose waits until unFreeze.
    m_bFrozen = true;
    if (engine::Armature* armature = getCurrentArmature()) armature->pauseAnimation();
    BATTLE_LOG("hero_frozen", {{"seconds", FREEZE_SECONDS}});
}

// The flag must fall before the state is set, because playHeroAnimation does nothing while the
// hero is frozen. A skill or a throw is not sent to STAND: its paused pose goes on from where it
// stopped and ends in the usual way.
void Hero::unFreeze() {
    if (!m_bFrozen && !m_ptrIce) return;
    unschedule("unFreeze");
    if (m_ptrIce) {
        engine::RefPtr<engine::Sprite> ice = m_ptrIce;
        m_ptrIce.reset();
        ice->stopAllActions();
        ice->runAction(
            engine::Sequence::create(static_cast<engine::FiniteTimeAction*>(
                                         Util::CreateAnimationAction(3, "dingsheng-000", 0.083f, false)),
                                     engine::RemoveSelf::create()));
    }
    Util::playSound("Audio/battle/ice_break.ogg", true);
    m_bFrozen = false;
    if (engine::Armature* armature = getCurrentArmature()) armature->resumeAnimation();
    if (!isUsingSkill() && m_eState != ARMATURE_THROW_GRENADE) setHeroState(ARMATURE_STAND);
    // The ice cut the hit reaction short, and with it the end that gives the controls back; the
    // STAND that follows outlasts the ice dragon's 3 s of not being knockable, so nothing else
    // would: the hero answers the controls as soon as he is out of the ice.
    m_bResponsive = true;
    if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
}

// Lets the healed amount rise 50 points over the hero while it grows to one and a half times its
// size, then removes it. Without the plus picture the number is still shown, just not moved aside
// for it.
void Hero::showLifeRecover(int amount) {
    if (amount == 0) return;
    engine::DigitLabel* label =
        engine::DigitLabel::create(std::to_string(amount), "Battle/dmg_num.png", 34, 34, '0', -8.f);
    if (!label) return;
    label->setAnchorPoint({0.5f, 0.5f});
    float plusWidth = 0.f;
    if (engine::Sprite* plus = engine::Sprite::createWithSpriteFrameName("red_plus.png")) {
        plus->setPosition(-9.f, 17.f);
        label->addChild(plus);
        plusWidth = plus->getContentSize().width;
    }
    const float shadowX = m_ptrShadow ? m_ptrShadow->getPositionX() : 0.f;
    label->setPosition(shadowX + plusWidth, 180.f);
    label->setScale(1.f);
    addChild(label, 300);
    label->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(0.4f, {0.f, 50.f}), engine::ScaleTo::create(0.4f, 1.5f)),
        engine::RemoveSelf::create()));
}

// ============================================================================================
// Death, victory and revive
// ============================================================================================

void Hero::heroIsDead() {
    runAction(engine::Sequence::create(engine::Blink::create(1.2f, 3), engine::CallFunc::create([this] {
                                           // The blinking may end on a hidden frame, so the hero
                                           // is made visible before the revive layer appears.
                                           setVisible(true);
                                           BuffSkill::s_BuffIconCounter = 0;
                                           if (BattleField::s_ptrBattleField)
                                               BattleField::s_ptrBattleField->showReviveLayer();
                                       })));
}

void Hero::revive() {
    if (m_ptrShadow) m_ptrShadow->removeFromParent();
    m_ptrShadow = engine::Sprite::createWithSpriteFrameName("shadow.png");
    if (m_ptrShadow) {
        m_ptrShadow->setAnchorPoint({0.5f, 0.545f});
        m_ptrShadow->setScale(1.3f);
        addChild(m_ptrShadow.get(), -1);
    }
    stopAllActions();
    setVisible(true);
    m_bPoseHeld = false;
    // STAND starts a few steps below, and a skill still queued would be performed and charged by
    // it. The held pose above is released for the same reason of order: playHeroAnimation would
    // refuse to start anything.
    m_stateQueue.clear();
    // Revive is the one way out of DEATH, which setHeroState no longer leaves.
    const ArmatureState before = m_eState;
    m_eState = ARMATURE_STAND;
    if (engine::Armature* armature = getArmature(ARMATURE_DEATH)) armature->stop();
    setProperty();
    // setHeroImmortal ignores a hero who is already immortal, so the flag is cleared first to give
    // him the full time after a revival.
    m_bImmortal = false;
    setHeroImmortal(REVIVE_IMMORTAL_SECONDS);
    m_bCanShoot = true;
    m_bResponsive = true;
    m_bKnockable = true;
    if (m_ptrWeapon) m_ptrWeapon->m_bCanFire = true;
    playHeroAnimation();
    refillDashboard();
    if (BattleLayer* layer = battleLayer()) layer->refreshMonsterStateWhenHeroRevive();
    BATTLE_LOG("hero_state", {{"from", static_cast<int>(before)}, {"to", static_cast<int>(ARMATURE_STAND)}});
    BATTLE_LOG("hero_revived", {{"hp", m_nHP}, {"mp", m_nMP}});
}

// ============================================================================================
// The main menu
// ============================================================================================

void Hero::resetInMainMenu() {
    if (engine::Armature* armature = getCurrentArmature()) armature->stop();
    // Has to come before the hero leaves his parent, because the cannon and the preview effects
    // are looked for among that parent's children. The removal is done without cleanup, so the
    // hero can be put on a scene again.
    resetBuffCannonAtomInMainMenu();
    stopAllActions();
    unscheduleUpdate();
    removeFromParentAndCleanup(false);
}

// Takes back what a skill preview may have left around the hero: the cannon goes home hidden, and
// flame and atom bomb effects are removed. Each search returns one child, so it is repeated until
// none with the tag is left.
void Hero::resetBuffCannonAtomInMainMenu() {
    engine::Armature* cannon = getArmature(ARMATURE_CANNON);
    if (cannon && cannon->isVisible()) {
        cannon->stop();
        cannon->stopAllActions();
        cannon->setVisible(false);
        cannon->setOpacity(255);
        if (cannon->getParent() != this) {
            engine::RefPtr<engine::Armature> keep(cannon);
            cannon->removeFromParentAndCleanup(false);
            addChild(cannon);
            cannon->setPosition(0.f, 0.f);
        }
    }
    m_bAtomPreviewShown = false;
    if (engine::Node* parent = getParent()) {
        while (engine::Node* effect = parent->getChildByTag(FLAME_BULLET_TAG))
            effect->removeFromParentAndCleanup(true);
        while (engine::Node* effect = parent->getChildByTag(ATOM_PREVIEW_TAG))
            effect->removeFromParentAndCleanup(true);
    }
    BuffSkill::resetBuff();
}

// An id of 0 means that no loop is playing. It is reset after the stop, so calling this twice is
// harmless and a stale id is not stopped later.
void Hero::stopLoopSound() {
    if (!m_nLoopSoundId) return;
    engine::Audio::getInstance().stopEffect(m_nLoopSoundId);
    m_nLoopSoundId = 0;
}

// Used in the menu, where the circle has to follow the body as its place differs from pose to
// pose. A circle on another parent is not touched.
void Hero::followBuffCircle() {
    engine::Sprite* circle = BuffSkill::s_ptrBuffCircle;
    if (!circle || circle->getParent() != this) return;
    switch (m_eState) {
    case ARMATURE_STAND:
        circle->setPositionX(0.f);
        break;
    case ARMATURE_BUFF:
        circle->setPositionX(10.f);
        break;
    case ARMATURE_BBQ:
        circle->setPositionX(18.f);
        break;
    case ARMATURE_GUN_SKILL:
        circle->setPositionX(37.f);
        break;
    default:
        break;
    }
}

// ============================================================================================
// What the hero asks of the battle and the menu
// ============================================================================================

BattleLayer* Hero::battleLayer() const {
    return BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
}

bool Hero::isMainMenuChild() const {
    const engine::Node* menu = MainMenu::s_ptrMainMenu;
    if (!menu) return false;
    for (const engine::Node* node = getParent(); node; node = node->getParent())
        if (node == menu) return true;
    return false;
}

void Hero::refreshDashboard(bool hp) {
    BattleDashBoard* dashboard =
        BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrDashBoard : nullptr;
    if (!dashboard) return;
    if (hp)
        dashboard->updateHP();
    else
        dashboard->updateMP();
}

void Hero::refillDashboard() {
    BattleDashBoard* dashboard =
        BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrDashBoard : nullptr;
    if (!dashboard) return;
    dashboard->refillAfterRevive();
    // Undoes the switch-off at the end of the DEATH pose, so the game can be paused again after a
    // revival.
    setPauseButtonEnabled(true);
}

void Hero::setPauseButtonEnabled(bool enabled) {
    BattleDashBoard* dashboard =
        BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrDashBoard : nullptr;
    if (!dashboard) return;
    if (dashboard->m_ptrPauseButton) dashboard->m_ptrPauseButton->setTouchEnabled(enabled);
    if (dashboard->m_ptrPauseEnlarge) dashboard->m_ptrPauseEnlarge->setTouchEnabled(enabled);
}

// The answer tells the caller whether the icon was put on the field; false means that it has no
// parent from here.
bool Hero::addBuffIcon(engine::Sprite* icon) {
    BattleField* field = BattleField::s_ptrBattleField;
    if (!icon || !field) return false;
    field->addChild(icon, 1);
    return true;
}
bool Hero::smashMonsters(bool powerCannon) {
    BattleLayer* layer = battleLayer();
    if (!layer) return false;
    bool hit = false;
    // A smash may kill, and a kill leaves the list: walk a copy.
    const std::vector<Monster*> monsters = layer->getMonsters();
    for (Monster* monster : monsters) {
        if (powerCannon) {
            engine::Armature* cannon = getArmature(ARMATURE_CANNON);
            const engine::Point at = cannon ? cannon->getPosition() : getPosition();
            const engine::Size size = cannon ? cannon->getContentSize() : engine::Size{};
            // The call stands before "|| hit" on purpose. Written the other way round, the first
            // monster hit would keep the rest from being smashed at all.
            hit = monster->beSmashedByPowerCannon(at, size) || hit;
        } else {
            hit = monster->beSmashedBySkillGun() || hit;
        }
    }
    return hit;
}

namespace {

// Null for a skill that is not an attack, and for an attack without a weapon. The helpers below
// then do nothing, so callers can pass any skill.
SkillWeapon* weaponOf(Skill* skill) {
    auto* attack = dynamic_cast<AttackSkill*>(skill);
    return attack ? attack->getSkillWeapon() : nullptr;
}

ControlButtonPanel* controlPanel() {
    return BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrControlPanel : nullptr;
}

} // namespace

void Hero::fireSkillWeapon(Skill* skill, const std::string& eventName) {
    if (SkillWeapon* weapon = weaponOf(skill)) weapon->fire(eventName.c_str());
}

// Closes what the skill left open when its pose ends. The atom bomb does the opposite of the
// others: it is this end that fires it, after the cast.
void Hero::finishSkillWeapon(Skill* skill) {
    SkillWeapon* weapon = weaponOf(skill);
    if (!weapon) return;
    switch (skill->getSkillType()) {
    case Skill::Atom_Bomb:
        weapon->atomBombFire();
        break;
    case Skill::Flame_Gun:
    case Skill::Black_Hole:
        weapon->dismissBullet();
        break;
    case Skill::BBQ:
        if (BattleLayer* layer = battleLayer()) layer->BBQFinished();
        break;
    default:
        break;
    }
}

void Hero::kickForBBQ(Skill* skill) {
    if (SkillWeapon* weapon = weaponOf(skill)) weapon->BBQKick();
}

void Hero::fireAtomBombPreview(Skill* skill) {
    if (SkillWeapon* weapon = weaponOf(skill)) weapon->atomBombFirePreview();
}

void Hero::showSkillFireEffect(Skill* skill, bool last) {
    if (ControlButtonPanel* panel = controlPanel(); panel && skill) panel->skillFireEffect(skill, last);
}

void Hero::askShootButtonToContinue(bool& flag) {
    if (ControlButtonPanel* panel = controlPanel()) panel->handleContinueShoot(flag);
}

// Tells Run that the player has let go of the shoot button after a long press, so the hero may
// stop firing and simply run. The mark is cleared with a true answer, so one release is reported
// once.
bool Hero::runAnyWayDuringShoot() {
    ControlButtonPanel* panel = controlPanel();
    auto* button = panel ? dynamic_cast<TouchableSprite*>(panel->getChildByTag(SHOOT_BUTTON_TAG)) : nullptr;
    if (!button) return false;
    if (!button->m_bLongPress || !button->isButtonUp()) return false;
    button->m_bLongPress = false;
    return true;
}

Weapon* Hero::menuPreviewGun() const {
    // The gun tab's preview shoots only while that tab is the one shown.
    const MainMenu* menu = MainMenu::s_ptrMainMenu;
    return menu && menu->m_bGunTabActive ? HeroArmatureUtil::getPreviewGun() : nullptr;
}
Skill* Hero::menuPreviewSkill() const {
    return HeroArmatureUtil::getPreviewSkill();
}
bool Hero::isMenuSkillPreviewActive() const {
    return HeroArmatureUtil::s_bSkillPreviewBusy;
}
bool Hero::isInMonsterReach(Monster* monster) const {
    return monster->isHeroInAttackRange();
}
Grenade* Hero::createGrenade() {
    return Grenade::create("grenade.png");
}
void Hero::dismissGrenade(Grenade* grenade) {
    grenade->dismiss();
}
