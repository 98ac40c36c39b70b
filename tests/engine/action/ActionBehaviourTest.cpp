// What actions do to their target, tags, and actions that remove or stop themselves.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/node/Scene.h"
#include "tests/support/Stage.h"

using namespace engine;
using gravok::test::Stage;

namespace {

// An action written outside the engine, the way frame animations are.
class RecordingProgress : public ActionInterval {
public:
    // Follows the engine's create pattern: the new action is autoreleased, so a running node has
    // to hold it. The vector is only borrowed and must outlive the action and its clones.
    static RecordingProgress* create(float duration, std::vector<float>* seen) {
        auto* action = new RecordingProgress();
        action->initWithDuration(duration);
        action->m_seen = seen;
        action->autorelease();
        return action;
    }
    void update(float t) override { m_seen->push_back(t); }
    // The clone writes to the same vector as the original, so running both would mix their
    // progress values in one list.
    RecordingProgress* clone() const override { return create(m_duration, m_seen); }

private:
    std::vector<float>* m_seen = nullptr;
};

} // namespace

TEST(ActionBehaviour, EndStatesOfTheSimpleActions) {
    // The table holds factories rather than finished actions, so each action is made only once its
    // own stage exists and is run at once.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<bool(const Node&)> check;
    };
    const Case cases[] = {
        {"scale-by", [] { return ScaleBy::create(0.3f, 2.f, 3.f); },
         [](const Node& n) { return n.getScaleX() == 3.f && n.getScaleY() == 4.5f; }},
        {"rotate-by", [] { return RotateBy::create(0.3f, 400.f); }, [](const Node& n) { return n.getRotation() == 430.f; }},
        {"rotate-to", [] { return RotateTo::create(0.3f, -20.f); }, [](const Node& n) { return n.getRotation() == -20.f; }},
        {"fade-out", [] { return FadeOut::create(0.3f); }, [](const Node& n) { return n.getOpacity() == 0; }},
        {"fade-to", [] { return FadeTo::create(0.3f, 77); }, [](const Node& n) { return n.getOpacity() == 77; }},
        {"tint-to", [] { return TintTo::create(0.3f, 10, 20, 30); },
         [](const Node& n) { return n.getColor() == Color3B{10, 20, 30}; }},
        {"tint-by clamps", [] { return TintBy::create(0.3f, -300, 0, 5); },
         [](const Node& n) { return n.getColor() == Color3B{0, 200, 255}; }},
        {"hide", [] { return Hide::create(); }, [](const Node& n) { return !n.isVisible(); }},
        {"blink keeps visibility", [] { return Blink::create(0.3f, 3); }, [](const Node& n) { return n.isVisible(); }},
    };
    for (const auto& c : cases) {
        Stage s;
        // These start values give the table its results: scale 1.5 times 2 and 3 is 3 and 4.5, and
        // rotation 30 + 400 is 430, not wrapped to 70. The tint (-300, 0, 5) on (100, 200, 250)
        // would be (-200, 200, 255), and red stops at 0.
        s.node->setScale(1.5f);
        s.node->setRotation(30.f);
        s.node->setColor({100, 200, 250});
        s.node->runAction(c.make());
        s.harness.stepSeconds(0.3f);
        EXPECT_TRUE(c.check(*s.node)) << c.name;
    }
}

// From 350 to 10 the short way is +20 degrees, so half time reads 360; the long way, -340, would
// read 180. The end is the angle asked for, 10, and not the 370 the turn adds up to.
TEST(ActionBehaviour, RotateToTurnsTheShortWayRound) {
    Stage s;
    s.node->setRotation(350.f);
    s.node->runAction(RotateTo::create(1.f, 10.f));
    s.harness.stepSeconds(0.5f);
    EXPECT_NEAR(s.node->getRotation(), 360.f, 1e-3);
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(s.node->getRotation(), 10.f);
}

// One blink in one second has the node hidden at 0.25 s. Stopping there must undo that, or an
// interrupted blink would leave the node invisible.
TEST(ActionBehaviour, BlinkStoppedHalfwayGivesBackTheVisibility) {
    Stage s;
    Action* blink = s.node->runAction(Blink::create(1.f, 1));
    s.harness.stepSeconds(0.25f);
    EXPECT_FALSE(s.node->isVisible());
    s.node->stopAction(blink);
    EXPECT_TRUE(s.node->isVisible());
}

TEST(ActionBehaviour, TaggedActionsAreFoundAndStoppedByTag) {
    Stage s;
    for (int i = 0; i < 3; ++i) s.node->runAction(MoveBy::create(1.f, {1.f, 0.f}))->setTag(7);
    s.node->runAction(FadeOut::create(1.f))->setTag(8);
    ASSERT_NE(s.node->getActionByTag(7), nullptr);
    // Stopping by tag ends a single action, leaving 3 of the 4; the plural call below clears the
    // other two with tag 7 and leaves the fade.
    s.node->stopActionByTag(7);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 3u);
    s.node->stopAllActionsByTag(7);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(s.node->getActionByTag(7), nullptr);
    EXPECT_NE(s.node->getActionByTag(8), nullptr);
}

TEST(ActionBehaviour, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    Stage s;
    bool after = false;
    s.node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFunc::create([&] { after = true; })));
    s.harness.stepSeconds(0.2f);
    // The scene is asked, not the node, because the removal may have destroyed the node.
    EXPECT_EQ(s.scene->getChildrenCount(), 0u);
    // Removal with cleanup stops the sequence: nothing after the removal runs.
    EXPECT_FALSE(after);
}

