/*
 * Builds the hero's armatures, routes their callbacks to the hero, shows or hides gun bones to
 * suit a weapon, and stages the menu previews. The work goes through one shared hero pointer: init
 * sets it and makes the menu poses, and init2 later adds the battle poses to that same hero. Pose
 * numbers tie it together, since one number picks the armature name, file, anchor, bone rule and
 * slot in the hero. The previews share a skill index, a gun index and a busy flag, which the
 * getters turn into catalogue entries.
 */
#include "battle/HeroArmatureUtil.h"

#include "battle/Hero.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/base/Log.h"
#include "engine/resource/SpriteFrameCache.h"

// Not owned. The functions here that need a hero do nothing while this is null, so init must come
// before init2 and the previews.
Hero* HeroArmatureUtil::s_ptrHero = nullptr;
// An index into the player's skills, -1 for none. It outlasts the preview; the busy flag below
// tells whether that preview still counts as running.
int HeroArmatureUtil::s_nPreviewSkill = -1;
bool HeroArmatureUtil::s_bSkillPreviewBusy = false;
int HeroArmatureUtil::s_nPreviewGun = -1;
std::vector<engine::WeakRef<engine::Node>> HeroArmatureUtil::s_previewBullets;
static const GameStatics::Registration s_statics("HeroArmatureUtil", &HeroArmatureUtil::resetStatics);

// Indexed by pose number, in fractions of the armature's size: {0.72, 0.14} puts the anchor 72%
// across and 14% up. A new pose needs its entry at the matching place, because init and init2 cut
// this table at pose 9.
const engine::Vec2 HeroArmatureUtil::ARMATURE_ANCHORS[15] = {
    {0.72f, 0.14f},  {0.36f, 0.079f}, {0.35f, 0.063f}, {0.36f, 0.078f}, {0.66f, 0.062f},
    {0.53f, 0.08f},  {0.57f, 0.165f}, {0.65f, 0.12f},  {0.f, 0.f},      {0.41f, 0.08f},
    {0.59f, 0.039f}, {0.69f, 0.07f},  {0.8f, 0.12f},   {0.76f, 0.07f},  {0.6f, 0.07f},
};

void HeroArmatureUtil::resetStatics() {
    s_ptrHero = nullptr;
    s_nPreviewSkill = -1;
    s_bSkillPreviewBusy = false;
    s_nPreviewGun = -1;
    s_previewBullets.clear();
}

// Makes armatures for the poses from `first` on. `names` and `anchors` are already cut to start at
// that pose, so they are read with i while the hero's slot is first + i: with first = 9, i = 5
// fills slot 14.
void HeroArmatureUtil::initArmature(int count, int first, std::span<const char* const> names,
                                    std::span<const engine::Vec2> anchors) {
    Hero* hero = s_ptrHero;
    if (!hero) return;
    engine::ArmatureCache& cache = engine::ArmatureCache::getInstance();
    for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
        const int state = first + i;
        // The loading screen brings these in; a hero made without it (a test, a tool) reads
        // the file now rather than standing there empty.
        if (!cache.hasArmatureData(names[i]) && state < Hero::ARMATURE_COUNT)
            cache.addArmatureFile(ARMATURE_FILES[state]);
        engine::Armature* armature = engine::Armature::create(names[i]);
        // A failed creation costs only this pose: its slot is left as it was and the loop goes on.
        if (!armature) continue;
        if (i < static_cast<int>(anchors.size())) armature->setAnchorPoint(anchors[i]);
        armature->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        armature->setMovementEventCallback(
            [hero](engine::Armature* a, engine::MovementEventType type, const std::string& movement) {
                // The hero is captured as a plain pointer, so the armature must not play on after
                // the hero is gone.
                hero->animationEvent(a, type, movement);
            });
        hero->setArmature(state, armature);
        // The cannon is not a pose of the hero, so it stays hidden until something shows it.
        if (state == Hero::ARMATURE_CANNON) armature->setVisible(false);
    }
}

namespace {

void reportFrameEvents(Hero* hero, int state) {
    engine::Armature* armature = hero->getArmature(state);
    if (!armature) return;
    armature->setFrameEventCallback([hero](engine::Bone* bone, const std::string& name, int origin,
                                           int current) { hero->frameEvent(bone, name, origin, current); });
}

} // namespace

