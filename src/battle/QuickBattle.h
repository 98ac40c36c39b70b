// QuickBattle: a battle started straight from the command line (desktop play, the simulator), with what the
// loading screen would have loaded.
#pragma once

namespace engine {
class Scene;
}

// Until the title and the menu lead into a battle, `gravok --battle` and `gravok-sim --battle`
// start one at the profile's stage: the skeletal animations the loading screen would bring are
// loaded here, the profile is handed a hero as the menu would, and with an autoplay skill the
// scripted player joins the battle.
class QuickBattle {
public:
    // The skeletal animations the loading screen brings for a battle beside the hero's (the
    // battle scene loads its sheets itself when they are missing).
    static constexpr const char* ARMATURES[] = {
        "Monster/boss/dyem_gj.ExportJson",
        "Weapon/LaserBullet.ExportJson",
    };

    // The battle scene. With an `autoplaySkill` from 0 to 1 the scripted player fights it (paying
    // for a revive when `acceptRevive`); below 0 a person plays.
    static engine::Scene* createScene(float autoplaySkill, bool acceptRevive);
    // Loads the battle's missing sheets and ARMATURES (each once); what the pack lacks is skipped.
    static void loadResources();
};
