/*
 * Runs the game a frame at a time and owns the scenes on show. A step runs posted work, finished
 * loads, timers, actions and any slide-in, and then makes the scene change requested meanwhile.
 * While m_inStep is set, replaceScene() with a scene running parks its request in m_pending;
 * outside a step it goes straight on to startScene(). During a slide-in m_running already names
 * the new scene, and a non-null m_outgoing marks the transition. The visible size and scale are
 * derived in updateVisibleSize(), which has to run after a change of frame size, design size or
 * policy.
 */
#include "engine/director/Director.h"

#include <cmath>

#include "engine/action/ActionManager.h"
#include "engine/app/Engine.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

std::atomic<Director*> Director::s_instance{nullptr};

Director::Director(Engine& engine)
    : m_engine(engine),
      m_scheduler(engine.service<Scheduler>()),
      m_actions(engine.service<ActionManager>()),
      m_events(engine.service<EventDispatcher>()) {
    // Pairs with the acquire load in getInstance(): a thread that sees this pointer also sees the
    // members initialised above.
    s_instance.store(this, std::memory_order_release);
}

Director::~Director() {
    purge();
    Director* self = this;
    // Swaps in null only if the pointer still names this director, so one registered later by
    // another director stays.
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

Director& Director::getInstance() {
    if (Director* director = s_instance.load(std::memory_order_acquire)) return *director;
    return Engine::get().service<Director>();
}

void Director::purge() {
    // Empties the member before the callbacks run, so a scene that asks the director during its
    // exit no longer finds itself there. The local reference keeps the scene alive until cleanup()
    // has returned.
    auto takeDown = [](RefPtr<Scene>& scene) {
        if (!scene) return;
        RefPtr<Scene> keep = std::move(scene);
        scene = nullptr;
        if (keep->isRunning()) {
            keep->onExitTransitionDidStart();
            keep->onExit();
        }
        keep->cleanup();
    };
    takeDown(m_outgoing);
    takeDown(m_running);
    m_pending = nullptr;
    m_hasPending = false;
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.clear();
    }
    m_engine.taskRunner().clear();
    // Comes last so that objects autoreleased by the exit callbacks above go too.
    AutoreleasePool::current().clear();
}

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::runWithScene: no scene given");
        return;
    }
    if (m_running || m_hasPending) {
        replaceScene(scene);
        return;
    }
    // Set before onEnter(), so getRunningScene() called from there already returns this scene.
    m_running = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene, SceneTransition transition) {
    if (!scene) {
        logWarning("Director::replaceScene: no scene given");
        return;
    }
    // With nothing running there is no old scene whose frame must finish, so the first scene
    // enters at once, even in the middle of a step.
    if (!m_running && !m_hasPending && transition == SceneTransition::None) {
        runWithScene(scene);
        return;
    }
    // A scene parked by an earlier call is released here and startScene() never gets it.
    m_pending = scene;
    m_pendingTransition = transition;
    m_hasPending = true;
    if (!m_inStep) applyPendingScene();
}

void Director::applyPendingScene() {
    if (!m_hasPending) return;
    // The request is cleared before startScene() runs callbacks; clearing it afterwards would
    // erase a new request made by one of them.
    m_hasPending = false;
    RefPtr<Scene> scene = std::move(m_pending);
    m_pending = nullptr;
    startScene(scene.get(), m_pendingTransition);
}

