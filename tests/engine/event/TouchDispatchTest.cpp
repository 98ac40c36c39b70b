// Touch and key dispatch: front to back by drawing order, swallowing, and who gets a touch at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "tests/support/Stage.h"

using namespace engine;

namespace {

// A scene with buttons that take a touch when it falls inside them and log what they get.
struct Board : gravok::test::Stage {
    // One shared log for all listeners, so it shows the order between them as well as what each
    // one received.
    std::vector<std::string> log;

    // The callbacks keep the raw node pointer and a copy of the name, so the node must be alive
    // whenever a touch is offered. The listener is returned so that a test can change it after it
    // is registered.
    TouchListener* listen(Node* node, const std::string& name, bool swallow) {
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchDown = [this, node, name](const Touch& t) {
            // Testing in the node's own space keeps the bounds right when the node or a parent is
            // moved or scaled. The edges count as inside.
            const Vec2 local = node->convertToNodeSpace(t.getLocation());
            const Size& size = node->getContentSize();
            const bool inside = local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
            // A miss is logged too, which lets a test tell a listener that declined from one that
            // was never asked.
            log.push_back(name + (inside ? " down" : " miss"));
            return inside;
        };
        listener->onTouchMove = [this, name](const Touch&) { log.push_back(name + " move"); };
        listener->onTouchUp = [this, name](const Touch&) { log.push_back(name + " up"); };
        listener->onTouchCancel = [this, name](const Touch&) { log.push_back(name + " cancel"); };
        EventDispatcher::getInstance().addListener(listener, node);
        return listener;
    }

    // Every button is 100 x 100 and starts at its parent's origin, so a tap at (50, 50) hits all
    // those a test has not moved.
    Node* button(Node* parent, const std::string& name, int z, bool swallow = true) {
        Node* node = Node::create();
        node->setName(name);
        node->setContentSize({100.f, 100.f});
        parent->addChild(node, z);
        listen(node, name, swallow);
        return node;
    }
};

} // namespace

TEST(TouchDispatch, TheFrontMostTakerSwallowsTheTouch) {
    Board b;
    b.button(b.scene, "back", 0);
    b.button(b.scene, "front", 1);
    b.harness.tap({50.f, 50.f});
    // The back button has no entry at all, not even a miss: swallowing ends the search before it
    // is asked.
    EXPECT_EQ(b.log, (std::vector<std::string>{"front down", "front up"}));
}

TEST(TouchDispatch, WithoutSwallowingEveryTakerGetsItFrontFirst) {
    Board b;
    b.button(b.scene, "back", 0, false);
    b.button(b.scene, "front", 1, false);
    b.harness.tap({50.f, 50.f});
    EXPECT_EQ(b.log, (std::vector<std::string>{"front down", "back down", "front up", "back up"}));
}

TEST(TouchDispatch, AListenerThatDeclinesLetsTheTouchThrough) {
    Board b;
    b.button(b.scene, "back", 0);
    Node* front = b.button(b.scene, "front", 1);
    // The front button now covers x from 60 to 160, so the tap at x = 30 lands at local x = -30
    // and is declined.
    front->setPosition(60.f, 0.f);
    b.harness.tap({30.f, 50.f});
    EXPECT_EQ(b.log, (std::vector<std::string>{"front miss", "back down", "back up"}));
}

TEST(TouchDispatch, EqualZOrdersKeepTheirOrderOfArrivalAndNegativeZIsBehindTheParent) {
    Board b;
    Node* parent = b.button(b.scene, "parent", 0, false);
    b.button(parent, "under", -1, false);
    b.button(parent, "first", 0, false);
    b.button(parent, "second", 0, false);
    b.harness.touchDown({50.f, 50.f});
    // Drawing order read backwards: children with z of 0 or more are in front of their parent, the
    // later sibling first, and the child at -1 comes after the parent.
    EXPECT_EQ(b.log, (std::vector<std::string>{"second down", "first down", "parent down", "under down"}));

    // Raising a node gives it a fresh arrival: among equals it is now the newest, in front.
    b.log.clear();
    // Ends the first touch before another begins. The log is cleared again further down so that
    // its "up" entries do not mix with the new order.
    b.harness.touchUp({50.f, 50.f});
    parent->reorderChild(parent->getChildByName("first"), 0);
    b.log.clear();
    b.harness.touchDown({50.f, 50.f});
    EXPECT_EQ(b.log.front(), "first down");
}

