// HeroArmatureUtil: the hero's fifteen pose armatures, their bones per gun, and the menu's previews.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

#include <span>
#include <utility>
#include <vector>

namespace engine {
class Armature;
} // namespace engine
class Hero;
class Skill;
class Weapon;

class HeroArmatureUtil {
public:
    // One bone of a rule and whether it shows while a hand gun is held (any other gun inverts it).
    using BoneRule = std::vector<std::pair<const char*, bool>>;

    // The animation names and anchors, by Hero::ArmatureState 0..14.
    static constexpr const char* ARMATURE_NAMES[15] = {
        "daiji",        "zhanzhedashouqiangpao",
        "ui1",          "ui2",
        "ui3",          "buff",
        "bbq",          "shuaiqiang",
        "zhaohuan",     "daqiangpao",
        "pao",          "beiji",
        "siwang",       "victory",
        "throwGrenade",
    };
    static const engine::Vec2 ARMATURE_ANCHORS[15];
    // The files the loading screen reads them from, by state.
    static constexpr const char* ARMATURE_FILES[15] = {
        "Hero/StandBy/daiji.ExportJson",
        "Hero/Shoot/zhanzhedashouqiangpao.ExportJson",
        "Hero/UI/ui1.ExportJson",
        "Hero/UI/ui2.ExportJson",
        "Hero/UI/ui3.ExportJson",
        "Hero/Buff/buff.ExportJson",
        "Hero/BBQ/bbq.ExportJson",
        "Hero/TopGun/shuaiqiang.ExportJson",
        "Hero/LaserCannon/zhaohuan.ExportJson",
        "Hero/Shoot/daqiangpao.ExportJson",
        "Hero/Run/pao.ExportJson",
        "Hero/Attacked/beiji.ExportJson",
        "Hero/Dead/siwang.ExportJson",
        "Hero/Victory/victory.ExportJson",
        "Hero/ThrowGrenade/throwGrenade.ExportJson",
    };

    // The hero being dressed; set by init.
    static Hero* s_ptrHero;

    // The menu's preview state, which only the hero preview reads and writes: the skill the
    // skill tab previews (its list position, -1 none) and whether that preview runs, the gun the
    // gun tab previews (-1 none; its shots fire only then), and the preview's projectiles.
    static int s_nPreviewSkill;
    static bool s_bSkillPreviewBusy;
    static int s_nPreviewGun;
    static std::vector<engine::WeakRef<engine::Node>> s_previewBullets;

    // The menu armatures 0..8, dressed for the hero's gun, with their callbacks.
    static void init(Hero* hero);
    // The battle armatures 9..14.
    static void init2();
    static void initArmature(int count, int first, std::span<const char* const> names,
                             std::span<const engine::Vec2> anchors);

    // The bone rules of armatures 0 and 1 for `weapon` (the muzzle rule included).
    static void setArmatureAccordingToWeaponType(Weapon* weapon);
    // The bone rules of armatures 9..12 for the hero's current gun.
    static void setArmatureAccordingToWeaponType2();
    static void setArmatureBone(engine::Armature* armature, const BoneRule& rule, Weapon* weapon);
    // For gun type `typeAsIs` every bone takes its flag, for `typeInverted` the inverse, else nothing.
    static void setShootBoneState(engine::Armature* armature, const BoneRule& rule, int typeAsIs,
                                  int typeInverted, Weapon* weapon);
    // The rule of a pose, empty for poses without one.
    static const BoneRule& boneRule(int state);

    // The menu's previews: the hero tab, the gun tab and the skill tab.
    static void showHeroPreview(engine::Node* image);
    static void showHeroWeaponFire(int index, engine::Node* image, engine::Node* label);
    static void showHeroSkill(int skillIndex, engine::Node* image, engine::Node* label);
    static engine::Vec2 getPrevFramePosition(engine::Node* image, engine::Node* label);
    // Hides every projectile of the preview and forgets them (they go when their flight ends).
    static void dismissPreviewBullets();
    // A projectile fired by the menu's hero joins the preview's list.
    static void addPreviewBullet(engine::Node* bullet);
    static Skill* getPreviewSkill();
    static Weapon* getPreviewGun();

    // Drops a pose's sheets from the frame cache and its armature from the hero.
    static void clear(int state, const char* sheet1, const char* sheet2);
    // Drops all fifteen armatures and the cache of loaded armature data.
    static void release();

    static void resetStatics();
};
