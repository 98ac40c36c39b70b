#include "core/GameStatics.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The registry is the process's own, shared with every game class: the owners added here have
// resets that touch nothing but this file's trace.
std::vector<std::string>& trace() {
    static std::vector<std::string> calls;
    return calls;
}
void resetFirst() {
    trace().push_back("first");
}
void resetSecond() {
    trace().push_back("second");
}
void resetLate() {
    trace().push_back("late");
}
void resetThatRegisters() {
    trace().push_back("registers");
    GameStatics::add("GameStaticsTest.Late", &resetLate);
}

TEST(GameStaticsTest, EveryGameClassWithStaticsIsRegistered) {
    for (const char* owner : {"Player", "Util", "JniUtil", "Cover", "Achievement", "MainMenu", "BattleLog"})
        EXPECT_TRUE(GameStatics::has(owner)) << owner;
}

TEST(GameStaticsTest, AnOwnerRegistersOnceAndResetsInOrder) {
    const bool firstIsNew = GameStatics::add("GameStaticsTest.First", &resetFirst);
    GameStatics::add("GameStaticsTest.Second", &resetSecond);
    // A second registration of an owner, even with another function, keeps the first.
    EXPECT_FALSE(GameStatics::add("GameStaticsTest.First", &resetSecond));
    EXPECT_FALSE(GameStatics::add(nullptr, &resetFirst));
    EXPECT_FALSE(GameStatics::add("GameStaticsTest.Null", nullptr));
    EXPECT_FALSE(GameStatics::has("GameStaticsTest.Null"));
    (void)firstIsNew; // false when the shuffled suite ran this test before

    const auto owners = GameStatics::owners();
    EXPECT_EQ(std::count(owners.begin(), owners.end(), "GameStaticsTest.First"), 1);
    const auto first = std::find(owners.begin(), owners.end(), "GameStaticsTest.First");
    const auto second = std::find(owners.begin(), owners.end(), "GameStaticsTest.Second");
    EXPECT_LT(first, second);

    trace().clear();
    GameStatics::resetAll();
    const auto traced = trace();
    ASSERT_EQ(std::count(traced.begin(), traced.end(), "first"), 1);
    ASSERT_EQ(std::count(traced.begin(), traced.end(), "second"), 1);
    EXPECT_LT(std::find(traced.begin(), traced.end(), "first"),
              std::find(traced.begin(), traced.end(), "second"));
}

TEST(GameStaticsTest, AResetMayRegisterAnotherOwnerWhichIsResetToo) {
    GameStatics::add("GameStaticsTest.Registers", &resetThatRegisters);
    trace().clear();
    GameStatics::resetAll();
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "late"), 1);
    EXPECT_TRUE(GameStatics::has("GameStaticsTest.Late"));
}

} // namespace
