// Loading: the face of the loading overlay: its kinds of pass and the statics other folders read.
#pragma once

// The overlay itself (a colour layer laid over the scene being left, which loads the next
// scene's pictures and animations and then replaces the scene) is built with the loading
// screen; the start-up, the title, the menu and the battle only need what is here.
class Loading {
public:
    enum LoadingLayer {
        TITLE_TO_MAIN_MENU = 0,
        MAIN_MENU_TO_BATTLE = 2,
        BATTLE_TO_MAIN_MENU = 3,
    };

    // The overlay while it exists, otherwise null: the title, the menu and the battle ignore
    // the back key while it is set.
    static Loading* s_ptrLoading;
    // True only while the main menu is being reached from a finished or abandoned battle.
    static bool s_bIsBattleFieldToMainMenu;

    // Both back to their start values (GameStatics).
    static void resetStatics();
};
