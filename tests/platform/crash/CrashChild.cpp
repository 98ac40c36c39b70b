#include "CrashChild.h"

#include "CrashHandler.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"

namespace crashtest {
namespace {

std::string g_selfPath;
std::string s_chainMarker;

void markAndDie(int signal) {
    const int fd = ::open(s_chainMarker.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd >= 0) ::close(fd);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

[[noreturn]] void overflow(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    overflow(depth + frame[0] + 1);
}

} // namespace

int runChildIfAsked(int argc, char** argv) {
    g_selfPath = std::filesystem::canonical("/proc/self/exe").string();
    if (argc < 4 || std::strcmp(argv[1], "--crash-child") != 0) return -1;
    const std::string kind = argv[2];
    // A seeded engine, so the dump has a seed to name.
    engine::ManualClock clock;
    engine::SeededRandomSource random(CHILD_SEED);
    engine::Backends backends;
    backends.clock = &clock;
    backends.random = &random;
    engine::Engine engine(engine::EngineConfig{}, backends);
    const std::string directory = argv[3];
    if (kind == "segv-chained") {
        // A handler installed before ours, as a VM's is: it must still see the signal.
        s_chainMarker = directory + "previous-handler-ran";
        struct sigaction previous = {};
        previous.sa_handler = markAndDie;
        sigemptyset(&previous.sa_mask);
        ::sigaction(SIGSEGV, &previous, nullptr);
    }
    if (kind == "segv-folder-later" || kind == "segv-no-folder") {
        // Installed before the folder is known, as on the phone.
        crash::CrashHandler::instance().install("", nullptr, nullptr);
        if (kind == "segv-folder-later") crash::CrashHandler::instance().setDirectory(directory);
    } else {
        crash::CrashHandler::instance().install(directory, nullptr, nullptr);
    }
    // A run whose input is being recorded: its dump names the recording.
    if (kind == "segv-recording") crash::CrashHandler::instance().setReplayFile(directory + "run.rec");
    if (kind.rfind("segv", 0) == 0) {
        // Through a volatile address, so the optimiser can neither see nor drop the null-page write.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "overflow") {
        overflow(0);
    }
    return 3;
}

ChildResult runCrashingChild(const std::string& kind, const std::string& directory) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
               "detect_stack_use_after_return=0:use_sigaltstack=0",
               1);
        setenv("UBSAN_OPTIONS", "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0", 1);
        execl(g_selfPath.c_str(), g_selfPath.c_str(), "--crash-child", kind.c_str(), directory.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status)) {
        result.signalled = true;
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesWithSuffix(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

} // namespace crashtest

int main(int argc, char** argv) {
    const int child = crashtest::runChildIfAsked(argc, argv);
    if (child >= 0) return child;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
