// SDL input and window events as the engine sees them: the one touch, the back key, lifecycle.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "backends/sdl/SdlPlatform.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Scene.h"

using namespace engine;

namespace {

struct RecordingApp final : AppDelegate {
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

// The listeners set up here write what they hear into m_events as short strings, in order of
// arrival. A test pushes SDL events, calls frame() to have them handled, and compares the whole
// list, so an extra or misplaced event fails as surely as one that is absent.
class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdl::SdlConfig config;
        config.window.width = 800;
        config.window.height = 600;
        config.window.hidden = true;
        config.window.vsync = false;
        m_platform = std::make_unique<sdl::SdlPlatform>(config);
        std::string error;
        ASSERT_TRUE(m_platform->open(error)) << error;
        Director& director = m_platform->director();
        // The 800 x 600 window has the design's 4:3 shape, so with the height fixed at 768 the
        // visible width is 800 * 1.28 = 1024, the full design width.
        director.setDesignResolution({1024.f, 768.f}, ResolutionPolicy::FixedHeight);
        m_scene = Scene::create();
        director.runWithScene(m_scene);

        auto* touches = TouchListener::create();
        // Returning true claims the touch, which is what lets its move, up and cancel reach this
        // listener.
        touches->onTouchDown = [this](const Touch& t) {
            m_events.push_back("down " + point(t.getLocation()));
            return true;
        };
        touches->onTouchMove = [this](const Touch& t) { m_events.push_back("move " + point(t.getLocation())); };
        touches->onTouchUp = [this](const Touch& t) { m_events.push_back("up " + point(t.getLocation())); };
        touches->onTouchCancel = [this](const Touch&) { m_events.push_back("cancel"); };
        EventDispatcher::getInstance().addListener(touches, m_scene);
        auto* keys = KeyListener::create();
        keys->onKeyDown = [this](KeyCode k) {
            // Keys outside the three named ones are recorded as "other", so a key that should have
            // been dropped still shows up in the list.
            m_events.push_back(k == KeyCode::Back ? "back" : k == KeyCode::Menu ? "menu" : k == KeyCode::A ? "a" : "other");
        };
        EventDispatcher::getInstance().addListener(keys, nullptr);
        auto* life = LifecycleListener::create([this](AppEvent e) {
            // The enum's value is the index, so these names must stay in the order of AppEvent and
            // cover each of its values.
            const char* names[] = {"Background", "Foreground", "FocusGained", "FocusLost", "ScreenResized"};
            m_events.push_back(names[static_cast<int>(e)]);
        });
        EventDispatcher::getInstance().addListener(life, nullptr);
    }
    // The platform goes here, while m_events still exists. Left to the destructor, it would
    // outlive m_events, which is declared later and destroyed first, and a listener called during
    // shutdown would write into a dead vector.
    void TearDown() override { m_platform.reset(); }

    // Rounding to whole units keeps float error in the scaled coordinates out of the compared
    // strings.
    static std::string point(Vec2 p) { return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)); }

    // SDL copies the event into its queue, so the callers' locals may go out of scope; nothing
    // reacts until the next frame().
    void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and the motion and button members are laid out differently, so only
        // the member that belongs to the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(m_platform->window().handle());
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(m_platform->window().handle());
        }
        push(e);
    }
    void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    // Only the notice is queued; the real window is not minimised and does not lose focus. The
    // event's data fields stay zero.
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(m_platform->window().handle());
        push(e);
    }
    // One sixtieth of a second is exactly one engine step.
    void frame() { m_platform->frame(1.f / 60.f); }

    std::unique_ptr<sdl::SdlPlatform> m_platform;
    Scene* m_scene = nullptr;
    std::vector<std::string> m_events;
};

TEST_F(SdlPlatformTest, MouseIsATouchInDesignCoordinates) {
    // 800 x 600 under a fixed height of 768: 1.28 units per pixel, y turned up.
    mouse(SDL_MOUSEBUTTONDOWN, 0, 600);
    mouse(SDL_MOUSEMOTION, 400, 300);
    mouse(SDL_MOUSEBUTTONUP, 800, 0);
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button held: not a touch
    frame();
    // Pixel (400, 300) becomes 400 * 1.28 = 512 and (600 - 300) * 1.28 = 384. The last motion adds
    // no entry because the button is already up.
    EXPECT_EQ(m_events, (std::vector<std::string>{"down 0,0", "move 512,384", "up 1024,768"}));
}

