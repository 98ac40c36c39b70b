// QuickBattle: a battle started straight from the command line (desktop play, the simulator), with what the
// loading screen would have loaded.
#pragma once

namespace engine {
class Scene;
}

// Until the title and the menu lead into a battle, `gravok --battle` and `gravok-sim --battle`
// start one at the profile's stage: the battle's sheets and skeletal animations are loaded here
// (the loading screen's lists), the profile is handed a hero as the menu would, and with
// `autoplay` the scripted player joins the battle.
class QuickBattle {
public:
    // The sheets the menu and the battle have loaded by the time a battle begins.
    static constexpr const char* SHEETS[] = {
        "Weapon/Weapon.plist",
        "Battle/atom_effect.plist",
        "Hero/Buff/BuffEffect.plist",
        "ControlButton/HeroControl.plist",
        "Battle/bleeding.plist",
        "Battle/common_effect.plist",
        "BattleField_UIBottom_1/BattleField_UIBottom0.plist",
        "Battle/monster_coin.plist",
        "Weapon/grenade_explode.plist",
        "ReviveLayer/ReviveLayer0.plist",
        "Weapon/LaserBullet0.plist",
        "Monster/zombie/zombie.plist",
        "Monster/goblin/goblin.plist",
        "Monster/ghost/monster_ghost.plist",
        "Monster/vampire/monster_vampire.plist",
        "Monster/naga/monster_naga.plist",
        "Monster/naga/naga_effect.plist",
        "Monster/laser/monster_laser1.plist",
        "Monster/laser/monster_laser2.plist",
        "Monster/boss/monster_boss1.plist",
        "Monster/boss/monster_boss2.plist",
        "Monster/dragon/monster_dragon1.plist",
        "Monster/dragon/monster_dragon2.plist",
        "Monster/dragon/dragon_effect.plist",
        "Monster/iceDragon/ice_effect.plist",
    };
    static constexpr const char* ARMATURES[] = {
        "Monster/boss/dyem_gj.ExportJson",
        "Weapon/LaserBullet.ExportJson",
    };

    // The battle scene. With an `autoplaySkill` from 0 to 1 the scripted player fights it (paying
    // for a revive when `acceptRevive`); below 0 a person plays.
    static engine::Scene* createScene(float autoplaySkill, bool acceptRevive);
    // Loads SHEETS and ARMATURES (each once); what the pack lacks is skipped.
    static void loadResources();
};