void HeroArmatureUtil::init(Hero* hero) {
    // Must be set first: initArmature and the weapon dressing below read the shared pointer, not
    // the parameter. Passing null just lets go of the hero.
    s_ptrHero = hero;
    if (!hero) return;
    initArmature(Hero::MENU_ARMATURE_COUNT, 0, std::span(ARMATURE_NAMES).first(Hero::MENU_ARMATURE_COUNT),
                 std::span(ARMATURE_ANCHORS).first(Hero::MENU_ARMATURE_COUNT));
    setArmatureAccordingToWeaponType(hero->m_ptrWeapon);
    // Only these menu armatures report key frames; the remaining ones report just their movement
    // events. Slots that were not built are skipped.
    for (int state :
         {Hero::ARMATURE_SHOOT, Hero::ARMATURE_GUN_SKILL, Hero::ARMATURE_BBQ, Hero::ARMATURE_CANNON})
        reportFrameEvents(hero, state);
}

void HeroArmatureUtil::init2() {
    Hero* hero = s_ptrHero;
    if (!hero) return;
    // 15 - 9 = 6 armatures, poses 9 to 14.
    constexpr int battleCount = Hero::ARMATURE_COUNT - Hero::MENU_ARMATURE_COUNT;
    initArmature(battleCount, Hero::MENU_ARMATURE_COUNT,
                 std::span(ARMATURE_NAMES).subspan(Hero::MENU_ARMATURE_COUNT, battleCount),
                 std::span(ARMATURE_ANCHORS).subspan(Hero::MENU_ARMATURE_COUNT, battleCount));
    setArmatureAccordingToWeaponType2();
    for (int state : {Hero::ARMATURE_RUN_SHOOT, Hero::ARMATURE_THROW_GRENADE})
        reportFrameEvents(hero, state);
}

// The flag beside a bone is the visibility it gets with a hand gun; any other gun gets the
// opposite. Poses without a rule get an empty one, which leaves their bones alone.
const HeroArmatureUtil::BoneRule& HeroArmatureUtil::boneRule(int state) {
    // Built on first use and kept: the bones that belong to the pistols (shown with a hand gun)
    // and to the long gun (hidden with a hand gun), pose by pose.
    static const BoneRule s_stand = {{"gun2", true}, {"gun3", true}, {"gun1", false}};
    static const BoneRule s_shoot = {{"gun2", true},      {"gun3", true},   {"hero2", true},
                                     {"texiao1_1", true}, {"TEXIAO", true}, {"gun1", false},
                                     {"hero1", false},    {"sdq", false},   {"shoupaotexiao", false}};
    static const BoneRule s_runShoot = {{"gun2", true},       {"gun3", true},       {"hero2", true},
                                        {"shouqiang1", true}, {"shouqiang2", true}, {"gun1", false},
                                        {"hero1", false},     {"sdq", false}};
    static const BoneRule s_run = {{"gun2", true},
                                   {"gun3", true},
                                   {"r_shouqiangshangshen", true},
                                   {"gun1", false},
                                   {"r_shoupaoshangshen", false}};
    static const BoneRule s_hit = {
        {"gun2", true}, {"gun3", true}, {"shou", true}, {"gun1", false}, {"pao", false}};
    static const BoneRule s_none;
    switch (state) {
    case Hero::ARMATURE_STAND:
    case Hero::ARMATURE_DEATH:
        return s_stand;
    case Hero::ARMATURE_SHOOT:
        return s_shoot;
    case Hero::ARMATURE_RUN_SHOOT:
        return s_runShoot;
    case Hero::ARMATURE_RUN:
        return s_run;
    case Hero::ARMATURE_HIT:
        return s_hit;
    default:
        return s_none;
    }
}

void HeroArmatureUtil::setArmatureBone(engine::Armature* armature, const BoneRule& rule, Weapon* weapon) {
    if (!armature || !weapon) return;
    const bool handGun = weapon->getWeaponType() == Weapon::Hand_Gun;
    // A bone shows when both sides agree. "gun1" is marked false: a hand gun gives true == false,
    // hidden, and a shot gun gives false == false, shown. Names the armature lacks are skipped.
    for (const auto& [name, withHandGun] : rule)
        if (engine::Bone* bone = armature->getBone(name)) bone->setDisplayVisible(handGun == withHandGun);
    if (s_ptrHero && armature == s_ptrHero->getArmature(Hero::ARMATURE_SHOOT)) {
        // The long guns' muzzles: the shot gun's blast or the rocket's flame.
        static const BoneRule s_muzzle = {{"sdq", true}, {"shoupaotexiao", false}};
        // Has to follow the loop above, which turns both muzzle bones on for every long gun. This
        // pass then leaves one: "sdq" for the shot gun, "shoupaotexiao" for the rocket launcher.
        // Other types keep the loop's result.
        setShootBoneState(armature, s_muzzle, Weapon::Shot_Gun, Weapon::Rocket_Launcher, weapon);
    }
}

