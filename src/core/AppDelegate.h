// AppDelegate: the application handler the engine calls at launch and between background and foreground.
#pragma once

#include "engine/app/AppDelegate.h"

namespace engine {
class Scene;
}

class AppDelegate final : public engine::AppDelegate {
public:
    AppDelegate() = default;
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    static constexpr double FRAME_INTERVAL = 1.0 / 60.0;
    static constexpr const char* TITLE_MUSIC = "Audio/title.ogg";
    // The pause-time update that applies the host's store results, one per step.
    static constexpr const char* HOST_RESULTS_KEY = "host results";

    // Launch: the dumps of earlier runs, the frame interval, the profile with every catalogue
    // (ProfileStartup: tried again when its files cannot be read), the host's results, then the
    // first scene.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    bool hasEnteredBackground() const { return m_bEnteredBackground; }

private:
    // Once the profile has loaded: the host's results start to flow.
    void takeHostResults();

    bool m_bEnteredBackground = false;
};
