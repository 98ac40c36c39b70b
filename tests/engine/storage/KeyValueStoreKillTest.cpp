// A writer process is killed with SIGKILL at random moments while it plays frames that flush;
// after every kill the store on disk must read as the last frame whose commit had returned or
// the one after it.
#include <csignal>
#include <random>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/LogCapture.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScratchDir;

constexpr int FRAMES = 1000;
constexpr int SLOTS = 40;

// Every value is a function of the counter, so a file mixing two frames shows. The values are
// flushed in three groups, as a purchase flushes its price, its item and an achievement.
void writeGeneration(KeyValueStore& store, int counter) {
    store.setIntegerForKey("counter", counter);
    for (int i = 0; i < SLOTS; ++i) {
        store.setIntegerForKey("slot." + std::to_string(i), counter * 31 + i);
        if (i % (SLOTS / 2) == 0) store.flush();
    }
    store.setBoolForKey("odd", counter % 2 == 1);
    store.setFloatForKey("ratio", static_cast<float>(counter) / 8.0f);
    store.flush();
    store.setStringForKey("text", std::string(static_cast<size_t>(200 + counter % 500), static_cast<char>('a' + counter % 26)));
}

::testing::AssertionResult isGeneration(const KeyValueStore& store, int counter) {
    if (counter == 0) {
        if (store.size() == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no counter but " << store.size() << " keys";
    }
    for (int i = 0; i < SLOTS; ++i)
        if (store.getIntegerForKey("slot." + std::to_string(i), -1) != counter * 31 + i)
            return ::testing::AssertionFailure() << "slot " << i << " is not from frame " << counter;
    if (store.getBoolForKey("odd", counter % 2 == 0) != (counter % 2 == 1) ||
        store.getFloatForKey("ratio", -1.0f) != static_cast<float>(counter) / 8.0f ||
        store.getStringForKey("text", "") != std::string(static_cast<size_t>(200 + counter % 500), static_cast<char>('a' + counter % 26)))
        return ::testing::AssertionFailure() << "payload is not from frame " << counter;
    return ::testing::AssertionSuccess();
}

// The child: an engine over the folder that continues from what is on disk, one generation a
// frame, committed by the director at the end of the step; each step that returned is reported
// through the pipe.
[[noreturn]] void runWriter(const std::string& dir, int reportFd) {
    Engine engine(EngineConfig{{}, dir}, Backends{});
    Director& director = engine.service<Director>();
    KeyValueStore& store = KeyValueStore::getInstance();
    for (int counter = store.getIntegerForKey("counter", 0) + 1; counter <= FRAMES; ++counter) {
        writeGeneration(store, counter);
        director.step(1.f / 60.f);
        if (store.isCommitRequested()) _exit(2);
        if (::write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(3);
    }
    _exit(0);
}

TEST(KeyValueStoreKill, SigkillBetweenOrDuringFrameCommitsLeavesTheLastOrTheOneAfter) {
    ScratchDir dir;
    std::mt19937 random(20461);  // fixed, so a failure can be replayed
    int onDisk = 0;
    int kills = 0;
    while (onDisk < FRAMES) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        ::close(fds[1]);

        // Let it finish a random number of frames (sometimes none: a kill while it loads),
        // then kill it a random moment later, inside or between commits.
        int reported = onDisk;
        const int waitFor = std::uniform_int_distribution<int>(0, 24)(random);
        for (int i = 0; i < waitFor; ++i) {
            int counter = 0;
            if (::read(fds[0], &counter, sizeof counter) != sizeof counter) break;
            reported = counter;
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 400)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0) << "a commit of the writer failed";
        else ++kills;
        for (int counter = 0; ::read(fds[0], &counter, sizeof counter) == sizeof counter;) reported = counter;
        ::close(fds[0]);

        LogCapture log;
        KeyValueStore store(dir.path());
        const int counter = store.getIntegerForKey("counter", 0);
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "read frame " << counter << " after the writer reported " << reported;
        ASSERT_TRUE(isGeneration(store, counter));
        ASSERT_TRUE(log.lines().empty()) << "a kill must never need the fallback: " << log.all();
        onDisk = counter;
    }
    EXPECT_GT(kills, 20) << "too few kills to mean anything";
}

} // namespace
} // namespace engine
