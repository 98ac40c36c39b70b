#include "engine/armature/MovementPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::BoneTimeline;
using engine::FrameEventData;
using engine::MovementData;
using engine::MovementEventType;
using engine::MovementPlayer;

namespace {

// Ten frames; bone 0 has events on the first, a middle and the last frame, bone 1 one in between.
MovementData tenFrames() {
    MovementData m;
    m.name = "walk";
    m.duration = 10;
    BoneTimeline a;
    a.boneIndex = 0;
    a.events = {{0, "first"}, {3, "step"}, {10, "last"}};
    BoneTimeline b;
    b.boneIndex = 1;
    b.events = {{5, "mid"}};
    m.timelines = {a, b};
    return m;
}

struct Recorder : MovementPlayer::Listener {
    std::vector<std::string> log;  // "Start", "step@3", "LoopComplete", ...
    std::function<void(const std::string&)> onEvent;

    void onMovementEvent(MovementEventType type, const MovementData&) override {
        const char* names[] = {"Start", "Complete", "LoopComplete"};
        record(names[static_cast<int>(type)]);
    }
    void onFrameEvent(const BoneTimeline&, const FrameEventData& event, int currentFrame) override {
        record(event.name + "@" + std::to_string(event.frame) + "/" + std::to_string(currentFrame));
    }
    void record(const std::string& entry) {
        log.push_back(entry);
        if (onEvent) onEvent(entry);
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST(MovementPlayer, OncePlaysEveryEventAtItsFrameThenCompletesOnce) {
    const MovementData m = tenFrames();
    MovementPlayer player;
    Recorder r;
    player.play(m, false);
    // 1/60 s steps at 60 frames per second, as float sums arrive from the frame loop.
    for (int i = 0; i < 30; ++i) player.advance(static_cast<double>(1.f / 60.f) * 60.0, r);
    // Frame 0's event comes with the first step, which has already moved to frame 1.
    EXPECT_EQ(r.log, (Log{"Start", "first@0/1", "step@3/3", "mid@5/5", "last@10/10", "Complete"}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getCurrentFrame(), 10);  // holds the last frame
}

TEST(MovementPlayer, OneLongStepDeliversEveryPassedEventInFrameOrder) {
    const MovementData m = tenFrames();
    MovementPlayer player;
    Recorder r;
    player.play(m, true);
    player.advance(1.0, r);
    player.advance(6.5, r);  // from frame 1 to 7.5: passes 3 and 5
    EXPECT_EQ(r.log, (Log{"Start", "first@0/1", "step@3/7", "mid@5/7"}));
    r.log.clear();
    player.advance(10.0, r);  // 7.5 -> end of pass -> 7.5 of the next: every event once
    EXPECT_EQ(r.log, (Log{"last@10/10", "LoopComplete", "first@0/7", "step@3/7", "mid@5/7"}));
}

TEST(MovementPlayer, LoopingReportsLoopCompleteEachPassAndEventsOncePerPass) {
    const MovementData m = tenFrames();
    struct Case {
        double step;
        int steps;
    };
    // 3.5 passes in steps that divide a pass, that do not, and that span several passes.
    for (const Case c : {Case{1.0, 35}, Case{0.7, 50}, Case{3.0, 35 / 3 + 1}, Case{17.5, 2}}) {
        SCOPED_TRACE(c.step);
        MovementPlayer player;
        Recorder r;
        player.play(m, true);
        for (int i = 0; i < c.steps; ++i) player.advance(c.step, r);
        const int passesDone = static_cast<int>(c.step * c.steps / 10.0);
        EXPECT_EQ(r.count("LoopComplete"), static_cast<size_t>(passesDone));
        EXPECT_EQ(r.count("Complete"), 0u);
        EXPECT_EQ(r.count("Start"), 1u);
        EXPECT_EQ(r.count("last@"), static_cast<size_t>(passesDone));
        EXPECT_EQ(r.count("first@"), static_cast<size_t>(passesDone + 1));
        // Each pass reports its events in order, LoopComplete closing it.
        size_t pos = 1;
        for (int pass = 0; pass < passesDone; ++pass) {
            ASSERT_LT(pos + 4, r.log.size());
            EXPECT_EQ(r.log[pos].substr(0, 6), "first@");
            EXPECT_EQ(r.log[pos + 1].substr(0, 5), "step@");
            EXPECT_EQ(r.log[pos + 2].substr(0, 4), "mid@");
            EXPECT_EQ(r.log[pos + 3].substr(0, 5), "last@");
            EXPECT_EQ(r.log[pos + 4], "LoopComplete");
            pos += 5;
        }
        EXPECT_TRUE(player.isPlaying());
    }
}

TEST(MovementPlayer, AListenerThatStopsOrReplaysEndsTheStep) {
    const MovementData m = tenFrames();
    MovementData other;
    other.name = "other";
    other.duration = 4;
    {
        MovementPlayer player;
        Recorder r;
        r.onEvent = [&](const std::string& e) {
            if (e.rfind("step@", 0) == 0) player.stop();
        };
        player.play(m, false);
        player.advance(20.0, r);
        player.advance(20.0, r);
        EXPECT_EQ(r.log, (Log{"Start", "first@0/10", "step@3/10"}));
        EXPECT_FALSE(player.isPlaying());
    }
    {
        MovementPlayer player;
        Recorder r;
        r.onEvent = [&](const std::string& e) {
            if (e == "LoopComplete") player.play(other, false);
        };
        player.play(m, true);
        player.advance(25.0, r);  // the first pass ends; the new movement takes over
        EXPECT_EQ(player.getMovement(), &other);
        EXPECT_EQ(player.getCurrentFrame(), 0);
        r.log.clear();
        player.advance(1.0, r);
        EXPECT_EQ(r.log, (Log{"Start"}));
    }
}

TEST(MovementPlayer, PausedHoldsTheFrameAndStepsOfNothingAreHarmless) {
    const MovementData m = tenFrames();
    MovementPlayer player;
    Recorder r;
    player.play(m, true);
    player.advance(2.0, r);
    player.setPaused(true);
    player.advance(50.0, r);
    EXPECT_EQ(player.getCurrentFrame(), 2);
    EXPECT_TRUE(player.isPlaying());
    player.setPaused(false);
    for (double bad : {-5.0, std::nan(""), 0.0}) player.advance(bad, r);
    EXPECT_EQ(player.getCurrentFrame(), 2);
    EXPECT_EQ(r.log, (Log{"Start", "first@0/2"}));
}

TEST(MovementPlayer, DegenerateLoopsAreBounded) {
    // A one-frame loop stepped by a huge dt, and a loop of no length at all.
    struct Case {
        int duration;
        double step;
        size_t loopCompletes;
        size_t completes;
        size_t ticks;  // the frame-0 event: once per pass begun
    };
    const size_t most = MovementPlayer::MAX_PASSES_PER_STEP;
    for (const Case c : {Case{1, 1.0e9, most, 0, most + 1}, Case{0, 1.0, 0, 1, 1}}) {
        SCOPED_TRACE(c.duration);
        MovementData m;
        m.duration = c.duration;
        m.timelines = {BoneTimeline{0, {}, {{0, "tick"}}}};
        MovementPlayer player;
        Recorder r;
        player.play(m, true);
        player.advance(c.step, r);
        player.advance(0.0, r);
        EXPECT_EQ(r.count("LoopComplete"), c.loopCompletes);
        EXPECT_EQ(r.count("Complete"), c.completes);
        EXPECT_EQ(r.count("tick@0/"), c.ticks);
        EXPECT_EQ(player.isPlaying(), c.completes == 0);
    }
}

// More events in one step than a step usually passes still come in frame order, and on a frame
// shared by two bones in the file's bone order.
TEST(MovementPlayer, AStepPassingManyEventsTellsThemInFrameThenBoneOrder) {
    MovementData m;
    m.name = "volley";
    m.duration = 40;
    BoneTimeline a, b;
    a.boneIndex = 0;
    b.boneIndex = 1;
    for (int f = 1; f <= 30; ++f) a.events.push_back({f, "a"});
    for (int f = 2; f <= 30; f += 4) b.events.push_back({f, "b"});
    m.timelines = {a, b};
    MovementPlayer player;
    Recorder r;
    player.play(m, false);
    player.advance(35.0, r);
    Log expected{"Start"};
    for (int f = 1; f <= 30; ++f) {
        expected.push_back("a@" + std::to_string(f) + "/35");
        if (f % 4 == 2) expected.push_back("b@" + std::to_string(f) + "/35");
    }
    EXPECT_EQ(r.log, expected);
}

