// AppDelegate: the application handler the engine calls at launch and between background and foreground.
#pragma once

#include "engine/app/AppDelegate.h"

namespace engine {
class Scene;
}

class AppDelegate final : public engine::AppDelegate {
public:
    static constexpr double FRAME_INTERVAL = 1.0 / 60.0;
    static constexpr const char* TITLE_MUSIC = "Audio/title.ogg";

    // Launch: the frame interval, the profile with every catalogue, then the first scene.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    bool hasEnteredBackground() const { return m_bEnteredBackground; }

private:
    bool m_bEnteredBackground = false;
};
