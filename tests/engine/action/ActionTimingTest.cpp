// Exact timing of actions: chains do not drift with the frame rate and curves land on their ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/action/Actions.h"
#include "engine/node/Scene.h"
#include "tests/support/Stage.h"

using namespace engine;
using gravok::test::Stage;

namespace {

// Runs actions for chosen numbers of frames and checks where the node stands and how many actions
// are still running. Two tests repeat at several frame lengths, the coarsest far longer than a
// single short move, to show that results depend on elapsed time and not on the frame rate. The
// others use fixed steps to pin down when an action starts, when it ends and where leftover time
// goes. Stages are built afresh inside the tests, so no state passes between them.
class FrameRates : public ::testing::TestWithParam<float> {};

INSTANTIATE_TEST_SUITE_P(Frames, FrameRates, ::testing::Values(1.f / 60.f, 1.f / 30.f, 0.25f));

} // namespace

// A hundred moves of 0.01 s and one unit each make 1 s and 100 units. At 0.25 s per frame, 25 of
// them must finish within one frame, so dropping the remainder of each would leave the node far
// behind.
TEST_P(FrameRates, HundredShortMovesEndAtTheSumOfTheirDurations) {
    const float dt = GetParam();
    Stage s;
    std::vector<FiniteTimeAction*> moves;
    for (int i = 0; i < 100; ++i) moves.push_back(MoveBy::create(0.01f, {1.f, 0.f}));
    int finishedOnFrame = -1;
    // Declared outside the loop because the call-back captures it by reference and records the
    // frame being stepped when it runs.
    int frame = 0;
    moves.push_back(CallFunc::create([&] { finishedOnFrame = frame; }));
    s.node->runAction(Sequence::create(moves));

    // This gives 60, 30 and 4 frames for the three rates. The small subtraction keeps a quotient a
    // hair above a whole number from being rounded up to one frame more.
    const int expectedFrames = static_cast<int>(std::ceil(1.0 / dt - 1e-6));
    // The three extra frames check that the node stays put once the chain is over.
    for (frame = 1; frame <= expectedFrames + 3; ++frame) {
        s.harness.stepFrames(1, dt);
        const double time = std::min(1.0, double(frame) * dt);
        // Every frame hands its leftover time on: the chain keeps pace with the clock.
        EXPECT_NEAR(s.node->getPositionX(), 100.0 * time, 1e-3) << "frame " << frame;
    }
    EXPECT_EQ(finishedOnFrame, expectedFrames);
    EXPECT_EQ(s.node->getPosition(), Vec2(100.f, 0.f));
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

TEST_P(FrameRates, CurvesAndEasedMovesLandExactlyOnTheirEnds) {
    const float dt = GetParam();
    // Uneven start and end values make rounding visible, since the final position is compared
    // exactly. The "by" forms treat the end as an offset, which is why they expect start + end.
    const Vec2 start{3.3f, 7.7f};
    const Vec2 end{123.456f, -78.9f};
    const BezierConfig curve{{40.1f, 90.3f}, {80.7f, -20.9f}, end};
    struct Case {
        const char* name;
        std::function<Action*()> make;
        Vec2 expected;
    };
    const Case cases[] = {
        {"ease-in move-to", [&] { return EaseIn::create(MoveTo::create(0.7f, end), 2.5f); }, end},
        {"ease-out move-to", [&] { return EaseOut::create(MoveTo::create(0.7f, end), 3.f); }, end},
        {"bezier-to", [&] { return BezierTo::create(0.7f, curve); }, end},
        {"bezier-by", [&] { return BezierBy::create(0.7f, curve); }, start + end},
        {"jump-to", [&] { return JumpTo::create(0.7f, end, 40.f, 3); }, end},
        {"jump-by", [&] { return JumpBy::create(0.7f, end, 40.f, 3); }, start + end},
        {"eased bezier", [&] { return EaseIn::create(BezierTo::create(0.7f, curve), 2.f); }, end},
        {"eased sequence", [&] {
             // The two parts add up to 0.7 s like the other cases, so one stepping time in the
             // loop serves the whole table.
             return EaseIn::create(Sequence::create(MoveTo::create(0.3f, {1.f, 1.f}), MoveTo::create(0.4f, end)), 2.f);
         }, end},
    };
    for (const auto& c : cases) {
        Stage s;
        s.node->setPosition(start);
        s.node->runAction(c.make());
        s.harness.stepSeconds(0.7f, dt);
        EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u) << c.name;
        EXPECT_EQ(s.node->getPosition(), c.expected) << c.name;
    }
}

