/*
 * Stores the start language and, when asked, registers a factory for the first scene.
 */
#include "FirstScene.h"

#include "AppOptions.h"
#include "battle/QuickBattle.h"
#include "core/Cover.h"
#include "core/Hooks.h"
#include "engine/node/Scene.h"
#include "menu/MainMenu.h"

namespace gravok::app {

void chooseFirstScene(const AppOptions& options) {
    Cover::setStartLanguage(options.english ? Cover::LANGUAGE_ENGLISH : Cover::LANGUAGE_CHINESE);
    // A menu opened straight from the options meets no title to store the language.
    Cover::s_currentLanguage = Cover::startLanguage();
    // The menu wins when both are given; with neither, no factory is set.
    if (options.menuTab >= 0) {
        // The factories capture plain copies, so they do not depend on options staying alive.
        Hooks::setFirstScene([tab = options.menuTab] {
            engine::Scene* scene = MainMenu::createScene();
            if (MainMenu* menu = MainMenu::s_ptrMainMenu) menu->openTab(static_cast<MainMenu::Tab>(tab));
            return scene;
        });
    } else if (options.battle) {
        Hooks::setFirstScene([skill = options.autoplay, revive = options.autoplayRevive] {
            return QuickBattle::createScene(static_cast<float>(skill), revive);
        });
    }
}

} // namespace gravok::app