void Director::startScene(Scene* scene, SceneTransition transition) {
    RefPtr<Scene> keep(scene);
    // A slide still under way is completed first, so there is never more than one outgoing scene
    // to track.
    if (m_outgoing) finishTransition();
    RefPtr<Scene> old = m_running;
    // Replacing the running scene with itself neither exits nor re-enters it. The test stands
    // after finishTransition(), so an unfinished slide to this scene still jumps to its end.
    if (old.get() == scene) return;
    if (transition == SceneTransition::SlideInFromRight && old) {
        // Both scenes stay entered during the slide: the old one's onExit() and cleanup() and the
        // new one's onEnterTransitionDidFinish() wait for finishTransition().
        old->onExitTransitionDidStart();
        m_outgoing = old;
        m_running = scene;
        m_transitionElapsed = 0.0;
        m_transitionWidth = m_visibleSize.width;
        scene->setPosition(m_transitionWidth, 0.f);
        scene->onEnter();
        return;
    }
    // Without a slide the old scene leaves completely while m_running still names it; the local
    // reference keeps it alive past the assignment below.
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    m_running = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::advanceTransition(float dt) {
    if (!m_outgoing) return;
    m_transitionElapsed += dt;
    // The margin absorbs rounding in the summed times: 24 steps of 1/60 s make the 0.4 s, and a
    // tiny shortfall must not cost a 25th step.
    if (m_transitionElapsed + 1e-6 >= SLIDE_IN_DURATION) {
        finishTransition();
        return;
    }
    const float t = static_cast<float>(m_transitionElapsed / SLIDE_IN_DURATION);
    // Moves linearly: with a width of 1000, 0.1 s into the slide t is 0.25 and x is 750.
    m_running->setPosition(m_transitionWidth * (1.f - t), 0.f);
}

void Director::finishTransition() {
    // Emptied before the callbacks, so isInTransition() is already false in them and a nested
    // scene change does not finish the same slide twice.
    RefPtr<Scene> old = std::move(m_outgoing);
    m_outgoing = nullptr;
    m_running->setPosition(0.f, 0.f);
    if (old) {
        old->onExit();
        old->cleanup();
    }
    m_running->onEnterTransitionDidFinish();
}

// --- the frame ----------------------------------------------------------------------------

void Director::step(float dt) {
    // A negative frame time would run time backwards; NaN or infinity would stay in every timer
    // (an endless one would never catch up).
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    // Queued functions, arriving loads, timers and actions all run under this flag, so a scene
    // they replace is not torn down beneath them.
    m_inStep = true;
    ++m_frames;
    m_totalTime += dt;

    {
        // The lock covers the swap alone. The functions then run unlocked and may call
        // runOnMainThread() themselves.
        std::lock_guard lock(m_queueMutex);
        m_draining.swap(m_queue);
    }
    // Work posted while draining waits for the next step, so a task that posts itself cannot
    // hold the frame forever.
    if (!m_draining.empty()) {
        FrameTrace::Scope scope("main-thread queue");
        for (auto& fn : m_draining)
            if (fn) fn();
        m_draining.clear();
    }
    // The fixed point where background loads arrive: after the queue, before any update.
    {
        FrameTrace::Scope scope("loads arriving");
        m_engine.taskRunner().deliver();
    }

    // Read after the queue and the loads, so a time scale or pause set by them already counts in
    // this step.
    const float scaled = dt * m_scheduler.getTimeScale();
    if (!m_paused) {
        m_actions.beginFrame();
        {
            FrameTrace::Scope scope("updates and timers");
            m_scheduler.update(scaled);
        }
        {
            FrameTrace::Scope scope("actions");
            m_actions.update(scaled);
        }
        advanceTransition(scaled);
    } else {
        FrameTrace::Scope scope("updates and timers (paused)");
        m_scheduler.update(scaled, true);  // the pause-time updates alone
    }
    // Cleared before the scene change, so a replaceScene() made by an entering scene acts at once
    // instead of waiting a frame.
    m_inStep = false;
    {
        FrameTrace::Scope scope("scene change");
        applyPendingScene();
    }
    {
        FrameTrace::Scope scope("releasing");
        // Follows the scene change, so whatever was autoreleased during the step or in onEnter()
        // lives until here.
        AutoreleasePool::current().clear();
    }
    // Every flush of the frame lands in this one commit, after whatever the frame changed.
    if (m_engine.hasService<KeyValueStore>()) {
        FrameTrace::Scope scope("store commit");
        m_engine.service<KeyValueStore>().commitAtEndOfStep();
    }
}

void Director::drawScene(Renderer& renderer) {
    Node::resetDrawOrderCounter();
    FrameInfo frame;
    frame.framebufferPixels = m_frameSize;
    frame.designVisibleSize = m_visibleSize;
    renderer.beginFrame(frame);
    const AffineTransform identity;
    if (m_outgoing) m_outgoing->visit(renderer, identity);
    if (m_running) m_running->visit(renderer, identity);
    renderer.endFrame();
}

void Director::visitSceneUndrawn() { Node::visitScenesUndrawn(m_outgoing.get(), m_running.get()); }

void Director::pause() { m_paused = true; }

void Director::resume() { m_paused = false; }

void Director::setTimeScale(float scale) { m_scheduler.setTimeScale(scale); }

float Director::getTimeScale() const { return m_scheduler.getTimeScale(); }

void Director::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(seconds > 0.0)) {
        logWarning("Director::setAnimationInterval: the interval must be positive; keeping the old one");
        return;
    }
    m_animationInterval = seconds;
}

