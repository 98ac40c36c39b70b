// Hooks: every late-bound piece the game calls without knowing who provides it, in one place.
#pragma once

#include <functional>

class CrashCapture;
class HostBridge;

namespace engine {
class Scene;
}

// Two kinds of hook live here. The platform's (the host, the crash capture layer, another first
// scene) are set once at start-up, before the engine runs, and
// survive GameStatics::resetAll. The scenes' (the battle query, the focus handler) are set by a
// scene while it exists and taken back when it goes; resetStatics clears them.
class Hooks {
public:
    // --- the host: platform/jni or platform/desktop; nullptr removes it. With none, every
    // host call is dropped, like a host that lacks the method. Any thread.
    static void setHost(HostBridge* host);
    static HostBridge* host();

    // --- crash capture: platform/crash, read by CrashDump at native initialisation.
    static void setCaptureLayer(CrashCapture* capture);
    static CrashCapture* captureLayer();

    // --- the scene launching shows first: the title screen, unless a program asks for another
    // (the desktop's quick battle). A factory that returns null leaves an empty scene.
    using SceneFactory = std::function<engine::Scene*()>;
    static void setFirstScene(SceneFactory factory);
    static engine::Scene* createFirstScene();
    // Whether the first scene is the title (no program asked for another).
    static bool firstSceneIsTitle();

    // --- whether a battle is up, for the sound limiter: the battle scene installs "my
    // singleton is not null" while it exists. With none installed no battle runs.
    using BattleQuery = bool (*)();
    static void setBattleQuery(BattleQuery query);
    static bool isBattleUp();

    // --- what losing the window focus does: the battle scene installs its pause while it
    // exists; without one the background music is stopped.
    using FocusLostHandler = void (*)();
    static void setFocusLostHandler(FocusLostHandler handler);
    static FocusLostHandler focusLostHandler();

    // The scenes' hooks back to none (GameStatics); the platform's stay.
    static void resetStatics();
};
