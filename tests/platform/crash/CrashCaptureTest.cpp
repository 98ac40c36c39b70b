// Children that really crash must leave one readable minidump: the signal and address, every
// thread with its registers and stack (the crashing one first, overflowed stacks too), modules
// with their build ids and the run's seed; our reader, obj2yaml and lldb must all agree.
#include "CrashChild.h"
#include "MinidumpReader.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One row of the suite. The kind goes to the child on its command line and also names the test and
// its directory, so it must be unique and must match a kind that runChildIfAsked knows.
struct CrashCase {
    const char* kind;
    // Expected twice: in the child's wait status and in the dump's exception record.
    int signal;
    bool overflow;   // the stack pointer sits below the stack's mapping
    bool allThreads; // through the dump helper
};

// googletest finds this by argument-dependent lookup and prints the kind for a failing case
// instead of the struct's raw bytes.
void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.kind;
}

// The process id keeps test runs at the same time apart, and the name keeps tests within one run
// apart. Leftovers are removed first, because a stale .dmp from a reused process id would spoil
// the count of dumps. The path comes back without a trailing slash.
fs::path freshDirectory(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("gravok-crash-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs a child of `kind` and reads its single dump; fails the test when there is not exactly one.
struct CrashRun {
    crashtest::ChildResult child;
    std::string dumpPath;
    std::optional<crash::Minidump> dump;
    std::vector<uint32_t> threads; // as the child wrote them, the crashing one first
};

// Returns a value, so it can only use EXPECT: googletest's ASSERT macros need a void function. A
// caller must therefore check run.dump before it dereferences it.
CrashRun crashChild(const std::string& kind, const fs::path& dir) {
    CrashRun run;
    // The slash is needed: the child joins file names straight onto this string. The call returns
    // only once the child has ended, so the files are complete when they are read below.
    run.child = crashtest::runCrashingChild(kind, dir.string() + "/");
    const auto dumps = crashtest::filesWithSuffix(dir.string(), ".dmp");
    EXPECT_EQ(dumps.size(), 1u) << kind;
    // With no dump, or several, there is nothing definite to read; the dump and the thread list
    // stay empty.
    if (dumps.size() != 1) return run;
    run.dumpPath = dumps[0];
    std::string error;
    run.dump = crash::MinidumpReader::readFile(run.dumpPath, error);
    EXPECT_TRUE(run.dump) << kind << ": " << error << " (" << fs::file_size(run.dumpPath) << " bytes)";
    // Stays empty for kinds that write no threads.txt, such as segv, abort and overflow.
    run.threads = crashtest::childThreads(dir.string());
    return run;
}

// The child executes the same binary as the test, so the test's own resolved path is the name to
// look for, compared as a whole string. The result points into dump.modules and must not outlive
// the dump.
const crash::MinidumpModule* selfModule(const crash::Minidump& dump) {
    for (const auto& m : dump.modules)
        if (m.name == crashtest::selfPath()) return &m;
    return nullptr;
}

// Lines of `text` that hold `first` and, after it, `then` (std::regex is far too slow for a
// debugger's output in a sanitizer build).
size_t countLines(const std::string& text, const std::string& first, const std::string& then = "") {
    size_t n = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts; start then becomes size + 1 and ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // Only the first place where `first` occurs is used, and the search for `then` runs on
        // from there. With "frame #" and "overflow", a line "frame #3: overflow(depth=7)" adds
        // one, however often either word is repeated in it.
        const size_t at = line.find(first);
        if (at != std::string_view::npos && (then.empty() || line.find(then, at) != std::string_view::npos))
            ++n;
        start = end + 1;
    }
    return n;
}

class CrashCapture : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override { m_dir = freshDirectory(GetParam().kind); }
    // Runs after a failed ASSERT too, so a failing case leaves no directory behind.
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(CrashCapture, LeavesOneDumpWithTheCrashingThreadItsStackAndTheModules) {
    const CrashCase c = GetParam();
    const CrashRun run = crashChild(c.kind, m_dir);
    // A child that returned from runChildIfAsked or failed to execute has exited with a code, and
    // shows up here as not signalled.
    ASSERT_TRUE(run.child.signalled) << "the child must still die of its signal";
    EXPECT_EQ(run.child.signal, c.signal);
    ASSERT_TRUE(run.dump);
    const crash::Minidump& dump = *run.dump;

    EXPECT_EQ(dump.arch, crashtest::HOST_ARCH);
    ASSERT_TRUE(dump.hasException);
    EXPECT_EQ(dump.signal, static_cast<uint32_t>(c.signal));
    // A prefix test on the kind, not on the signal: the overflow kinds also die of SIGSEGV, but
    // they fault on their own stack, while the segv kinds write to NULL_PAGE_ADDRESS.
    if (std::string(c.kind).rfind("segv", 0) == 0) {
        EXPECT_EQ(dump.exceptionAddress, crashtest::NULL_PAGE_ADDRESS);
    } else {
        EXPECT_NE(dump.exceptionAddress, 0u);
    }
    EXPECT_GT(dump.pid, 0u);

    // The crashing thread comes first, with its context and the stack around its pointer.
    ASSERT_FALSE(dump.threads.empty());
    const crash::MinidumpThread& crashed = dump.threads[0];
    EXPECT_EQ(crashed.tid, dump.exceptionThread);
    // Where the child noted its thread id before crashing, that is evidence independent of the
    // dump; the check above only compares the dump with itself.
    if (!run.threads.empty()) {
        EXPECT_EQ(crashed.tid, run.threads[0]) << "the thread the child crashed on";
    }
    // The registers appear in both the thread's entry and the exception record, and a reader may
    // use either, so they must be identical.
    EXPECT_EQ(crashed.context, dump.exceptionContext);
    ASSERT_NE(crashed.stackPointer, 0u);
    ASSERT_FALSE(crashed.stack.empty()) << "stack bytes copied";
    if (c.overflow) {
        // The faulting push may leave the pointer on the mapping's first byte rather than in the
        // guard below it (seen under ThreadSanitizer): either way the stack starts at or above it.
        EXPECT_GE(crashed.stackStart, crashed.stackPointer) << "the pointer is in the guard below the stack";
        // The copied stack must begin within 2 MiB of the pointer. A pointer at 0x7000f000 with a
        // stack from 0x70010000 is 0x1000 bytes off and passes.
        EXPECT_LT(crashed.stackStart - crashed.stackPointer, 2u * 1024 * 1024);
    } else {
        // The range is half open: 0x200 bytes from 0x1000 cover pointers 0x1000 to 0x11ff, and
        // 0x1200 fails.
        EXPECT_LE(crashed.stackStart, crashed.stackPointer);
        EXPECT_LT(crashed.stackPointer, crashed.stackStart + crashed.stack.size());
    }
    // Start and size must both match exactly; a larger region that merely contains the stack does
    // not count.
    const bool inMemoryList =
        std::any_of(dump.memory.begin(), dump.memory.end(), [&](const crash::MinidumpMemory& m) {
            return m.start == crashed.stackStart && m.size == crashed.stack.size();
        });
    EXPECT_TRUE(inMemoryList) << "the stack is in the memory list, where debuggers read it";
    // Only the in-process case has a fixed number of threads here; the other rows leave the count
    // open.
    if (!c.allThreads) {
        EXPECT_EQ(dump.threads.size(), 1u);
    }

    // The binary, by path and by build id, and the code that crashed inside it.
    const crash::MinidumpModule* self = selfModule(dump);
    ASSERT_NE(self, nullptr) << "the crashing binary is a module";
    // Compared as hex so that a mismatch is readable. Two empty ids would be equal here, but the
    // count of ids below would then fail.
    EXPECT_EQ(crash::MinidumpReader::hex(self->buildId),
              crash::MinidumpReader::hex(crashtest::elfBuildId(crashtest::selfPath())));
    // Any module will do, since abort dies inside the C library rather than in this binary.
    EXPECT_EQ(dump.moduleContaining(crashed.instructionPointer) != nullptr, true);
    size_t withIds = 0;
    for (const auto& m : dump.modules)
        withIds += m.buildId.empty() ? 0 : 1;
    EXPECT_EQ(withIds, dump.modules.size()) << "every module carries its build id";

    // The run's seed, so the crash can be played again with --seed.
    EXPECT_EQ(dump.comment, "random seed " + std::to_string(crashtest::CHILD_SEED));

    const std::string yaml = crashtest::runObj2yaml(run.dumpPath);
    if (yaml.empty()) {
        // Only a note, not a skip: the checks above have already run, and the lldb check for
        // overflows may still follow.
        std::printf("note: obj2yaml not installed, skipping the independent reader check\n");
    } else {
        EXPECT_NE(yaml.find("--- !minidump"), std::string::npos) << yaml.substr(0, 2000);
        // The run of spaces is obj2yaml's own column alignment and is part of the match.
        EXPECT_NE(yaml.find("Type:            Exception"), std::string::npos) << yaml.substr(0, 2000);
        EXPECT_NE(yaml.find("Type:            ThreadList"), std::string::npos);
        EXPECT_NE(yaml.find("Type:            ModuleList"), std::string::npos);
        EXPECT_EQ(countLines(yaml, "Thread Id:"), dump.threads.size());
    }
    if (c.overflow) {
        // With the stack above the guard, a debugger walks the recursion, not one frame.
        const std::string bt = crashtest::runLldb(run.dumpPath, {"bt 20"});
        // Empty when lldb is not installed. Each overflow frame holds a 4096-byte array, so ten of
        // them need about 40 KiB of saved stack; a dump with only the top of the stack would fail.
        if (!bt.empty()) {
            EXPECT_GE(countLines(bt, "frame #", "overflow"), 10u) << bt;
        }
    }
}

// The columns are kind, signal, overflow and allThreads. The three overflow rows run the same
// recursion on the main thread, a plain thread and an engine worker.
INSTANTIATE_TEST_SUITE_P(Signals, CrashCapture,
                         testing::Values(CrashCase{"segv", SIGSEGV, false, true},
                                         CrashCase{"abort", SIGABRT, false, true},
                                         CrashCase{"overflow", SIGSEGV, true, true},
                                         CrashCase{"overflow-thread", SIGSEGV, true, true},
                                         CrashCase{"overflow-worker", SIGSEGV, true, true},
                                         CrashCase{"segv-in-process", SIGSEGV, false, false}),
                         [](const auto& param) {
                             std::string name = param.param.kind;
                             // googletest accepts no hyphens in test names, so overflow-thread
                             // becomes overflow_thread.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(CrashCaptureThreads, EveryThreadIsInTheDumpWithItsRegistersAndStackTheCrashingOneFirst) {
    const fs::path dir = freshDirectory("four");
    const CrashRun run = crashChild("four-threads", dir);
    ASSERT_TRUE(run.child.signalled);
    ASSERT_TRUE(run.dump);
    const crash::Minidump& dump = *run.dump;
    // The main thread and the three it started; fatal, because the ids are indexed and looked up
    // below.
    ASSERT_EQ(run.threads.size(), 4u);
    ASSERT_FALSE(dump.threads.empty());
    EXPECT_EQ(dump.threads[0].tid, run.threads[0]);
    // Without ptrace the other threads cannot be stopped, so one thread is the right answer and
    // the rest of the test does not apply.
    if (const std::string missing = crashtest::threadTracingMissing(); !missing.empty()) {
        EXPECT_EQ(dump.threads.size(), 1u) << "the in-process fallback writes the crashing thread";
        GTEST_SKIP() << missing;
    }
    // Found by id, so the order of the threads after the first does not matter.
    for (uint32_t tid : run.threads) {
        SCOPED_TRACE(tid);
        const crash::MinidumpThread* t = dump.thread(tid);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->instructionPointer, 0u);
        EXPECT_NE(t->stackPointer, 0u);
        ASSERT_FALSE(t->stack.empty());
        EXPECT_LE(t->stackStart, t->stackPointer);
        EXPECT_LT(t->stackPointer, t->stackStart + t->stack.size());
        EXPECT_NE(dump.moduleContaining(t->instructionPointer), nullptr) << "its code is in a listed module";
    }

    const std::string yaml = crashtest::runObj2yaml(run.dumpPath);
    if (!yaml.empty()) {
        EXPECT_EQ(countLines(yaml, "Thread Id:"), dump.threads.size()) << yaml.substr(0, 3000);
    }
    const std::string threads = crashtest::runLldb(run.dumpPath, {"thread list"});
    if (!threads.empty()) {
        // Both parts must be on the same line, which leaves out lines of lldb's output that only
        // mention a thread.
        EXPECT_EQ(countLines(threads, "thread #", ": tid = "), dump.threads.size()) << threads;
        for (uint32_t tid : run.threads) {
            EXPECT_NE(threads.find("tid = " + std::to_string(tid)), std::string::npos) << threads;
        }
        // The asterisk marks the selected thread, and #1 is the first in the dump, so this ties
        // the crashing thread's place in the list to what a debugger opens on.
        EXPECT_NE(threads.find("* thread #1: tid = " + std::to_string(run.threads[0])), std::string::npos)
            << "lldb selects the crashing thread\n"
            << threads;
    }
    fs::remove_all(dir);
}

TEST(CrashCaptureThreads, TwoThreadsCrashingAtOnceLeaveOneWholeDump) {
    // Which thread wins is a matter of timing, so the race is run five times, each in a directory
    // of its own.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const fs::path dir = freshDirectory("concurrent-" + std::to_string(attempt));
        const CrashRun run = crashChild("concurrent", dir);
        EXPECT_TRUE(run.child.signalled);
        EXPECT_EQ(run.child.signal, SIGSEGV);
        ASSERT_TRUE(run.dump);
        const crash::Minidump& dump = *run.dump;
        ASSERT_EQ(run.threads.size(), 2u);
        if (const std::string missing = crashtest::threadTracingMissing(); !missing.empty()) {
            ASSERT_EQ(dump.threads.size(), 1u) << "one dump, of the thread that won, written in-process";
            EXPECT_TRUE(dump.exceptionThread == run.threads[0] || dump.exceptionThread == run.threads[1]);
            GTEST_SKIP() << missing;
        }
        // Either thread may win; the dump names the winner's fault, and shows the other one
        // where it crashed too, not where it waited.
        const bool mainWon = dump.exceptionThread == run.threads[0];
        EXPECT_TRUE(mainWon || dump.exceptionThread == run.threads[1]);
        EXPECT_EQ(dump.exceptionAddress,
                  mainWon ? crashtest::NULL_PAGE_ADDRESS : crashtest::SECOND_THREAD_ADDRESS);
        const crash::MinidumpModule* self = selfModule(dump);
        ASSERT_NE(self, nullptr);
        for (uint32_t tid : run.threads) {
            const crash::MinidumpThread* t = dump.thread(tid);
            ASSERT_NE(t, nullptr) << tid;
            // Stricter than in the four-thread test: both faults are in writeTo, which belongs to
            // this binary, so a pointer into some other module is not enough.
            EXPECT_EQ(dump.moduleContaining(t->instructionPointer), self)
                << "thread " << tid << " at its fault";
            EXPECT_FALSE(t->stack.empty());
        }
        if (const std::string yaml = crashtest::runObj2yaml(run.dumpPath); !yaml.empty()) {
            EXPECT_NE(yaml.find("--- !minidump"), std::string::npos) << yaml.substr(0, 2000);
        }
        fs::remove_all(dir);
    }
}