TEST(ActionTiming, AnActionFinishesOnTheFirstFrameThatReachesItsEnd) {
    Stage s;
    s.node->runAction(MoveBy::create(0.5f, {10.f, 0.f}));
    s.harness.stepFrames(29);  // 29/60 s: not there yet
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
    EXPECT_LT(s.node->getPositionX(), 10.f);
    // The thirtieth frame brings the total to 0.5 s, and the action must both arrive and leave the
    // running list in that same frame.
    s.harness.stepFrames(1);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s.node->getPositionX(), 10.f);
}

TEST(ActionTiming, AnActionStartedInsideAFrameGetsNoTimeFromThatFrame) {
    Stage s;
    Node* other = Node::create();
    s.scene->addChild(other);
    // Started from a call-back during frame 1: its clock starts at the end of frame 1.
    s.node->runAction(CallFunc::create([other] { other->runAction(MoveBy::create(1.f / 60.f * 2.f, {2.f, 0.f})); }));
    s.harness.stepFrames(1);
    EXPECT_EQ(other->getPositionX(), 0.f);
    s.harness.stepFrames(1);
    EXPECT_NEAR(other->getPositionX(), 1.f, 1e-4);
    // The move lasts two frames, so it ends on frame 3. Had it been given the time of frame 1, it
    // would have stood at 1 there and ended on frame 2.
    s.harness.stepFrames(1);
    EXPECT_EQ(other->getPositionX(), 2.f);
}

TEST(ActionTiming, AnActionStartedByAnUpdateOrTimerGetsNoTimeFromThatFrame) {
    Stage s;
    Node* byTimer = Node::create();
    s.scene->addChild(byTimer);
    // With no delay the timer fires in the first frame. The same timetable as for call-backs must
    // hold: 0, then 1, then 2.
    s.node->scheduleOnce([&](float) { byTimer->runAction(MoveBy::create(2.f / 60.f, {2.f, 0.f})); }, 0.f, "go");
    s.harness.stepFrames(1);
    EXPECT_EQ(byTimer->getPositionX(), 0.f);
    s.harness.stepFrames(1);
    EXPECT_NEAR(byTimer->getPositionX(), 1.f, 1e-4);
    s.harness.stepFrames(1);
    EXPECT_EQ(byTimer->getPositionX(), 2.f);
}

TEST(ActionTiming, RepeatsHandLeftoverTimeToTheNextRound) {
    Stage s;
    Node* forever = Node::create();
    s.scene->addChild(forever);
    s.node->runAction(Repeat::create(MoveBy::create(0.1f, {10.f, 0.f}), 5));
    forever->runAction(RepeatForever::create(MoveBy::create(0.1f, {1.f, 0.f})));
    // One frame of 0.25 s covers two and a half rounds of 0.1 s: two full moves give 20 and half
    // of the third gives 5. The next frame completes the fifth round at 50, while the endless one
    // goes on.
    s.harness.stepFrames(1, 0.25f);
    EXPECT_NEAR(s.node->getPositionX(), 25.f, 1e-4);
    EXPECT_NEAR(forever->getPositionX(), 2.5f, 1e-4);
    s.harness.stepFrames(1, 0.25f);
    EXPECT_EQ(s.node->getPositionX(), 50.f);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(forever->getPositionX(), 5.f, 1e-4);
    EXPECT_EQ(forever->getNumberOfRunningActions(), 1u);
}

TEST(ActionTiming, SpawnLastsAsLongAsItsLongestPartAndSpeedScalesTime) {
    Stage s;
    s.node->runAction(Spawn::create(MoveBy::create(0.5f, {10.f, 0.f}), ScaleTo::create(1.f, 3.f)));
    Node* fast = Node::create();
    s.scene->addChild(fast);
    fast->runAction(Speed::create(MoveTo::create(1.f, {100.f, 0.f}), 2.f));
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(s.node->getPositionX(), 10.f);
    // The spawn counts as one running action and stays because its scaling needs another half
    // second, although its move is done. At double speed the other node has already finished its
    // one-second move.
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(fast->getPositionX(), 100.f);
    EXPECT_EQ(fast->getNumberOfRunningActions(), 0u);
    s.harness.stepSeconds(0.5f);
    EXPECT_EQ(s.node->getScale(), 3.f);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}
