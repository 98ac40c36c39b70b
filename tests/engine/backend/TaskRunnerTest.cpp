// The task runners: on which delivery each result arrives, on which thread work runs, and
// clearing with work in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/Clock.h"
#include "engine/backend/TaskRunner.h"

using namespace engine;

namespace {

// Posts a small chain of loads the way the caches do (a file, then the sheets it names from its
// done) and writes down on which delivery each done ran.
std::vector<std::string> arrivals(TaskRunner& runner, std::vector<std::thread::id>* workThreads = nullptr) {
    std::vector<std::string> log;
    int delivery = 0;
    std::mutex threadsMutex;
    auto work = [&] {
        if (!workThreads) return;
        std::lock_guard lock(threadsMutex);
        workThreads->push_back(std::this_thread::get_id());
    };
    auto arrived = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(delivery)); };
    runner.post(work, [&] {
        arrived("file");
        runner.post(work, [&] { arrived("sheet 1"); });
        runner.post({}, [&] { arrived("cached sheet"); });
    });
    runner.post(work, [&] { arrived("texture"); });
    for (delivery = 1; delivery <= 4; ++delivery) runner.deliver();
    return log;
}

} // namespace

TEST(TaskRunner, LockstepThreadsDeliverOnTheSameStepsAsTheStepRunner) {
    const std::vector<std::string> expected{"file@1", "texture@1", "sheet 1@2", "cached sheet@2"};
    StepTaskRunner step;
    std::vector<std::thread::id> stepThreads;
    EXPECT_EQ(arrivals(step, &stepThreads), expected);
    for (const auto& id : stepThreads) EXPECT_EQ(id, std::this_thread::get_id());

    for (unsigned threads : {1u, 3u}) {
        ThreadTaskRunner runner({threads, /*lockstep=*/true, {}});
        std::vector<std::thread::id> workThreads;
        EXPECT_EQ(arrivals(runner, &workThreads), expected) << threads << " threads";
        EXPECT_EQ(workThreads.size(), 3u);
        for (const auto& id : workThreads) EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(runner.pending(), 0u);
    }
}

TEST(TaskRunner, NothingIsDoneInsidePostAndClearDropsWhatIsLeft) {
    StepTaskRunner step;
    ThreadTaskRunner threads({2, true, {}});
    for (TaskRunner* runner : {static_cast<TaskRunner*>(&step), static_cast<TaskRunner*>(&threads)}) {
        std::vector<std::string> log;
        runner->post({}, [&] { log.push_back("a"); });
        runner->post({}, [&] {
            log.push_back("b");
            runner->clear();  // e.g. the engine going down from a callback
        });
        runner->post({}, [&] { log.push_back("c"); });
        EXPECT_TRUE(log.empty()) << runner->name();
        EXPECT_EQ(runner->pending(), 3u) << runner->name();
        runner->deliver();
        runner->deliver();
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << runner->name();
        EXPECT_EQ(runner->pending(), 0u) << runner->name();

        runner->post({}, [&] { log.push_back("late"); });
        runner->clear();
        runner->deliver();
        EXPECT_EQ(log.size(), 2u) << runner->name();
    }
}

TEST(TaskRunner, ClearWaitsForRunningWorkAndItsThreadsStartWithTheHook) {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> started{0}, finished{0}, dones{0};
    std::mutex hookMutex;
    std::vector<std::thread::id> hooked;
    ThreadTaskRunner runner({2, /*lockstep=*/false, [&] {
                                 std::lock_guard lock(hookMutex);
                                 hooked.push_back(std::this_thread::get_id());
                             }});
    for (int i = 0; i < 6; ++i)
        runner.post(
            [&] {
                ++started;
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return open; });
                ++finished;
            },
            [&] { ++dones; });
    // Whether a worker is held at the gate or has not begun, clear() must return with no work
    // running and no result left to deliver.
    std::thread opener([&] {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    });
    runner.clear();
    opener.join();
    EXPECT_EQ(started.load(), finished.load());
    runner.deliver();
    EXPECT_EQ(dones.load(), 0);

    // The threads still serve new work afterwards, and the one that does ran the start hook
    // before it.
    bool after = false, hookedFirst = false;
    runner.setLockstep(true);
    runner.post(
        [&] {
            std::lock_guard lock(hookMutex);
            hookedFirst = std::find(hooked.begin(), hooked.end(), std::this_thread::get_id()) != hooked.end();
        },
        [&] { after = true; });
    runner.deliver();
    EXPECT_TRUE(after);
    EXPECT_TRUE(hookedFirst);
}

TEST(TaskRunner, AFreeRunningDeliveryStopsWhenItsBudgetIsSpent) {
    // Each arriving result takes 3 ms of the main thread (an upload); 4 ms a step are allowed:
    // two a step, the first always, never one its own delivery posted.
    ManualClock clock;
    for (const bool lockstep : {false, true}) {
        ThreadTaskRunner runner({2, lockstep, {}, &clock, 0.004});
        std::vector<int> perDelivery;
        int delivered = 0;
        for (int i = 0; i < 5; ++i)
            runner.post({}, [&] {
                clock.advance(0.003);
                ++delivered;
                if (delivered == 1) runner.post({}, [&] { ++delivered; });  // posted while delivering
            });
        for (int step = 0; step < 4; ++step) {
            const int before = delivered;
            runner.deliver();
            perDelivery.push_back(delivered - before);
        }
        if (lockstep)
            EXPECT_EQ(perDelivery, (std::vector<int>{5, 1, 0, 0})) << "lockstep keeps the step runner's steps";
        else
            EXPECT_EQ(perDelivery, (std::vector<int>{2, 2, 2, 0}));
    }
}
