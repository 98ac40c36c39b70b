// The desktop host's login series: the days it reports for the days the game is opened, and what
// it keeps of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "DesktopHostBridge.h"
#include "LoginSeries.h"
#include "menu/MainMenu.h"
#include "tests/support/Harness.h"
#include "tests/support/game/GameHarness.h"

namespace gravok::test {
namespace {

// 2024-01-01, a Monday.
constexpr int64_t MONDAY = 19723;

TEST(LoginSeriesTest, ConsecutiveDaysCountUpToSevenAndAMissedDayBeginsAgain) {
    struct Case {
        const char* name;
        std::vector<int64_t> opened; // dates, in order
        std::vector<int> reported;   // 0: nothing reported that time
    };
    // The eighth day in a row wraps to 1 instead of reaching 8. In the last case the date before
    // the latest one reports nothing and is not remembered: the series still stands at date 5, so
    // date 6 follows it as day 2. Had date 4 been stored, date 6 would count as a missed day and
    // report 1.
    const Case cases[] = {
        {"a week and a day", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 1}},
        {"opened twice a day", {0, 0, 1, 1}, {1, 0, 2, 0}},
        {"a day missed", {0, 1, 3, 4}, {1, 2, 1, 2}},
        {"the clock set back", {5, 4, 6}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginSeries series;
        for (size_t i = 0; i < c.opened.size(); ++i) {
            const auto award = series.open(MONDAY + c.opened[i]);
            EXPECT_EQ(award ? award->day : 0, c.reported[i]) << "opened on date " << i;
        }
    }
}

TEST(LoginSeriesTest, SaturdayAndSundayAreTheWeekend) {
    const bool expected[7] = {false, false, false, false, false, true, true}; // Monday to Sunday
    // Two weeks are checked, so the pattern must also repeat across the week's boundary.
    for (int d = 0; d < 14; ++d)
        EXPECT_EQ(LoginSeries::isWeekend(MONDAY + d), expected[d % 7]) << "day " << d;
    EXPECT_FALSE(LoginSeries::isWeekend(0)) << "1970-01-01 was a Thursday";
    // Dates before 1970 are negative, and % keeps the sign in C++: -5 % 7 is -5, not 2, so a
    // weekday taken from a plain remainder would go wrong here.
    EXPECT_TRUE(LoginSeries::isWeekend(-5)) << "1969-12-27 was a Saturday";
}

TEST(LoginSeriesTest, TheSeriesLastsOverARestartAndAnUnreadableFileBeginsItAgain) {
    const std::string folder = Harness::makeTemporaryFolder();
    const std::string path = folder + LoginSeries::FILE_NAME;
    LoginSeries first;
    first.open(MONDAY);
    first.open(MONDAY + 1);
    ASSERT_TRUE(first.save(path));

    LoginSeries again;
    again.load(path);
    EXPECT_EQ(again.open(MONDAY + 1), std::nullopt) << "the day was reported before the restart";
    EXPECT_EQ(again.open(MONDAY + 2)->day, 3);

    // 19724 is MONDAY + 1, the last date saved above. Day 9 is out of range, and the third text is
    // a valid state with a word too many: had its 19724 and 2 been accepted, the next open would
    // report 3 instead of 1.
    for (const char* text : {"garbage\n", "19724 9\n", "19724 2 extra\n", ""}) {
        std::ofstream(path, std::ios::trunc) << text;
        LoginSeries broken;
        broken.load(path);
        EXPECT_EQ(broken.open(MONDAY + 2)->day, 1) << '"' << text << '"';
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Follows a report from the host into the menu's statics, with the folder carrying the series
// between calls. Each report is followed by one frame before the statics are read.
TEST(LoginSeriesTest, TheHostReportsTheDayToTheGameOnceADate) {
    GameHarness game;
    const std::string folder = Harness::makeTemporaryFolder();
    DesktopHostBridge host(SandboxStore::Answer::Success, 36);
    MainMenu::resetStatics();
    EXPECT_EQ(host.reportLogin(MONDAY + 5, folder), 1);
    game.stepFrames(1);
    EXPECT_EQ(MainMenu::s_nLoginAward, 1);
    EXPECT_TRUE(MainMenu::s_bIsWeekend) << "the first day was a Saturday";

    // Set to a value no report can produce, so a repeated report for the same date would show up
    // after the frame.
    MainMenu::s_nLoginAward = -1;
    EXPECT_EQ(host.reportLogin(MONDAY + 5, folder), 0);
    game.stepFrames(1);
    EXPECT_EQ(MainMenu::s_nLoginAward, -1) << "the same date again reports nothing";

    EXPECT_EQ(host.reportLogin(MONDAY + 6, folder), 2);
    game.stepFrames(1);
    EXPECT_EQ(MainMenu::s_nLoginAward, 2);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
} // namespace gravok::test
