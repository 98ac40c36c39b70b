// The kill soak: a child commits the store over and over and is killed with SIGKILL at a random
// moment; then the store is loaded again and checked. A commit the child saw succeed must be
// there, every value must come from the same commit, and the store must always load.
//
//     kill_soak [--points N] [--seed S] [--dir DIR] [--max-delay-us U] [--keys K]
//
// Not a test: 10,000 points take minutes of real disk syncs. It prints one line of figures.
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Options {
    long points = 10000;
    uint64_t seed = 1;
    std::string dir;
    long maxDelayUs = 30000;
    int keys = 200;
};

struct Figures {
    long kills = 0;            // points where the child was still running when killed
    long insideCommit = 0;     // kills that left a commit's temporary file behind
    long unacknowledged = 0;   // the store held a commit the child had not reported yet
    long lost = 0;             // the store held less than the child's last reported commit
    long torn = 0;             // values from different commits in one store
    long unreadable = 0;       // the store did not load as read
    long fellBack = 0;         // the load took the previous generation or moved a file aside
    long childFailures = 0;    // a commit returned false, or the child died otherwise
    long commits = 0;          // commits the children reported
};

std::string key(int i) { return "Soak" + std::to_string(i); }

// One generation: every key holds a value derived from its number, so a mixed store shows.
void writeGeneration(engine::KeyValueStore& store, int n, int keys) {
    store.setIntegerForKey("n", n);
    store.setStringForKey("name", "generation " + std::to_string(n));
    store.setBoolForKey("odd", n % 2 == 1);
    store.setFloatForKey("half", static_cast<float>(n) * 0.5f);
    for (int i = 0; i < keys; ++i)
        store.setIntegerForKey(key(i), n * 7 + i);
    store.flush();
}

bool generationWhole(const engine::KeyValueStore& store, int n, int keys) {
    if (n == 0) return !store.hasKey("name");
    if (store.getStringForKey("name") != "generation " + std::to_string(n)) return false;
    if (store.getBoolForKey("odd", n % 2 == 0) != (n % 2 == 1)) return false;
    if (store.getFloatForKey("half", -1.f) != static_cast<float>(n) * 0.5f) return false;
    for (int i = 0; i < keys; ++i)
        if (store.getIntegerForKey(key(i), -1) != n * 7 + i) return false;
    return true;
}

[[noreturn]] void runChild(const Options& options, int ackFd) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    engine::KeyValueStore store(options.dir);
    int n = store.getIntegerForKey("n", 0);
    for (;;) {
        writeGeneration(store, ++n, options.keys);
        if (!store.commit()) _exit(3);
        if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return false;
        if (arg == "--points") options.points = std::atol(value);
        else if (arg == "--seed") options.seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--dir") options.dir = value;
        else if (arg == "--max-delay-us") options.maxDelayUs = std::atol(value);
        else if (arg == "--keys") options.keys = std::atoi(value);
        else return false;
        ++i;
    }
    return options.points > 0 && options.maxDelayUs > 0 && options.keys >= 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: kill_soak [--points N] [--seed S] [--dir DIR] [--max-delay-us U] [--keys K]\n");
        return 2;
    }
    const bool ownDir = options.dir.empty();
    if (ownDir) {
        char pattern[] = "/tmp/kill-soak-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 2;
        }
        options.dir = pattern;
    }
    std::filesystem::create_directories(options.dir);
    const std::string current = options.dir + "/" + engine::KeyValueStore::FILE_NAME;
    const std::string temporary = current + engine::KeyValueStore::TEMPORARY_SUFFIX;

    // Loading logs a warning when it falls back; the parent counts them instead of printing.
    long warnings = 0;
    engine::Log::setSink([&warnings](engine::LogLevel level, std::string_view) {
        if (level >= engine::LogLevel::Warning) ++warnings;
    });

    engine::SeededRandomSource random(options.seed);
    Figures f;
    int lastSeen = 0;
    const auto started = std::chrono::steady_clock::now();
    for (long point = 0; point < options.points; ++point) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            return 2;
        }
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            close(fds[0]);
            runChild(options, fds[1]);
        }
        close(fds[1]);
        const long delay = static_cast<long>(random.next32() % static_cast<uint32_t>(options.maxDelayUs));
        timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++f.kills;
        else ++f.childFailures;

        int acknowledged = lastSeen, n = 0;
        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            acknowledged = n;
            ++f.commits;
        }
        close(fds[0]);

        // A commit's temporary file is overwritten by the next commit, never read: count it and
        // take it away so that the next point counts only its own.
        if (std::filesystem::exists(temporary)) {
            ++f.insideCommit;
            std::filesystem::remove(temporary);
        }
        const long warningsBefore = warnings;
        engine::KeyValueStore store(options.dir);
        if (store.storedState() != engine::KeyValueStore::StoredState::Read) {
            ++f.unreadable;
            continue;
        }
        if (warnings > warningsBefore) ++f.fellBack;
        const int stored = store.getIntegerForKey("n", 0);
        if (stored < acknowledged) ++f.lost;
        if (stored > acknowledged) ++f.unacknowledged;
        if (!generationWhole(store, stored, options.keys)) ++f.torn;
        lastSeen = stored;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("points %ld, kills %ld (%ld inside a commit, %ld after a commit landed but before the child "
                "heard), commits %ld, lost values %ld, torn stores %ld, unreadable stores %ld, fallbacks %ld, "
                "child failures %ld, %.1f s\n",
                options.points, f.kills, f.insideCommit, f.unacknowledged, f.commits, f.lost, f.torn, f.unreadable,
                f.fellBack, f.childFailures, seconds);
    if (ownDir) std::filesystem::remove_all(options.dir);
    return f.lost || f.torn || f.unreadable || f.childFailures ? 1 : 0;
}