// Applies the flags as written for one weapon type and inverted for the other; any third type
// changes nothing.
void HeroArmatureUtil::setShootBoneState(engine::Armature* armature, const BoneRule& rule, int typeAsIs,
                                         int typeInverted, Weapon* weapon) {
    if (!armature || !weapon) return;
    const int type = weapon->getWeaponType();
    if (type != typeAsIs && type != typeInverted) return;
    for (const auto& [name, flag] : rule)
        if (engine::Bone* bone = armature->getBone(name))
            bone->setDisplayVisible(type == typeAsIs ? flag : !flag);
}

// Takes the weapon as a parameter so that the menu can dress the hero for a gun that is not
// equipped. The battle counterpart below always uses the hero's own gun.
void HeroArmatureUtil::setArmatureAccordingToWeaponType(Weapon* weapon) {
    if (!s_ptrHero) return;
    for (int state : {Hero::ARMATURE_STAND, Hero::ARMATURE_SHOOT})
        setArmatureBone(s_ptrHero->getArmature(state), boneRule(state), weapon);
}

void HeroArmatureUtil::setArmatureAccordingToWeaponType2() {
    if (!s_ptrHero) return;
    Weapon* weapon = s_ptrHero->m_ptrWeapon;
    for (int state : {Hero::ARMATURE_RUN_SHOOT, Hero::ARMATURE_RUN, Hero::ARMATURE_HIT, Hero::ARMATURE_DEATH})
        setArmatureBone(s_ptrHero->getArmature(state), boneRule(state), weapon);
    if (engine::Armature* runShoot = s_ptrHero->getArmature(Hero::ARMATURE_RUN_SHOOT)) {
        // Backward legs and the rocket flame only ever show when the running shot asks for them.
        for (const char* name : {"xiashen2", "shoupaotexiao"})
            if (engine::Bone* bone = runShoot->getBone(name)) bone->setDisplayVisible(false);
    }
}

// Drops up to two sprite sheets, either of which may be null, and empties the pose's slot. Later
// getArmature calls for that pose give null, which callers have to expect.
void HeroArmatureUtil::clear(int state, const char* sheet1, const char* sheet2) {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    if (sheet1) frames.removeSpriteFramesFromFile(sheet1);
    if (sheet2) frames.removeSpriteFramesFromFile(sheet2);
    if (s_ptrHero) s_ptrHero->setArmature(state, nullptr);
}

void HeroArmatureUtil::release() {
    if (s_ptrHero)
        for (int state = 0; state < Hero::ARMATURE_COUNT; ++state)
            s_ptrHero->setArmature(state, nullptr);
    // Runs even without a hero, and empties the whole cache rather than just the hero's entries.
    engine::ArmatureCache::getInstance().removeAll();
}

// ============================================================================================
// The menu's previews
// ============================================================================================

engine::Vec2 HeroArmatureUtil::getPrevFramePosition(engine::Node* image, engine::Node* label) {
    if (!image || !s_ptrHero) return {};
    const engine::Vec2 imageAt = image->convertToWorldSpace(image->getAnchorPointInPoints());
    const engine::Size imageSize = image->getContentSize();
    engine::Armature* stand = s_ptrHero->getArmature(Hero::ARMATURE_STAND);
    const float standHeight = stand ? stand->getContentSize().height : 0.f;
    // For an image anchored at (200, 300), 100 x 120 in size, and a stand pose 150 high, this
    // gives x = 200 + 50 - 30 = 220 and y = 300 + 120 - 150 = 270.
    engine::Vec2 at{imageAt.x + imageSize.width / 2.f - 30.f, imageAt.y + imageSize.height - standHeight};
    if (label) {
        const engine::Vec2 labelAt = label->convertToWorldSpace(label->getAnchorPointInPoints());
        const float labelHeight = label->getContentSize().height;
        const float labelTop = labelAt.y + labelHeight;
        // Lifts the hero clear of a label that reaches above that point. With the label's top at
        // 310, y = 270 becomes 330, or 320 when the label is taller than 35.
        if (at.y < labelTop) at.y = labelTop + 20.f - (labelHeight > 35.f ? 10.f : 0.f);
    }
    return at;
}

namespace {

// Puts the hero at a world position, in its parent's space, shown at `scale`, and keeps its
// per-frame update (the menu's poses replay and follow on from there).
void placeHero(Hero* hero, const engine::Vec2& world, float scale) {
    engine::Node* parent = hero->getParent();
    // A node's position is relative to its parent, so the world point is converted first; without
    // a parent it is used as it is.
    hero->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    hero->setScale(scale);
    hero->setVisible(true);
    hero->scheduleUpdate();
}

engine::Vec2 worldAnchor(engine::Node* node) {
    return node->convertToWorldSpace(node->getAnchorPointInPoints());
}

} // namespace

