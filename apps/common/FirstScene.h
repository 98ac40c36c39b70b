// FirstScene: the scene a program opens on, from its options, the same in every program.
#pragma once

namespace gravok::app {

struct AppOptions;

// Sets the language the title starts in (and the menu, for a menu opened straight away) and, for
// --menu or --battle, the first scene in place of the title. Call before the game's native
// initialisation.
void chooseFirstScene(const AppOptions& options);

} // namespace gravok::app