// --- screen geometry ----------------------------------------------------------------------

void Director::setFrameSize(const Size& pixels) {
    if (pixels == m_frameSize) return;
    const Size before = m_visibleSize;
    m_frameSize = pixels;
    updateVisibleSize();
    // A slide-in under way goes on from the new right edge.
    if (m_outgoing) m_transitionWidth = m_visibleSize.width;
    // Compares visible sizes, not pixels. With a design of 400 x 800 and fixed width, going from
    // 800 x 1600 to 1600 x 3200 pixels changes the scale alone, and no event is sent.
    if (!(m_visibleSize == before)) m_events.dispatchAppEvent(AppEvent::ScreenResized);
}

void Director::setDesignResolution(const Size& design, ResolutionPolicy policy) {
    if (!(design.width > 0.f) || !(design.height > 0.f)) {
        logWarning("Director::setDesignResolution: the design size must be positive; ignored");
        return;
    }
    m_designSize = design;
    m_policy = policy;
    m_hasDesign = true;
    updateVisibleSize();
}

Rect Director::getDesignArea() const {
    if (!m_hasDesign) return {Vec2(), m_visibleSize};
    // A visible 400 x 900 around a design of 400 x 800 gives the origin (0, 50). When the free
    // side is shorter than the design, say 700, the origin is negative (0, -50) and the design
    // area reaches past the screen.
    return {(m_visibleSize.width - m_designSize.width) * 0.5f, (m_visibleSize.height - m_designSize.height) * 0.5f,
            m_designSize.width, m_designSize.height};
}

void Director::updateVisibleSize() {
    const double fw = m_frameSize.width, fh = m_frameSize.height;
    if (!m_hasDesign) {
        m_visibleSize = m_frameSize;
        m_scale = 1.f;
        return;
    }
    // Without a usable frame size the design size stands in, which also keeps zero out of the
    // divisions below.
    if (!(fw > 0.0) || !(fh > 0.0)) {
        m_visibleSize = m_designSize;
        m_scale = 1.f;
        return;
    }
    // The free side is the screen's side divided by the scale, rounded up. It is computed as one
    // product over one quotient so that a side the screen divides exactly is not pushed up by a
    // rounding error in the scale.
    ResolutionPolicy policy = m_policy;
    // Compares the aspect ratios by cross-multiplying. For a design of 400 x 800 on 1000 x 1600
    // pixels, 800000 is not below 640000, so the height is fixed: scale 2, visible size 500 x 800.
    if (policy == ResolutionPolicy::Expand)
        policy = fw * m_designSize.height < fh * m_designSize.width ? ResolutionPolicy::FixedWidth
                                                                    : ResolutionPolicy::FixedHeight;
    if (policy == ResolutionPolicy::FixedWidth) {
        const double dw = m_designSize.width;
        m_scale = static_cast<float>(fw / dw);
        // A design width of 400 on 1080 x 2340 pixels gives 866.67, rounded up to 867, so the
        // visible area covers the whole screen and may reach past its edge by less than one unit.
        m_visibleSize = {m_designSize.width, static_cast<float>(std::ceil(fh * dw / fw))};
    } else {
        const double dh = m_designSize.height;
        m_scale = static_cast<float>(fh / dh);
        m_visibleSize = {static_cast<float>(std::ceil(fw * dh / fh)), m_designSize.height};
    }
}

Vec2 Director::convertFrameToDesign(const Vec2& framePoint) const {
    if (!(m_scale > 0.f)) return framePoint;
    // Flips y about the frame height before scaling: at 1600 pixels high and scale 2, the window
    // point (100, 0) becomes (50, 800).
    return {framePoint.x / m_scale, (m_frameSize.height - framePoint.y) / m_scale};
}

} // namespace engine
