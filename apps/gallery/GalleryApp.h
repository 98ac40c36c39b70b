// GalleryApp: the application delegate that shows the engine gallery.
#pragma once

#include "engine/app/AppDelegate.h"

namespace engine {
class Scene;
}

namespace gravok::gallery {

class GalleryApp final : public engine::AppDelegate {
public:
    enum class Page { Nodes, Widgets };
    explicit GalleryApp(Page first = Page::Nodes) : m_first(first) {}

    // The gallery's first scene with the design resolution and music it wants: what
    // launching runs, and what the game's start-up shows first until the title screen exists.
    static engine::Scene* createFirstScene(Page page);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    Page m_first;
};

} // namespace gravok::gallery