TEST(TouchDispatch, MovesAndEndsGoOnlyToTheListenersThatTookTheDown) {
    Board b;
    b.button(b.scene, "left", 0, false);
    Node* right = b.button(b.scene, "right", 0, false);
    right->setPosition(200.f, 0.f);
    b.harness.touchDown({50.f, 50.f});
    // This point is over the right button, yet that one declined the down and hears nothing more.
    // It was asked first because it was added later.
    b.harness.touchMove({250.f, 50.f});
    b.harness.touchUp({250.f, 50.f});
    EXPECT_EQ(b.log, (std::vector<std::string>{"right miss", "left down", "left move", "left up"}));
}

TEST(TouchDispatch, HiddenPausedAndOffStageNodesGetNothing) {
    struct Case {
        const char* name;
        std::function<void(Board&, Node* button)> arrange;
    };
    const Case cases[] = {
        {"invisible", [](Board&, Node* n) { n->setVisible(false); }},
        {"invisible ancestor", [](Board&, Node* n) { n->getParent()->setVisible(false); }},
        {"paused node", [](Board&, Node* n) { n->pause(); }},
        {"disabled listener", [](Board&, Node*) {
             // Set through the dispatcher's only listener of this test.
         }},
        {"not in the running scene", [](Board& b, Node*) {
             b.harness.director().replaceScene(Scene::create());
         }},
    };
    // A new board for each case, since every arrangement leaves the scene or the listener changed.
    for (const auto& c : cases) {
        Board b;
        // A parent between scene and button gives the ancestor case something to hide other than
        // the scene itself.
        Node* holder = Node::create();
        b.scene->addChild(holder);
        Node* button = Node::create();
        button->setContentSize({100.f, 100.f});
        holder->addChild(button);
        TouchListener* listener = b.listen(button, "b", true);
        // Done here because the arrange function receives the board and the button but not the
        // listener.
        if (std::string(c.name) == "disabled listener") listener->setEnabled(false);
        c.arrange(b, button);
        b.harness.tap({50.f, 50.f});
        EXPECT_TRUE(b.log.empty()) << c.name;
    }
}

TEST(TouchDispatch, CallbacksMayRemoveListenersAndNodes) {
    Board b;
    Node* front = b.button(b.scene, "front", 1, false);
    Node* back = b.button(b.scene, "back", 0, false);
    auto* killer = TouchListener::create();
    // At z 5 this listener is asked first. It does not swallow, so the dispatch goes on with both
    // buttons still ahead of it and must skip them now that their nodes are gone.
    killer->onTouchDown = [&](const Touch&) {
        front->removeFromParent();
        back->removeFromParent();
        return true;
    };
    Node* top = Node::create();
    b.scene->addChild(top, 5);
    EventDispatcher::getInstance().addListener(killer, top);
    b.harness.tap({50.f, 50.f});
    b.harness.stepFrames(1);
    EXPECT_TRUE(b.log.empty());
    // Only the listener on the top node is left; removing the buttons also dropped theirs.
    EXPECT_EQ(EventDispatcher::getInstance().getListenerCount(), 1u);
}