void HeroArmatureUtil::showHeroPreview(engine::Node* image) {
    Hero* hero = s_ptrHero;
    if (!hero || !image) return;
    hero->setHeroState(Hero::ARMATURE_UI_2);
    placeHero(hero, worldAnchor(image) - engine::Vec2{18.f, 70.f}, 1.f);
    // Clearing the flag while keeping the skill index lets showHeroSkill start that same skill
    // afresh instead of taking it for still running.
    s_bSkillPreviewBusy = false;
    s_nPreviewGun = -1;
    hero->resetBuffCannonAtomInMainMenu();
}

void HeroArmatureUtil::showHeroWeaponFire(int index, engine::Node* image, engine::Node* label) {
    Hero* hero = s_ptrHero;
    if (!hero || !image) return;
    const engine::Vec2 at = getPrevFramePosition(image, label) - engine::Vec2{20.f, 0.f};
    // Stopped before the pose changes, because getCurrentArmature depends on the pose. A shot
    // already playing would otherwise count as playing and not start again for the new gun.
    if (engine::Armature* current = hero->getCurrentArmature()) current->stop();
    // Stored unchecked; getPreviewGun tests the range when the gun is asked for.
    s_nPreviewGun = index;
    hero->setHeroState(Hero::ARMATURE_SHOOT);
    placeHero(hero, at, 0.9f);
    s_bSkillPreviewBusy = false;
    hero->resetBuffCannonAtomInMainMenu();
}

void HeroArmatureUtil::showHeroSkill(int skillIndex, engine::Node* image, engine::Node* label) {
    Hero* hero = s_ptrHero;
    if (!hero || !image) return;
    hero->setVisible(true);
    // The running preview of this very skill goes on undisturbed.
    if (s_nPreviewSkill == skillIndex && s_bSkillPreviewBusy) return;
    const std::vector<Skill*>& skills = Player::getInstance()->m_vSkills;
    if (skillIndex < 0 || skillIndex >= static_cast<int>(skills.size())) return;
    Skill* skill = skills[static_cast<size_t>(skillIndex)];
    engine::Vec2 at = getPrevFramePosition(image, label);
    // Skill types numbered above MP_Buff stand 30 further left.
    if (skill->getSkillType() > Skill::MP_Buff) at.x -= 30.f;
    engine::Armature* current = hero->getCurrentArmature();
    // Together with the index check, this comes before any preview state changes, so a refused
    // request leaves the current preview as it was.
    if (!current || current->getMovementCount() == 0) return;
    current->stop();
    s_nPreviewGun = -1;
    // Index and flag are set before the pose and useSkill, so that code reached from those calls
    // already gets the new skill from getPreviewSkill.
    s_nPreviewSkill = skillIndex;
    s_bSkillPreviewBusy = true;
    hero->setHeroState(skill->getHeroState());
    skill->useSkill();
    placeHero(hero, at, 0.9f);
}

void HeroArmatureUtil::addPreviewBullet(engine::Node* bullet) {
    // Held weakly: the list does not keep a bullet alive, and one that has gone reads as null when
    // the list is dismissed.
    if (bullet) s_previewBullets.emplace_back(bullet);
}

void HeroArmatureUtil::dismissPreviewBullets() {
    // Hidden only: each goes by itself when its flight ends.
    for (const auto& bullet : s_previewBullets)
        if (engine::Node* node = bullet.get()) node->setVisible(false);
    s_previewBullets.clear();
    // Ends the gun preview too: getPreviewGun gives null until showHeroWeaponFire sets another
    // index.
    s_nPreviewGun = -1;
}

Skill* HeroArmatureUtil::getPreviewSkill() {
    const std::vector<Skill*>& skills = Player::getInstance()->m_vSkills;
    // Null for -1 and for an index past the list. A non-null result does not mean the preview is
    // still running, as the index is kept afterwards.
    if (s_nPreviewSkill < 0 || s_nPreviewSkill >= static_cast<int>(skills.size())) return nullptr;
    return skills[static_cast<size_t>(s_nPreviewSkill)];
}

Weapon* HeroArmatureUtil::getPreviewGun() {
    const std::vector<Weapon*>& guns = Player::getInstance()->m_vWeapons;
    if (s_nPreviewGun < 0 || s_nPreviewGun >= static_cast<int>(guns.size())) return nullptr;
    return guns[static_cast<size_t>(s_nPreviewGun)];
}
