// A writer process is killed with SIGKILL at random moments while it flushes; after every kill
// the store on disk must read as the last flush the writer finished or the one it was doing.
#include <csignal>
#include <random>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/LogCapture.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScratchDir;

constexpr int FLUSHES = 1000;
constexpr int SLOTS = 40;

// Every value is a function of the counter, so a file mixing two flushes shows.
void writeGeneration(KeyValueStore& store, int counter) {
    store.setIntegerForKey("counter", counter);
    for (int i = 0; i < SLOTS; ++i) store.setIntegerForKey("slot." + std::to_string(i), counter * 31 + i);
    store.setBoolForKey("odd", counter % 2 == 1);
    store.setFloatForKey("ratio", static_cast<float>(counter) / 8.0f);
    store.setStringForKey("text", std::string(static_cast<size_t>(200 + counter % 500), static_cast<char>('a' + counter % 26)));
}

::testing::AssertionResult isGeneration(const KeyValueStore& store, int counter) {
    if (counter == 0) {
        if (store.size() == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no counter but " << store.size() << " keys";
    }
    for (int i = 0; i < SLOTS; ++i)
        if (store.getIntegerForKey("slot." + std::to_string(i), -1) != counter * 31 + i)
            return ::testing::AssertionFailure() << "slot " << i << " is not from flush " << counter;
    if (store.getBoolForKey("odd", counter % 2 == 0) != (counter % 2 == 1) ||
        store.getFloatForKey("ratio", -1.0f) != static_cast<float>(counter) / 8.0f ||
        store.getStringForKey("text", "") != std::string(static_cast<size_t>(200 + counter % 500), static_cast<char>('a' + counter % 26)))
        return ::testing::AssertionFailure() << "payload is not from flush " << counter;
    return ::testing::AssertionSuccess();
}

// The child: continue from what is on disk, report each finished flush through the pipe.
[[noreturn]] void runWriter(const std::string& dir, int reportFd) {
    KeyValueStore store(dir);
    for (int counter = store.getIntegerForKey("counter", 0) + 1; counter <= FLUSHES; ++counter) {
        writeGeneration(store, counter);
        if (!store.flush()) _exit(2);
        if (::write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(3);
    }
    _exit(0);
}

TEST(KeyValueStoreKill, SigkillDuringFlushesLeavesTheLastOrTheOneBefore) {
    ScratchDir dir;
    std::mt19937 random(20461);  // fixed, so a failure can be replayed
    int onDisk = 0;
    int kills = 0;
    while (onDisk < FLUSHES) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        ::close(fds[1]);

        // Let it finish a random number of flushes (sometimes none: a kill while it loads),
        // then kill it a random moment later, inside or between flushes.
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
        if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed a flush";
        else ++kills;
        for (int counter = 0; ::read(fds[0], &counter, sizeof counter) == sizeof counter;) reported = counter;
        ::close(fds[0]);

        LogCapture log;
        KeyValueStore store(dir.path());
        const int counter = store.getIntegerForKey("counter", 0);
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "read flush " << counter << " after the writer reported " << reported;
        ASSERT_TRUE(isGeneration(store, counter));
        ASSERT_TRUE(log.lines().empty()) << "a kill must never need the fallback: " << log.all();
        onDisk = counter;
    }
    EXPECT_GT(kills, 20) << "too few kills to mean anything";
}

} // namespace
} // namespace engine
