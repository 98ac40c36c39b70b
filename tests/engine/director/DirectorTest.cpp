// The director: screen geometry, pause and time scale, the slide-in, scene switches, the main-thread queue.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using gravok::test::Harness;

namespace {

// Steps a headless director through a Harness and compares what nodes, timers, actions and scenes
// saw with exact expected values. Each test builds its own Harness, arranges the screen, a scene
// or posted work, then advances a known number of frames and reads the state back. Counter turns
// delivered updates into a number, while TracingScene writes its lifecycle calls into a log the
// test owns. Expected values follow from the frame count: 24 frames make 0.4 s.
class Counter : public Node {
public:
    static Counter* create() { return createAutoreleased<Counter>(); }
    void update(float) override { ++updates; }
    int updates = 0;
};

// A scene that records what the director tells it.
class TracingScene : public Scene {
public:
    // The log is borrowed, not copied, so it must outlive the scene. Log and label are set before
    // the scene is handed to a director, because the lifecycle callbacks use both without a null
    // check.
    static TracingScene* create(std::vector<std::string>* log, const char* name) {
        auto* scene = createAutoreleased<TracingScene>();
        scene->m_log = log;
        scene->m_label = name;
        return scene;
    }
    // The base class runs first in these three overrides, so a line in the log means the engine's
    // own part of that stage is already done.
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(m_label + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        m_log->push_back(m_label + " entered");
    }
    void onExit() override {
        Scene::onExit();
        m_log->push_back(m_label + " exit");
    }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
};

} // namespace

// Each policy on the screens players have. Fixed width keeps the menu's 1024 units across and
// loses height on every phone; fixed height keeps the battle's 768 up and loses width below
// 4:3. Expand keeps the whole design area: fixed width on shapes narrower than the design (4:3
// and 3:2 for 1024 x 614), fixed height on wider ones (every phone), the area in the middle.
TEST(Director, VisibleSizeUnderEveryPolicyOnEveryScreenShape) {
    const Size MENU{1024.f, 614.f}, BATTLE{1024.f, 768.f};
    struct Case {
        Size screen;
        // Expected sizes are whole units, rounded up: a 960 x 640 screen at fixed width gives 1024
        // * 640 / 960 = 682.67, stored as 683.
        Size fixedWidth;   // menu design
        Size fixedHeight;  // battle design
        Size expandMenu;
        Size expandBattle;
    };
    // The 5:4 row is where Expand differs from fixed height for the battle. Fixed height would
    // leave 960 of the 1024 design units across, so Expand keeps the width and grows the height to
    // 820.
    const Case cases[] = {
        {{1024.f, 768.f}, {1024.f, 768.f}, {1024.f, 768.f}, {1024.f, 768.f}, {1024.f, 768.f}},    // 4:3
        {{2048.f, 1536.f}, {1024.f, 768.f}, {1024.f, 768.f}, {1024.f, 768.f}, {1024.f, 768.f}},
        {{960.f, 640.f}, {1024.f, 683.f}, {1152.f, 768.f}, {1024.f, 683.f}, {1152.f, 768.f}},     // 3:2
        {{1280.f, 800.f}, {1024.f, 640.f}, {1229.f, 768.f}, {1024.f, 640.f}, {1229.f, 768.f}},    // 1228.8 up
        {{1920.f, 1080.f}, {1024.f, 576.f}, {1366.f, 768.f}, {1092.f, 614.f}, {1366.f, 768.f}},   // 1365.33 up
        {{2340.f, 1080.f}, {1024.f, 473.f}, {1664.f, 768.f}, {1331.f, 614.f}, {1664.f, 768.f}},   // 1664 exact
        {{2400.f, 1080.f}, {1024.f, 461.f}, {1707.f, 768.f}, {1365.f, 614.f}, {1707.f, 768.f}},
        {{2560.f, 1080.f}, {1024.f, 432.f}, {1821.f, 768.f}, {1456.f, 614.f}, {1821.f, 768.f}},
        {{1136.f, 640.f}, {1024.f, 577.f}, {1364.f, 768.f}, {1090.f, 614.f}, {1364.f, 768.f}},    // the window
        {{1280.f, 1024.f}, {1024.f, 820.f}, {960.f, 768.f}, {1024.f, 820.f}, {1024.f, 820.f}},    // 5:4
        {{1024.f, 614.f}, {1024.f, 614.f}, {1281.f, 768.f}, {1024.f, 614.f}, {1281.f, 768.f}},
    };
    Harness h;
    Director& d = h.director();
    for (const auto& c : cases) {
        d.setFrameSize(c.screen);
        const std::string shape = std::to_string(int(c.screen.width)) + "x" + std::to_string(int(c.screen.height));
        const struct {
            Size design;
            ResolutionPolicy policy;
            Size visible;
        } looks[] = {{MENU, ResolutionPolicy::FixedWidth, c.fixedWidth},
                     {BATTLE, ResolutionPolicy::FixedHeight, c.fixedHeight},
                     {MENU, ResolutionPolicy::Expand, c.expandMenu},
                     {BATTLE, ResolutionPolicy::Expand, c.expandBattle}};
        // The four looks run on one director with the frame size unchanged, so each one also
        // checks that a new design and policy fully replace the previous geometry.
        for (const auto& look : looks) {
            d.setDesignResolution(look.design, look.policy);
            EXPECT_EQ(d.getVisibleSize(), look.visible) << shape << " design height " << look.design.height;
            EXPECT_EQ(d.getWinSize(), look.visible);
            EXPECT_EQ(d.getVisibleOrigin(), Vec2());
            // A fixed policy may show less than the design, such as 576 of the menu's 614 units on
            // 1920 x 1080, so the checks for a complete, centred area hold for Expand alone.
            if (look.policy != ResolutionPolicy::Expand) continue;
            const Rect area = d.getDesignArea();
            EXPECT_EQ(area.size, look.design) << shape;
            // The spare space is split evenly on both sides. For the menu on 1920 x 1080 it is
            // 1092 - 1024 = 68 units, so the area starts at x = 34.
            EXPECT_FLOAT_EQ(area.getMinX() * 2.f, look.visible.width - look.design.width) << shape;
            EXPECT_FLOAT_EQ(area.getMinY() * 2.f, look.visible.height - look.design.height) << shape;
        }
    }
}

