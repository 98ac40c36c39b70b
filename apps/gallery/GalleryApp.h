// GalleryApp: the application delegate that shows the engine gallery.
#pragma once

#include "engine/app/AppDelegate.h"

namespace gravok::gallery {

class GalleryApp final : public engine::AppDelegate {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace gravok::gallery