TEST_F(SdlPlatformTest, TwoFingersHeldAtOnceReachTwoListenersBesideTheMouse) {
    // A stick on the left half and a shoot button on the right, each taking the touches that
    // begin on it, as the battle's controls do.
    struct Control {
        std::vector<std::string> heard;
    };
    Control stick, shoot;
    // Each control covers one half of the 1024 x 768 design area, and its log holds the touch ids,
    // so the test can tell which finger reached which control.
    auto addControl = [this](Control& control, float x) {
        Node* node = Node::create();
        node->setContentSize({512.f, 768.f});
        node->setPosition(x, 0.f);
        m_scene->addChild(node);
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchDown = [node, &control](const Touch& t) {
            // Refusing a touch that begins outside the node leaves it to the other control; the
            // later events of a claimed touch are not tested against the box again.
            if (!node->getBoundingBox().containsPoint(t.getLocation())) return false;
            control.heard.push_back("down " + std::to_string(t.getId()));
            return true;
        };
        listener->onTouchMove = [&control](const Touch& t) { control.heard.push_back("move " + std::to_string(t.getId())); };
        listener->onTouchUp = [&control](const Touch& t) { control.heard.push_back("up " + std::to_string(t.getId())); };
        listener->onTouchCancel = [&control](const Touch& t) {
            control.heard.push_back("cancel " + std::to_string(t.getId()));
        };
        EventDispatcher::getInstance().addListener(listener, node);
    };
    addControl(stick, 0.f);
    addControl(shoot, 512.f);
    // SDL gives finger positions as fractions of the window, so x = 0.2 lands at design x 204.8 on
    // the stick and 0.8 at 819.2 on the shoot button.
    auto finger = [this](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    finger(SDL_FINGERDOWN, 1001, 0.2f, 0.7f);  // thumb on the stick
    finger(SDL_FINGERDOWN, 1002, 0.8f, 0.7f);  // the other on the shoot button, both held
    finger(SDL_FINGERMOTION, 1001, 0.25f, 0.7f);
    finger(SDL_FINGERUP, 1002, 0.8f, 0.7f);
    finger(SDL_FINGERDOWN, 1003, 0.9f, 0.7f);  // a new finger takes the free id
    mouse(SDL_MOUSEBUTTONDOWN, 700, 300);      // the mouse is a finger of its own
    mouse(SDL_MOUSEBUTTONUP, 700, 300);
    frame();
    EXPECT_EQ(stick.heard, (std::vector<std::string>{"down 1", "move 1"}));
    // Finger 1002 holds id 2 until its up, then 1003 gets the same id. The mouse has id 0, and its
    // x of 700 pixels is 896 design units, on the shoot button's half.
    EXPECT_EQ(shoot.heard, (std::vector<std::string>{"down 2", "up 2", "down 2", "down 0", "up 0"}));

    // Losing the focus lets go of every finger still held.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    finger(SDL_FINGERUP, 1001, 0.25f, 0.7f);  // SDL's late up for it is ignored
    frame();
    EXPECT_EQ(stick.heard.back(), "cancel 1");
    EXPECT_EQ(shoot.heard.back(), "cancel 2");
    // Down, move and cancel make three; the late up would have been a fourth.
    EXPECT_EQ(stick.heard.size(), 3u);
}

TEST_F(SdlPlatformTest, ALongFrameIsSteppedAsSeveralSixtiethsOfASecond) {
    std::vector<float> steps;
    Node* node = Node::create();
    m_scene->addChild(node);
    node->schedule([&steps](float dt) { steps.push_back(dt); }, 0.f, "t");
    // The steps are compared as differences from this count, so whatever the director has counted
    // before doesn't matter.
    const uint64_t before = m_platform->director().getFrameCount();
    m_platform->frame(0.1f);
    // 0.1 s holds six steps of 1/60 s.
    EXPECT_EQ(m_platform->director().getFrameCount() - before, 6u);
    EXPECT_EQ(m_platform->framesDrawn(), 1u);  // drawn once
    ASSERT_EQ(steps.size(), 6u);
    for (float dt : steps) EXPECT_FLOAT_EQ(dt, 1.f / 60.f);
    m_platform->frame(1.f / 120.f);  // half a step: carried, nothing stepped
    m_platform->frame(1.f / 120.f);
    // The two halves of 1/120 s add up to one step, which brings the total from six to seven.
    EXPECT_EQ(m_platform->director().getFrameCount() - before, 7u);
}

TEST_F(SdlPlatformTest, EscapeAndBackspaceAreTheBackKey) {
    key(SDLK_ESCAPE);
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE, true);  // auto-repeat is not another press
    key(SDLK_z);                // not a key the game plays with
    key(SDLK_a);                // the desktop battle's steering
    frame();
    // Five key events leave three entries: the repeat is dropped, and z does not even arrive as
    // "other".
    EXPECT_EQ(m_events, (std::vector<std::string>{"back", "back", "a"}));
}

TEST_F(SdlPlatformTest, FocusAndMinimiseAreLifecycleEvents) {
    RecordingApp app;
    ASSERT_TRUE(m_platform->launch(app));
    // The button is left down on purpose, so that losing the focus has a touch to cancel.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // a touch in progress is cancelled
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    frame();
    const uint64_t drawn = m_platform->framesDrawn();
    // The cancel has to come before FocusLost. Pixel (100, 100) is 128 across and (600 - 100) *
    // 1.28 = 640 up.
    EXPECT_EQ(m_events, (std::vector<std::string>{"down 128,640", "cancel", "FocusLost", "FocusGained", "Background",
                                                  "Foreground"}));
    // The app hears only of background and foreground; the two focus changes reach the listeners
    // alone.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    window(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(m_platform->framesDrawn(), drawn);  // nothing is drawn in the background
}

TEST_F(SdlPlatformTest, ResizingTellsTheDirectorTheNewFrameSize) {
    SDL_SetWindowSize(m_platform->window().handle(), 1024, 512);
    // This event carries no size of its own, so the expected frame size is taken from the window's
    // drawable pixels.
    window(SDL_WINDOWEVENT_SIZE_CHANGED);
    frame();
    EXPECT_EQ(m_platform->director().getFrameSize(), m_platform->window().drawablePixels());
    // The fixed height holds whatever the window's shape; at 1024 x 512 it is the visible width
    // that grows, to 1536.
    EXPECT_FLOAT_EQ(m_platform->director().getVisibleSize().height, 768.f);
}

} // namespace