// A new screen shape is told once the geometry holds; a size that changes nothing visible (a
// sharper screen of the same shape) is not, nor is a scene setting its own design resolution.
TEST(Director, AResizeThatChangesTheVisibleSizeIsToldOnceWithTheNewGeometry) {
    Harness h;
    Director& d = h.director();
    d.setFrameSize({1920.f, 1080.f});
    d.setDesignResolution({1024.f, 614.f}, ResolutionPolicy::Expand);
    std::vector<Size> told;
    // Added after the first frame size and design are set, so that setup leaves no entry in the
    // list.
    EventDispatcher::getInstance().addListener(LifecycleListener::create([&](AppEvent e) {
        // The size is read inside the callback, which proves that the director updates its
        // geometry before it sends the event.
        if (e == AppEvent::ScreenResized) told.push_back(d.getVisibleSize());
    }), nullptr);
    // Still 16:9, so the visible size stays 1092 x 614 and nothing is told. The two design changes
    // after it do alter the size, but they come from the game and not from the screen.
    d.setFrameSize({3840.f, 2160.f});
    d.setDesignResolution({1024.f, 768.f}, ResolutionPolicy::Expand);
    d.setDesignResolution({1024.f, 614.f}, ResolutionPolicy::Expand);
    d.setFrameSize({1024.f, 768.f});
    // The same size again must add no entry; the list would otherwise hold 1024 x 768 twice.
    d.setFrameSize({1024.f, 768.f});
    d.setFrameSize({2400.f, 1080.f});
    EXPECT_EQ(told, (std::vector<Size>{{1024.f, 768.f}, {1365.f, 614.f}}));
}

