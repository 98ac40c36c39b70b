// Timers and updates: keyed one-shots, intervals across long frames, ordering, pausing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "tests/support/Stage.h"

using namespace engine;
using gravok::test::Stage;

namespace {

// Stands in for a game node: each update appends its label, so the log shows the order in which
// nodes ran. The log is only borrowed and has to outlive the updates.
class Updater : public Node {
public:
    static Updater* create(std::vector<std::string>* log, std::string name) {
        auto* node = new Updater();
        node->init();
        node->m_log = log;
        node->m_label = std::move(name);
        node->autorelease();
        return node;
    }
    void update(float) override { m_log->push_back(m_label); }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
};

} // namespace

TEST(Scheduler, AOneShotWithAKeyCanBeReplacedAndCancelled) {
    Stage s;
    std::vector<std::string> fired;
    s.node->scheduleOnce([&](float) { fired.push_back("first"); }, 0.5f, "k");
    s.harness.stepSeconds(0.25f);
    // Same key: the pending one is replaced, and the new delay counts from now.
    s.node->scheduleOnce([&](float) { fired.push_back("second"); }, 0.5f, "k");
    // 0.25 s + 0.45 s = 0.70 s have passed since the first call, past its 0.5 s delay, so an empty
    // list proves the first callback is gone. The second has waited only 0.45 s.
    s.harness.stepSeconds(0.45f);
    EXPECT_TRUE(fired.empty());
    s.harness.stepSeconds(0.05f);
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
    EXPECT_FALSE(s.node->isScheduled("k"));

    s.node->scheduleOnce([&](float) { fired.push_back("cancelled"); }, 0.1f, "c");
    EXPECT_TRUE(s.node->isScheduled("c"));
    s.node->unschedule("c");
    s.harness.stepSeconds(1.f);
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
}

TEST(Scheduler, AOneShotMayScheduleItsOwnKeyAgain) {
    Stage s;
    int count = 0;
    // A std::function, because the lambda has to name itself. It asks for its own key while that
    // key's timer is still firing, so clearing the key after the callback would lose the new
    // timer. Runs 1 and 2 schedule again and run 3 stops, all within about 0.3 s.
    std::function<void(float)> tick = [&](float) {
        if (++count < 3) s.node->scheduleOnce(tick, 0.1f, "again");
    };
    s.node->scheduleOnce(tick, 0.1f, "again");
    s.harness.stepSeconds(1.f);
    EXPECT_EQ(count, 3);
}

TEST(Scheduler, IntervalTimersCatchUpOnLongFramesAndHonourRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        // Firings after the first one, so 2 gives three in total.
        unsigned repeat;
        // When above zero, this takes the place of the first interval: 0.5 s delay with a 1 s
        // interval fires at 0.5 s and 1.5 s, twice in 90 frames at 60 fps.
        float delay;
        float frame;
        int frames;
        int expected;
    };
    // The second row covers catching up: four frames of 0.25 s make 1 s, which holds ten intervals
    // of 0.1 s, so a single frame has to fire more than once. An interval of 0 has nothing to
    // catch up and fires once a frame.
    const Case cases[] = {
        {"1 s timer, 60 fps, 3 s", 1.f, Scheduler::REPEAT_FOREVER, 0.f, 1.f / 60.f, 180, 3},
        {"0.1 s timer, 0.25 s frames", 0.1f, Scheduler::REPEAT_FOREVER, 0.f, 0.25f, 4, 10},
        {"repeat 2 means three firings", 0.1f, 2, 0.f, 1.f / 60.f, 120, 3},
        {"delay then interval", 1.f, Scheduler::REPEAT_FOREVER, 0.5f, 1.f / 60.f, 90, 2},
        {"every frame", 0.f, Scheduler::REPEAT_FOREVER, 0.f, 0.25f, 7, 7},
    };
    for (const auto& c : cases) {
        Stage s;
        int fired = 0;
        s.node->schedule([&](float) { ++fired; }, c.interval, c.repeat, c.delay, "t");
        s.harness.stepFrames(c.frames, c.frame);
        EXPECT_EQ(fired, c.expected) << c.name;
    }
}

TEST(Scheduler, UpdatesRunByPriorityThenInOrderOfScheduling) {
    Stage s;
    std::vector<std::string> order;
    // Added in an order that differs from the expected one. Lower numbers run first, and "b" and
    // "c" share priority 0, so only the order of scheduling separates them.
    const std::pair<const char*, int> nodes[] = {{"b", 0}, {"late", 5}, {"c", 0}, {"early", -1}};
    for (auto [name, priority] : nodes) {
        auto* node = Updater::create(&order, name);
        s.scene->addChild(node);
        node->scheduleUpdateWithPriority(priority);
    }
    s.harness.stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "b", "c", "late"}));
}

TEST(Scheduler, PausedNodesKeepTheirTimersWithoutAdvancingThem) {
    Stage s;
    int fired = 0;
    s.node->scheduleOnce([&](float) { ++fired; }, 0.5f, "k");
    s.harness.stepSeconds(0.25f);
    s.node->pause();
    s.harness.stepSeconds(2.f);
    EXPECT_EQ(fired, 0);
    s.node->resume();
    // 0.25 s before the pause and 0.25 s after it make up the 0.5 s delay. A resume that restarted
    // the delay would leave the count at 0.
    s.harness.stepSeconds(0.25f);
    EXPECT_EQ(fired, 1);
}

TEST(Scheduler, ANodeRemovedByItsOwnTimerIsSafe) {
    Stage s;
    int fired = 0;
    Node* node = s.node;
    // With an interval of 0 the timer would fire in all three frames, so a count of 1 shows that
    // removal ended it. The checks afterwards read the counter and the scene, not the removed
    // node.
    node->schedule(
        [&, node](float) {
            ++fired;
            node->removeFromParent();
        },
        0.f, "bye");
    s.harness.stepFrames(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.scene->getChildrenCount(), 0u);
}
