// The fixed step: real frame times become whole 1/60 s steps (the nearest number, so a jittery
// 60 Hz display runs one a frame), and a fast bullet stepped that way cannot pass through a
// monster on a long frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/director/FixedStep.h"
#include "engine/node/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using gravok::test::Harness;

TEST(FixedStep, RealFramesBecomeWholeStepsCappedWithTheRestCarried) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        std::vector<int> steps;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"60 fps, as timers give it in float", {1.f / 60.f, 1.f / 60.f, 1.f / 60.f}, {1, 1, 1}},
        // A sleep or a compositor moves each frame by a fraction of a millisecond: rounding down
        // would run no step on an early frame and two on the next, a repeated picture and a jump.
        {"60 Hz with jitter: one step a frame", {0.0164, 0.0169, 0.0165, 0.0168, 0.0163, 0.0170, 0.0166}, {1, 1, 1, 1, 1, 1, 1}},
        {"120 fps: every other frame steps", {1.0 / 120, 1.0 / 120, 1.0 / 120, 1.0 / 120}, {1, 0, 1, 0}},
        {"a 0.1 s frame is six steps", {0.1}, {6}},
        {"a 0.35 s frame: the cap, then the carried rest", {0.35, 0.0, 0.0}, {8, 7, 0}},
        {"1.5 frames twice: ahead by half a step, then even", {1.5 / 60, 1.5 / 60}, {2, 1}},
        {"no time, negative or no number", {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        FixedStep stepper;
        std::vector<int> steps;
        for (double frame : c.frames) steps.push_back(stepper.advance(frame));
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_LE(stepper.carried(), FixedStep::STEP / 2 + 1e-9) << c.name;
        EXPECT_GE(stepper.carried(), -FixedStep::STEP / 2 - 1e-9) << c.name;
    }
}

TEST(FixedStep, AFastBulletCannotPassAMonsterOnALongFrame) {
    // 400 units in 0.35 s against a monster 40 units wide: one 0.35 s step carries the bullet
    // from in front of the monster to far behind it without the two ever overlapping.
    constexpr float SPEED = 400.f / 0.35f;
    constexpr float MONSTER_LEFT = 200.f, MONSTER_RIGHT = 240.f, BULLET_WIDTH = 10.f;
    struct Case {
        const char* name;
        bool fixedSteps;
        bool hits;
    };
    for (const Case c : {Case{"stepped as one long frame", false, false}, Case{"fixed 1/60 s steps", true, true}}) {
        Harness h;
        Scene* scene = Scene::create();
        h.director().runWithScene(scene);
        auto* bullet = Node::create();
        bullet->setPositionX(0.f);
        scene->addChild(bullet);
        bool hit = false;
        bullet->schedule(
            [&](float dt) {
                if (hit) return;
                bullet->setPositionX(bullet->getPositionX() + SPEED * dt);
                const float x = bullet->getPositionX();
                hit = x + BULLET_WIDTH >= MONSTER_LEFT && x <= MONSTER_RIGHT;
            },
            0.f, "fly");

        const double longFrame = 0.35;
        if (c.fixedSteps) {
            FixedStep stepper;  // what the desktop loop does with the frame
            for (double frame : {longFrame, 0.0}) h.stepFrames(stepper.advance(frame), float(FixedStep::STEP));
        } else {
            h.stepFrames(1, float(longFrame));
        }
        EXPECT_EQ(hit, c.hits) << c.name;
    }
}