TEST(Director, AFramePointMapsToDesignUnitsWithYUp) {
    Harness h;
    Director& d = h.director();
    d.setFrameSize({2048.f, 1536.f});
    d.setDesignResolution({1024.f, 768.f}, ResolutionPolicy::FixedHeight);
    // Frame points count y downwards from the top, so the bottom left corner is y = 1536 and
    // becomes the design origin. The scale here is 2 frame pixels to a unit.
    EXPECT_EQ(d.convertFrameToDesign({0.f, 1536.f}), Vec2(0.f, 0.f));
    EXPECT_EQ(d.convertFrameToDesign({2048.f, 0.f}), Vec2(1024.f, 768.f));
}

TEST(Director, PausedRunsNoUpdateActionOrTimerButStillDeliversTouches) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    auto* node = Counter::create();
    node->setContentSize({100.f, 100.f});
    scene->addChild(node);
    node->scheduleUpdate();
    // 60 units in one second is one unit a frame, which makes the position a second count of the
    // frames the action received.
    node->runAction(MoveBy::create(1.f, {60.f, 0.f}));
    int timer = 0, touches = 0;
    // An interval of 0 fires on every step, so the timer should keep pace with the update count.
    node->schedule([&](float) { ++timer; }, 0.f, "t");
    auto* listener = TouchListener::create();
    // The comma expression counts the touch and then returns true to take it. There is no bounds
    // check, so any touch offered to this listener counts.
    listener->onTouchDown = [&](const Touch&) { return ++touches, true; };
    EventDispatcher::getInstance().addListener(listener, node);

    h.stepFrames(10);
    ASSERT_EQ(node->updates, 10);
    h.director().pause();
    const float x = node->getPositionX();
    h.stepFrames(30);
    h.tap({50.f, 50.f});
    EXPECT_EQ(node->updates, 10);
    EXPECT_EQ(timer, 10);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(touches, 1);

    h.director().resume();
    // 10 frames before the pause and 50 after it make the full second. Had the 30 paused frames
    // leaked in, the update count would be 90 instead of 60.
    h.stepFrames(50);
    EXPECT_EQ(node->updates, 60);
    EXPECT_EQ(node->getPositionX(), 60.f);
}

TEST(Director, APauseTimeUpdateRunsUnderAPausedDirectorAndTakesUpAResultPostedMeanwhile) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    auto* node = Counter::create();
    scene->addChild(node);
    node->scheduleUpdate();
    // The shape of a paid revive: a result arrives from another thread while the offer has the
    // director paused, and the scene's pause-time update applies it on the next step.
    std::atomic<bool> paid{false};
    int pauseTimeSteps = 0, applied = 0;
    float lastDt = 0.f;
    node->schedulePauseTimeUpdate(
        [&](float dt) {
            ++pauseTimeSteps;
            lastDt = dt;
            // The exchange reads and clears the flag in one operation, so a result is applied once
            // even though this callback runs on every step.
            if (paid.exchange(false)) {
                ++applied;
                h.director().resume();
            }
        },
        "revive");

    h.stepFrames(5);
    EXPECT_EQ(pauseTimeSteps, 5);
    h.director().pause();
    h.stepFrames(5);
    EXPECT_EQ(node->updates, 5);
    EXPECT_EQ(pauseTimeSteps, 10);
    // The pause-time callback still receives the real frame length while the director is paused,
    // not zero.
    EXPECT_FLOAT_EQ(lastDt, Harness::FRAME);

    std::thread host([&] { h.director().runOnMainThread([&] { paid = true; }); });
    // Joining before the step guarantees that the closure is already queued. The next step must
    // then run the queue ahead of the pause-time updates, or the result would be applied one frame
    // late.
    host.join();
    h.stepFrames(1);
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(h.director().isPaused());
    h.stepFrames(1);
    // 5 updates before the pause plus 1 now. The step that called resume delivered no ordinary
    // update itself; those start again with the following step.
    EXPECT_EQ(node->updates, 6);
    EXPECT_EQ(applied, 1);
}