// A callback that dispatches another finger's touch and a move of its own finger (a joystick
// that presses a button) leaves the outer dispatch its own list of listeners.
TEST(TouchDispatch, ADispatchFromInsideACallbackLeavesTheOuterOneItsListeners) {
    Board b;
    b.button(b.scene, "back", 0, false);
    Node* top = Node::create();
    top->setContentSize({100.f, 100.f});
    b.scene->addChild(top, 5);
    auto* relay = TouchListener::create();
    relay->onTouchDown = [&](const Touch& t) {
        b.log.push_back("relay down");
        // Only finger 0 relays. The nested touch with finger 1 reaches this same callback, and
        // without the check it would dispatch itself without end.
        if (t.getId() == 0) {
            EventDispatcher::getInstance().dispatchTouchDown(1, {50.f, 50.f});
            EventDispatcher::getInstance().dispatchTouchMove(1, {60.f, 50.f});
        }
        return true;
    };
    EventDispatcher::getInstance().addListener(relay, top);
    b.harness.touchDown({50.f, 50.f}, 0);
    // The first entry is finger 0 and the next three are the nested finger 1, whose move is still
    // inside the button at x = 60. The last is the outer dispatch reaching the back button for
    // finger 0.
    EXPECT_EQ(b.log, (std::vector<std::string>{"relay down", "relay down", "back down", "back move", "back down"}));
}

TEST(TouchDispatch, ANodeFoundByNameIsTappedAtItsWorldCentre) {
    Board b;
    Node* holder = Node::create();
    holder->setPosition(300.f, 200.f);
    holder->setScale(2.f);
    b.scene->addChild(holder);
    b.button(holder, "deep", 0);
    // The button's centre (50, 50) is doubled by the holder's scale and shifted by its position,
    // so the tap goes to (400, 300).
    EXPECT_TRUE(b.harness.tapNode("deep"));
    EXPECT_FALSE(b.harness.tapNode("missing"));
    EXPECT_EQ(b.log, (std::vector<std::string>{"deep down", "deep up"}));
}

TEST(KeyDispatch, EveryKeyListenerHearsTheBackKeyUnlessOneSwallowsIt) {
    Board b;
    std::vector<std::string> heard;
    auto add = [&](Node* node, const std::string& name, bool swallow) {
        auto* listener = KeyListener::create();
        listener->setSwallowKeys(swallow);
        // The name is copied because the helper has returned by the time a key arrives, while the
        // list belongs to the test and outlasts the call.
        listener->onKeyDown = [&heard, name](KeyCode key) {
            if (key == KeyCode::Back) heard.push_back(name);
        };
        EventDispatcher::getInstance().addListener(listener, node);
        return listener;
    };
    Node* dialog = Node::create();
    b.scene->addChild(dialog, 10);
    // Added first but heard last: key listeners go front to back like touches, and one without a
    // node comes after those in the scene.
    add(nullptr, "global", false);
    add(b.scene, "scene", false);
    KeyListener* dialogKeys = add(dialog, "dialog", true);
    b.harness.pressBack();
    EXPECT_EQ(heard, std::vector<std::string>{"dialog"});
    heard.clear();
    dialogKeys->setSwallowKeys(false);
    b.harness.pressBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog", "scene", "global"}));
}

TEST(LifecycleDispatch, BackgroundForegroundAndFocusReachListenersAndTheApp) {
    Board b;
    std::vector<AppEvent> events;
    EventDispatcher::getInstance().addListener(LifecycleListener::create([&](AppEvent e) { events.push_back(e); }),
                                               nullptr);
    b.harness.loseFocus();
    b.harness.enterBackground();
    b.harness.stepFrames(3);  // skipped while in the background
    b.harness.enterForeground();
    b.harness.gainFocus();
    EXPECT_EQ(events, (std::vector<AppEvent>{AppEvent::FocusLost, AppEvent::Background, AppEvent::Foreground,
                                             AppEvent::FocusGained}));
    // The three frames stepped in the background were dropped, not saved up for the return to the
    // foreground.
    EXPECT_EQ(b.harness.director().getFrameCount(), 0u);
}
