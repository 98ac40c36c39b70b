// Director: runs the current scene, steps the frame, fits the design resolution to the screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/director/ResolutionPolicy.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace engine {

class ActionManager;
class Engine;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class SceneTransition {
    None,
    // The new scene slides in from the right edge over SLIDE_IN_DURATION; the old one stays put.
    SlideInFromRight,
};

// Create the director on the main thread as soon as the engine exists (the platform and the test
// harness do): other threads call runOnMainThread(), and creating a service lazily from another
// thread would race with the main thread. Everything else is main thread only.
class Director {
public:
    static constexpr float SLIDE_IN_DURATION = 0.4f;

    explicit Director(Engine& engine);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    // Safe from any thread once the director exists.
    static Director& getInstance();

    // --- scenes ---------------------------------------------------------------------------
    // The first scene, without a transition (takes effect at once).
    void runWithScene(Scene* scene);
    // Replaces the running scene. Called during a step, the switch happens at the end of that
    // step (so the old scene finishes its frame); outside a step it happens at once. A newer
    // call before the switch wins. Touches are not delivered while a slide-in runs.
    void replaceScene(Scene* scene, SceneTransition transition = SceneTransition::None);
    Scene* getRunningScene() const { return m_running.get(); }
    bool isInTransition() const { return m_outgoing.get() != nullptr; }

    // --- the frame ------------------------------------------------------------------------
    // One frame: drain the main-thread queue; deliver the background loads that are ready (the
    // task runner's fixed point); unless paused, timers and updates then actions
    // (dt times the time scale) and the running slide-in, and while paused the pause-time
    // updates alone; a pending scene switch; the autorelease pool.
    void step(float dt);
    // Draws the running scene (and, during a slide-in, the outgoing one under it).
    void drawScene(Renderer& renderer);
    // In place of drawScene when nobody will look at the frame (a simulation): the same scenes
    // are walked and left as a draw leaves them, nothing is drawn.
    void visitSceneUndrawn();
    uint64_t getFrameCount() const { return m_frames; }
    // Unscaled seconds stepped so far (paused frames included).
    double getTotalTime() const { return m_totalTime; }

    // Paused: no timer, update, action or transition advances; touches and keys are still
    // delivered, the main-thread queue still drains and pause-time updates still run.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    void setTimeScale(float scale);
    float getTimeScale() const;

    // Thread-safe; `fn` runs at the start of the next step, in order of posting.
    void runOnMainThread(std::function<void()> fn);

    // The frame loop, as the platform sees it: interval between frames and stop/start (the app
    // in the background). The director does not time itself; the platform reads these.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Asks the platform to end the app after the current frame.
    void end() { m_ended = true; }
    bool hasEnded() const { return m_ended; }
    // Takes every scene down (exit, cleanup, release) and drops queued work and background
    // loads; the platform calls it before the engine's services go away, the destructor does
    // it too.
    void purge();

    // --- screen geometry ------------------------------------------------------------------
    // The drawable size in pixels. Until a design resolution is set, one unit is one pixel. A
    // size that changes the visible size (a window resized, a phone turned) tells every
    // lifecycle listener AppEvent::ScreenResized once the new geometry holds, so that the
    // running screen lays itself out again.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolution(const Size& design, ResolutionPolicy policy);
    const Size& getDesignResolution() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    // The design-space rectangle the screen shows: origin (0, 0) under every policy.
    const Size& getVisibleSize() const { return m_visibleSize; }
    Vec2 getVisibleOrigin() const { return {}; }
    const Size& getWinSize() const { return m_visibleSize; }
    // Where the design size lies in the visible rectangle: centred on the free side (the whole
    // visible rectangle when the screen has the design's shape). Without a design resolution,
    // the visible rectangle.
    Rect getDesignArea() const;
    // Pixels per design unit.
    float getContentScale() const { return m_scale; }
    // A point in pixels with y down from the top (window coordinates) to design units, y up.
    Vec2 convertFrameToDesign(const Vec2& framePoint) const;

private:
    void applyPendingScene();
    void startScene(Scene* scene, SceneTransition transition);
    void advanceTransition(float dt);
    void finishTransition();
    void updateVisibleSize();

    Engine& m_engine;
    Scheduler& m_scheduler;
    ActionManager& m_actions;
    EventDispatcher& m_events;

    RefPtr<Scene> m_running;
    RefPtr<Scene> m_outgoing;  // the old scene during a slide-in
    RefPtr<Scene> m_pending;
    SceneTransition m_pendingTransition = SceneTransition::None;
    bool m_hasPending = false;
    double m_transitionElapsed = 0.0;
    float m_transitionWidth = 0.f;

    bool m_inStep = false;
    bool m_paused = false;
    bool m_animating = true;
    bool m_ended = false;
    double m_animationInterval = 1.0 / 60.0;
    uint64_t m_frames = 0;
    double m_totalTime = 0.0;

    Size m_frameSize;
    Size m_designSize;
    Size m_visibleSize;
    ResolutionPolicy m_policy = ResolutionPolicy::FixedWidth;
    bool m_hasDesign = false;
    float m_scale = 1.f;

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    std::vector<std::function<void()>> m_draining;

    static std::atomic<Director*> s_instance;
};

} // namespace engine