TEST(Director, PauseTimeUpdatesKeepPriorityOrderAndStopWithTheirNode) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    std::vector<std::string> order;
    auto* node = Node::create();
    scene->addChild(node);
    node->schedule([&](float) { order.push_back("timer"); }, 0.f, "t");
    // Scheduled before "early" on purpose, so the expected order can come only from the
    // priorities: -5 runs before 5. The ordinary timer was scheduled first of all and still runs
    // after both.
    node->schedulePauseTimeUpdate([&](float) { order.push_back("late"); }, "late", 5);
    node->schedulePauseTimeUpdate([&](float) { order.push_back("early"); }, "early", -5);
    auto* other = Counter::create();
    scene->addChild(other);
    other->scheduleUpdate();
    h.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "timer"}));

    // The same key replaces; unscheduling and the node's own pause stop it, paused director or not.
    order.clear();
    h.director().pause();
    // If the key did not replace the old callback, the next step would log "early" as well as
    // "early again".
    node->schedulePauseTimeUpdate([&](float) { order.push_back("early again"); }, "early", -5);
    node->unschedulePauseTimeUpdate("late");
    EXPECT_FALSE(node->isPauseTimeUpdateScheduled("late"));
    h.stepFrames(1);
    EXPECT_EQ(order, std::vector<std::string>{"early again"});
    // The step under the node's own pause adds nothing and the one after resume adds one, so the
    // list ends with two entries.
    node->pause();
    h.stepFrames(1);
    node->resume();
    h.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early again", "early again"}));

    // A node taken out of the scene with cleanup loses it.
    RefPtr<Node> keep(node);
    node->removeFromParent();
    EXPECT_FALSE(node->isPauseTimeUpdateScheduled("early"));
    h.stepFrames(3);
    EXPECT_EQ(order.size(), 2u);
    // The other node counted the first step alone; the director has been paused ever since.
    EXPECT_EQ(other->updates, 1);
}

TEST(Director, TimeScaleStretchesUpdatesActionsAndTimers) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1.f, {10.f, 0.f}));
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 1.f, "once");
    // Half scale turns one second of frames into 0.5 s of game time: the move is at 5 of its 10
    // units and the one-second timer has not fired. The second pass completes both.
    h.director().setTimeScale(0.5f);
    h.stepSeconds(1.f);
    EXPECT_NEAR(node->getPositionX(), 5.f, 1e-4);
    EXPECT_EQ(fired, 0);
    h.stepSeconds(1.f);
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(fired, 1);
}

TEST(Director, FrameTimesAndScalesThatAreNoNumberLeaveTheClockWorking) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.5f, "tick");
    node->runAction(MoveBy::create(1.f, {10.f, 0.f}));

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // A scale that is not finite is ignored and the old value, 1, stays in force.
    for (const float scale : {nan, inf, -inf}) h.director().setTimeScale(scale);
    EXPECT_EQ(h.director().getTimeScale(), 1.f);
    // These go straight to step. A NaN added to an elapsed time would stay there for good, so such
    // frames must reach neither the timer nor the action.
    for (const float dt : {nan, inf, -inf, -1.f}) h.director().step(dt);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0.f);

    // A normal second afterwards gives ticks at 0.5 s and 1.0 s and the whole move, so the bad
    // frames left nothing behind in either clock.
    h.stepSeconds(1.f);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(node->getPositionX(), 10.f);
}