TEST(CrashCaptureFolder, AFolderGivenAfterInstallGetsTheDumpAndWithoutOneTheProcessStillDies) {
    struct Case {
        const char* kind;
        // The exact number of .dmp files expected, zero included.
        size_t dumps;
        bool marker;
    };
    const Case cases[] = {
        {"segv-folder-later", 1, false},
        {"segv-no-folder", 0, false},
        {"segv-chained", 1, true}, // the dump first, then the handler that was there before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path dir = freshDirectory(c.kind);
        // Starts the child directly, because crashChild would fail the kind that must leave no
        // dump.
        const auto child = crashtest::runCrashingChild(c.kind, dir.string() + "/");
        EXPECT_TRUE(child.signalled);
        EXPECT_EQ(child.signal, SIGSEGV);
        EXPECT_EQ(crashtest::filesWithSuffix(dir.string(), ".dmp").size(), c.dumps);
        // Compared for equality, so the marker must also be absent for the two kinds that install
        // no earlier handler.
        EXPECT_EQ(fs::exists(dir / "previous-handler-ran"), c.marker);
        fs::remove_all(dir);
    }
}

TEST(CrashCaptureNote, ARunBeingRecordedNamesItsReplayFileAfterTheSeed) {
    const fs::path dir = freshDirectory("recording");
    const CrashRun run = crashChild("segv-recording", dir);
    EXPECT_TRUE(run.child.signalled);
    ASSERT_TRUE(run.dump);
    // The child builds the name from the directory it was given, slash included, so a directory
    // /tmp/x must appear as /tmp/x/run.rec.
    EXPECT_EQ(run.dump->comment,
              "random seed " + std::to_string(crashtest::CHILD_SEED) + ", replay " + dir.string() + "/run.rec");
    fs::remove_all(dir);
}

} // namespace