// The callback stops the very sequence that is calling it, then starts a new move. The old
// sequence must not go on to its 100 unit move, and the new action must survive, so x ends at
// exactly 5.
TEST(ActionBehaviour, ACallBackMayStopEveryActionOfItsOwnTarget) {
    Stage s;
    int calls = 0;
    Node* node = s.node;
    node->runAction(Sequence::create(CallFunc::create([&, node] {
                                         ++calls;
                                         node->stopAllActions();
                                         node->runAction(MoveBy::create(0.1f, {5.f, 0.f}));
                                     }),
                                     MoveBy::create(0.1f, {100.f, 0.f})));
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 5.f);
}

TEST(ActionBehaviour, ActionsOfAPausedNodeWaitAndThoseOfANodeOffStageWaitForIt) {
    Stage s;
    s.node->runAction(MoveBy::create(0.5f, {10.f, 0.f}));
    s.node->pause();
    // Twice the action's duration passes while paused. None of it may count, so the move still
    // needs its full 0.5 s after resume.
    s.harness.stepSeconds(1.f);
    EXPECT_EQ(s.node->getPositionX(), 0.f);
    s.node->resume();
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(s.node->getPositionX(), 10.f);

    // No parent owns this node yet, so the RefPtr keeps it alive through the frames before it
    // joins the scene.
    RefPtr<Node> offStage(Node::create());
    offStage->runAction(MoveBy::create(0.5f, {10.f, 0.f}));
    s.harness.stepSeconds(1.f);
    EXPECT_EQ(offStage->getPositionX(), 0.f);
    s.scene->addChild(offStage.get());
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(offStage->getPositionX(), 10.f);
}

TEST(ActionBehaviour, AnOutsideSubclassSeesProgressEndingOnExactlyOne) {
    Stage s;
    std::vector<float> seen;
    s.node->runAction(RecordingProgress::create(0.1f, &seen));
    // Four frames more than the action needs, so an update after the end would show up as an extra
    // value. Six values also mean that no 0 is reported at the start.
    s.harness.stepFrames(10);
    ASSERT_EQ(seen.size(), 6u);  // 0.1 s at 1/60 s
    EXPECT_EQ(seen.back(), 1.f);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
}

TEST(ActionBehaviour, ADurationThatIsNoTimeEndsAtOnceAndASpeedThatIsNoNumberHolds) {
    // Durations computed by the game as distance / speed can come out negative or 0 / 0.
    const float durations[] = {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()};
    for (const float duration : durations) {
        Stage s;
        s.node->runAction(MoveTo::create(duration, {30.f, 40.f}));
        s.harness.stepFrames(1);
        EXPECT_EQ(s.node->getPosition(), Vec2(30.f, 40.f)) << duration;
        EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u) << duration;
    }
    // A speed that is no number holds its action instead.
    Stage s;
    // The held time must not spoil the inner action's clock: once the speed is 2, half a second
    // covers the whole 1 s move.
    auto* held = Speed::create(MoveTo::create(1.f, {30.f, 40.f}), std::numeric_limits<float>::quiet_NaN());
    s.node->runAction(held);
    s.harness.stepSeconds(1.f);
    EXPECT_EQ(s.node->getPosition(), Vec2());
    held->setSpeed(2.f);
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(s.node->getPosition(), Vec2(30.f, 40.f));
}

TEST(ActionBehaviour, ClonesRunIndependently) {
    Stage s;
    Node* other = Node::create();
    s.scene->addChild(other);
    auto* chain = Sequence::create(MoveBy::create(0.2f, {10.f, 0.f}), ScaleTo::create(0.2f, 2.f));
    s.node->runAction(chain);
    // The clone is taken from a chain already running on another node, and must carry over neither
    // that target nor its progress.
    other->runAction(chain->clone());
    s.harness.stepSeconds(0.4f);
    EXPECT_EQ(s.node->getPosition(), other->getPosition());
    EXPECT_EQ(other->getScale(), 2.f);
}

// A target whose actions all ended and that starts new ones steps after the targets that kept
// theirs (its place in the manager is given up and taken again at the end), as when a monster
// starts its next walk; a sequence made of nothing ends on its first step.
TEST(ActionBehaviour, ATargetThatStartsAgainStepsAfterThoseThatKeptTheirActions) {
    Stage s;
    Node* first = Node::create();
    Node* second = Node::create();
    s.scene->addChild(first);
    s.scene->addChild(second);
    std::vector<float> firstSeen, secondSeen;
    std::vector<std::string> order;
    const auto noting = [&](const char* who) {
        // The name is captured by value because the parameter is gone when the callback runs; the
        // log and stage are captured by reference and outlive the actions.
        return CallFunc::create([&order, &s, who] {
            order.push_back(who + std::string("@") + std::to_string(s.harness.director().getFrameCount()));
        });
    };
    first->runAction(Sequence::create(RecordingProgress::create(0.01f, &firstSeen), noting("first")));
    second->runAction(Sequence::create(RecordingProgress::create(0.01f, &secondSeen), noting("second"),
                                       DelayTime::create(1.f), noting("second")));
    // Both 0.01 s actions fit into frame 1, along with their notes. On frame 2 the first target
    // has nothing left to run.
    s.harness.stepFrames(2);
    ASSERT_EQ(order, (std::vector<std::string>{"first@1", "second@1"}));
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
    // Both end on the same frame now: the one that came back is stepped last.
    first->runAction(Sequence::create(DelayTime::create(58.5f / 60.f), noting("first")));
    Node* third = Node::create();
    s.scene->addChild(third);
    third->runAction(Sequence::create());
    s.harness.stepFrames(1);
    EXPECT_EQ(third->getNumberOfRunningActions(), 0u);
    // Runs on to frame 73, well past 61, so a late or repeated note would also appear in the
    // order.
    s.harness.stepFrames(70);
    EXPECT_EQ(order, (std::vector<std::string>{"first@1", "second@1", "second@61", "first@61"}));
}
