// The frame report: its figures from known frame times, and a slow frame told with what it did.
#include "engine/director/FrameReport.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/backend/Clock.h"

namespace engine {
namespace {

// Feeds FrameReport frames with chosen start times and checks its printed figures, then drives
// FrameTrace with a manual clock to check what nested scopes record. A report is filled with add,
// closed with finish and then read; a trace is started, filled by scopes, taken and stopped.
TEST(FrameReport, FiguresComeFromTheTimeBetweenFrameStarts) {
    FrameReport report;
    double start = 10.0;
    // 97 frames of 16.7 ms, one of 40 ms, one of 90 ms; the first of all is slow and not counted.
    report.add({start, 0.05, 1, "title", {}});
    start += 0.05;
    for (int i = 0; i < 97; ++i) {
        report.add({start, 0.004, 1, "menu", {}});
        start += 1.0 / 60.0;
    }
    report.add({start, 0.039, 2, "menu", {{"step", 0.035, 0}, {"decode Battle/big.png", 0.030, 1}, {"swap", 0.0002, 0}}});
    start += 0.040;
    // The last frame has no next start to measure against, so its own 90 ms of work stands as its
    // frame time. It carries no trace entries and is therefore listed as untraced.
    report.add({start, 0.090, 0, "battle", {}});
    report.finish();

    EXPECT_EQ(report.frames(), 100u);
    // The 40 ms and 90 ms frames. The first frame's 50 ms still enters the percentiles, where it
    // is the 99th of 100 sorted times.
    EXPECT_EQ(report.slowFrames(), 2u);
    const std::string text = report.text();
    for (const char* line : {"100 frames in", "frames with no game step 1, with two or more 1",
                             "frame time (start to next start): median 16.7 ms, p95 16.7 ms, p99 50.0 ms, max 90.0 ms",
                             "frames over 33.0 ms, the first frame apart: 2; by their longest part: step 1 untraced 1", "frame 1 at 0.00 s, title: 50.0 ms",
                             "frame 99 at", "menu: 40.0 ms (work 39.0 ms), 2 steps\n    step 35.0 ms\n      decode Battle/big.png 30.0 ms\n",
                             "frame 100 at", "battle: 90.0 ms (work 90.0 ms), 0 steps"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("    swap"), std::string::npos) << "entries under half a millisecond are left out";
}

TEST(FrameTrace, NotesNestedScopesOnTheTracingThreadOnly) {
    ManualClock clock(5.0);
    FrameTrace::start(&clock);
    {
        FrameTrace::Scope step("step");
        clock.advance(0.001);
        {
            FrameTrace::Scope decode("decode", "a.png");
            decode.note("512x512");
            clock.advance(0.010);
        }
    }
    const auto entries = FrameTrace::take();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].what, "step");
    // An outer scope includes its inner ones: 1 ms + 10 ms = 11 ms.
    EXPECT_NEAR(entries[0].seconds, 0.011, 1e-9);
    EXPECT_EQ(entries[0].depth, 0);
    EXPECT_EQ(entries[1].what, "decode a.png 512x512");
    EXPECT_NEAR(entries[1].seconds, 0.010, 1e-9);
    EXPECT_EQ(entries[1].depth, 1);
    EXPECT_TRUE(FrameTrace::take().empty()) << "taken once";

    FrameTrace::stop();
    { FrameTrace::Scope off("step"); }
    EXPECT_TRUE(FrameTrace::take().empty()) << "off: nothing noted";
    // Each of these characters takes 3 bytes in UTF-8, so a limit of 7 fits two (6 bytes) and the
    // third is dropped whole.
    EXPECT_EQ(FrameTrace::shortened("按住射击键可以连续射击", 7), "按住");  // whole characters only
}

} // namespace
} // namespace engine
