// GalleryApp: the application delegate that shows the engine gallery.
#pragma once

#include "engine/app/AppDelegate.h"

namespace gravok::gallery {

class GalleryApp final : public engine::AppDelegate {
public:
    enum class Page { Nodes, Widgets };
    explicit GalleryApp(Page first = Page::Nodes) : m_first(first) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    Page m_first;
};

} // namespace gravok::gallery