TEST(Director, SlideInMovesTheNewSceneFromTheRightInFourTenthsOfASecond) {
    std::vector<std::string> log;  // outlives the harness: scenes write to it as they go
    Harness h;
    h.director().setDesignResolution({1024.f, 614.f}, ResolutionPolicy::FixedWidth);
    auto* first = TracingScene::create(&log, "first");
    h.director().runWithScene(first);
    // The scene is autoreleased and is not given to the director until later, so the test holds
    // its own reference. It also keeps the pointer valid for the checks after the switch.
    RefPtr<Scene> second(TracingScene::create(&log, "second"));
    int touches = 0;
    auto* listener = TouchListener::create();
    listener->onTouchDown = [&](const Touch&) { return ++touches, true; };
    second->setContentSize({1024.f, 614.f});
    EventDispatcher::getInstance().addListener(listener, second.get());

    h.director().replaceScene(second.get(), SceneTransition::SlideInFromRight);
    // The new scene counts as running from the moment of the call, although the slide has only
    // begun.
    EXPECT_EQ(h.director().getRunningScene(), second.get());
    EXPECT_TRUE(h.director().isInTransition());
    // The slide starts one visible width to the right and moves evenly: 1024 at the start, 512
    // after 12 of 24 frames.
    EXPECT_EQ(second->getPositionX(), 1024.f);
    h.stepFrames(12);  // 0.2 s: half way
    EXPECT_NEAR(second->getPositionX(), 512.f, 0.5f);
    h.tap({900.f, 300.f});
    EXPECT_EQ(touches, 0) << "no touches while sliding";
    // 12 + 11 = 23 frames, one short of the end, so the next step pins the exact frame on which
    // the transition finishes.
    h.stepFrames(11);
    EXPECT_TRUE(h.director().isInTransition());
    h.stepFrames(1);  // 24 frames = 0.4 s
    EXPECT_FALSE(h.director().isInTransition());
    EXPECT_EQ(second->getPositionX(), 0.f);
    // The new scene enters before the old one exits, and it hears that the transition finished
    // last of all.
    EXPECT_EQ(log, (std::vector<std::string>{"first enter", "first entered", "second enter", "first exit",
                                             "second entered"}));
    h.tap({900.f, 300.f});
    EXPECT_EQ(touches, 1);
}

TEST(Director, AReplaceDuringAStepTakesEffectAtItsEnd) {
    std::vector<std::string> log;  // outlives the harness: scenes write to it as they go
    Harness h;
    Scene* first = TracingScene::create(&log, "first");
    h.director().runWithScene(first);
    RefPtr<Scene> second(TracingScene::create(&log, "second"));
    Scene* seenInsideStep = nullptr;
    // The action runs inside a step, so the replace call arrives while the director is still
    // walking the first scene. The running scene read right after the call must still be the old
    // one.
    first->runAction(CallFunc::create([&] {
        h.director().replaceScene(second.get());
        seenInsideStep = h.director().getRunningScene();
    }));
    h.stepFrames(1);
    EXPECT_EQ(seenInsideStep, first);
    EXPECT_EQ(h.director().getRunningScene(), second.get());
    EXPECT_EQ(log.back(), "second entered");
}

TEST(Director, RunOnMainThreadIsSafeFromManyThreadsAndRunsAtTheNextStep) {
    Harness h;
    std::atomic<int> ran{0};
    // Needs no lock although other threads are posting: the closures that write to it run on the
    // main thread during the step.
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) Director::getInstance().runOnMainThread([&] { ++ran; });
        });
    // The index is copied because the closures run long after the loop variable is gone. Posts
    // from one thread keep their order even while four others fill the same queue.
    for (int i = 0; i < 5; ++i) h.director().runOnMainThread([&order, i] { order.push_back(i); });
    for (auto& t : threads) t.join();
    // Posting only queues. With all threads joined, 4 * 500 = 2000 closures are waiting and none
    // has run before the step.
    EXPECT_EQ(ran.load(), 0);
    h.stepFrames(1);
    EXPECT_EQ(ran.load(), 2000);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Director, EndAndStoppedAnimationStopTheHeadlessFrames) {
    Harness h;
    h.director().stopAnimation();
    h.stepFrames(5);
    // Frames asked for while the animation is stopped are not counted, and they are not made up
    // after startAnimation either: the count then goes to 5, not 10.
    EXPECT_EQ(h.director().getFrameCount(), 0u);
    h.director().startAnimation();
    h.stepFrames(5);
    EXPECT_EQ(h.director().getFrameCount(), 5u);
    h.director().end();
    h.stepFrames(5);
    EXPECT_EQ(h.director().getFrameCount(), 5u);
}
