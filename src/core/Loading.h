// Loading: the loading overlay laid over the scene being left while the next scene's pictures and animations load.
#pragma once

#include "engine/base/AsyncRequest.h"
#include "engine/base/Ref.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/Scene.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Scene;
class Layer;
class Sprite;
class Text;
class Texture;
} // namespace engine

// A pass: the scene being left gets the cover backdrop and this overlay on top of everything,
// the overlay asks the engine for the next scene's textures (their sheets follow each one as it
// arrives) and skeletal animations in the background, and once every request has answered it
// replaces the running scene (the main menu with the slide-in, the battle without). The overlay
// goes with the scene it lies on. While it exists, the title, the menu and the battle ignore the
// back key, and touches end on it.
class Loading : public engine::ColorLayer {
public:
    enum LoadingLayer {
        TITLE_TO_MAIN_MENU = 0,
        MAIN_MENU_TO_BATTLE = 2,
        BATTLE_TO_MAIN_MENU = 3,
    };

    static constexpr int BACKDROP_Z = 1979311;
    static constexpr int OVERLAY_Z = 1979312;
    static constexpr uint8_t OVERLAY_OPACITY = 200;
    static constexpr const char* BACKDROP = "chinese/cover_bg.jpg";
    static constexpr const char* STUDIO_LOGO = "Cover/studio_logo.png";
    static constexpr const char* STAGE_START_SOUND = "Audio/ui/stage_start.ogg";
    static constexpr const char* TIP_FONT_EN = "Fonts/CooperBlkBT.ttf";
    static constexpr int MONSTER_GROUPS = 9;
    // Stages from which the battle pass adds the demon's attack effect and the laser beam.
    static constexpr int DEMON_EFFECT_FROM_STAGE = 30;
    static constexpr int LASER_FROM_STAGE = 21;
    static constexpr int SKILL_LASER_CANNON = 10;
    static constexpr int SKILL_POWER_CANNON = 11;
    static constexpr const char* DEMON_EFFECT_ARMATURE = "Monster/boss/dyem_gj.ExportJson";
    static constexpr const char* LASER_ARMATURE = "Weapon/LaserBullet.ExportJson";

    // The overlay while it exists, otherwise null.
    static Loading* s_ptrLoading;
    // True only while the main menu is being reached from a finished or abandoned battle.
    static bool s_bIsBattleFieldToMainMenu;

    // The resource lists (textures; each one's sheet lies beside it as .plist).
    static const std::vector<std::string> s_vMainMenuResource;
    static const std::vector<std::string> s_vMainMenuArmatures;
    static const std::vector<std::string> s_vBattleFieldResource;
    static const std::vector<std::string> s_vBattleFieldArmatures;
    static const std::vector<std::vector<std::string>> s_vBattleFieldMonsterResource;

    static Loading* create();
    // Lays a pass of `kind` over `layer`, the layer of the scene being left.
    static void loading(LoadingLayer kind, engine::Layer* layer);
    // What the battle pass asks for at the profile's stage and with the hero's skills: the
    // skeletal animations, then the monster groups' textures (groups 0 to the number of kinds
    // the stage brings, at most 8), then the battle's own.
    static std::vector<std::string> battleArmatures();
    static std::vector<std::string> battleTextures();

    bool init() override;
    ~Loading() override;
    void onExit() override;
    void update(float dt) override;

    void enterMainMenu();
    void enterBattleField();
    void mainmenuResourceLoaded(engine::Texture* texture);
    void battleFieldResourceLoaded(engine::Texture* texture);
    void armatureInMainMenuLoaded(float progress);
    void armatureInBattleLoaded(float progress);
    // Loads the sheet of every file of `files` whose cached texture is `texture`.
    static void createSpriteFrameFromTexture2D(engine::Texture* texture, const std::vector<std::string>& files);
    void createTip(const std::string& text);
    // The one place that places the overlay, its backdrop and the studio logo for the visible
    // size: when it is made and whenever the screen changes shape.
    void layoutScreen();

    LoadingLayer m_eKind = TITLE_TO_MAIN_MENU;
    int m_nMainMenuLoaded = 0;
    int m_nBattleLoaded = 0;
    int m_nMonsterTextures = 0;
    int m_nEarlyTextures = 0;  // the battle's early pictures (BattleField::earlyTextures), also awaited

    // The menu's fight and the battle's ways out lead through a pass from now on, and the
    // battle asks whether an overlay is up (the launch installs them).
    static void installPasses();

    // Both statics back to their start values (GameStatics).
    static void resetStatics();

    // A new main menu, or, when it met a damaged layout, the title saying so (Notice).
    static engine::Scene* menuOrTitle();

    Loading() = default;

private:
    void requestTexture(const std::string& file, void (Loading::*arrival)(engine::Texture*));
    void requestArmature(const std::string& file, void (Loading::*arrival)(float));
    void noteDamaged(const std::string& file);
    // Requests still on their way when the overlay goes must not call back into it.
    std::vector<engine::AsyncRequest> m_vRequests;
    bool m_bMainMenuArmaturesArrived = false;
    bool m_bBattleArmaturesArrived = false;
    bool m_bReplaced = false;
    // The menu (or the title), built on the frame everything arrived and slid in on the next:
    // its construction and its entry are two frames' work.
    engine::RefPtr<engine::Scene> m_ptrNextScene;
    std::string m_damagedFile; // the first file of the pass that is there but does not load
    // The backdrop and the studio logo lie under the overlay, on the layer being left.
    engine::Sprite* m_ptrBackdrop = nullptr;
    engine::Sprite* m_ptrStudioLogo = nullptr;
    engine::Text* m_ptrTip = nullptr;
    // The tip's one line, as wide and as tall as its text.
    float m_fTipWidth = 0.f;
    float m_fTipLineHeight = 0.f;
    static constexpr float TIP_Y = 45.f;
    static constexpr float TIP_SIDE_MARGIN = 20.f;
    // The spinner's pictures and where each sits from the middle of the screen.
    std::vector<std::pair<engine::Node*, engine::Vec2>> m_vCentred;
};
