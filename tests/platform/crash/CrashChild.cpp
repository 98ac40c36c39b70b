/*
 * One binary plays both parts: the test runner and the process that crashes. runCrashingChild
 * forks and executes this same binary with a kind and a directory; main passes the arguments to
 * runChildIfAsked, which installs the crash handler, sets it up for that kind and crashes before
 * googletest starts. The parent waits for the death and then reads what the child left in the
 * directory: the dumps, and threads.txt with the thread ids. runChildIfAsked must run first in
 * both roles, since it records the path that the parent executes and the tests compare.
 */
#include "CrashChild.h"

#include "CrashHandler.h"
#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/backend/TaskRunner.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace crashtest {
namespace {

std::string g_selfPath;
// A signal handler takes no argument of ours, so the path is a global, filled in before the
// handler is installed.
std::string s_chainMarker;

// Runs inside a signal handler, so it keeps to async-signal-safe calls. The empty file is the
// whole message. The default action is restored before raising, or the signal would come back here
// instead of ending the process.
void markAndDie(int signal) {
    const int fd = ::open(s_chainMarker.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd >= 0) ::close(fd);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The volatile array keeps at least 4096 bytes in every frame, so an 8 MiB stack is used up in
// fewer than 2048 calls.
[[noreturn]] void overflow(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    overflow(depth + frame[0] + 1);
}

// Through a volatile address, so the optimiser can neither see nor drop the write.
[[gnu::noinline]] void writeTo(uint64_t where) {
    volatile uintptr_t address = where;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// The kernel's thread id, which is what the tests compare with the ids in the dump; a pthread_t
// would not match.
uint32_t gettid() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

// The order matters: readers take the first id as the crashing thread. The stream closes on
// return, which puts the ids on disk before the caller crashes; text still buffered would die with
// the process.
void writeThreads(const std::string& directory, const std::vector<uint32_t>& tids) {
    std::ofstream out(directory + "threads.txt");
    for (uint32_t tid : tids)
        out << tid << '\n';
}

// pause returns after a signal handler has run, hence the loop.
[[noreturn]] void parkForever() {
    for (;;)
        ::pause();
}

// Threads that wait in the kernel while the main thread crashes; the dump must show them all.
[[noreturn]] void fourThreads(const std::string& directory) {
    // Zero means not started yet, as no thread has that id. The detached threads write into this
    // frame, which stays alive because the function never returns.
    std::atomic<uint32_t> tids[3] = {};
    for (auto& tid : tids)
        std::thread([&tid] {
            tid = gettid();
            parkForever();
        }).detach();
    std::vector<uint32_t> all{gettid()};
    for (auto& tid : tids) {
        // Crashing before all three have reported would leave ids out of the list and perhaps
        // threads out of the dump.
        while (tid.load() == 0)
            std::this_thread::yield();
        all.push_back(tid.load());
    }
    writeThreads(directory, all);
    writeTo(NULL_PAGE_ADDRESS);
    parkForever();
}

// Two threads released together fault within microseconds of each other.
[[noreturn]] void concurrent(const std::string& directory) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<uint32_t> second{0};
    std::thread([&] {
        // Stored before ready is raised, and the main thread waits for it before writing the list.
        second = gettid();
        ++ready;
        // Spins without yielding, so the thread is likely to be running when go turns true and
        // faults with little delay.
        while (!go.load()) {
        }
        writeTo(SECOND_THREAD_ADDRESS);
    }).detach();
    while (second.load() == 0)
        std::this_thread::yield();
    // Must come before the release: once go is set, either thread may end the process at any
    // moment.
    writeThreads(directory, {gettid(), second.load()});
    // Each thread adds one, so both go past only at 2, whichever arrives first.
    ++ready;
    while (ready.load() < 2) {
    }
    go = true;
    writeTo(NULL_PAGE_ADDRESS);
    parkForever();
}

// Unlike the worker below, this thread makes no call to prepareThread. The main thread waits in
// join while the overflow ends the whole process.
[[noreturn]] void overflowOnAThread(const std::string& directory) {
    std::thread([directory] {
        writeThreads(directory, {gettid()});
        overflow(0);
    }).join();
    parkForever();
}

// The engine's worker threads run their start hook first; the desktop hands it prepareThread.
[[noreturn]] void overflowOnAWorker(const std::string& directory) {
    // The runner stays in scope while the main thread parks, so its destructor cannot run before
    // the worker has crashed.
    engine::ThreadTaskRunner runner(
        engine::ThreadTaskRunner::Options{1, false, [] { crash::CrashHandler::prepareThread(); }});
    runner.post(
        [directory] {
            writeThreads(directory, {gettid()});
            overflow(0);
        },
        nullptr);
    parkForever();
}

} // namespace

// Returns -1 when this is not a child, and main goes on to the tests; any other value is the
// child's exit code.
int runChildIfAsked(int argc, char** argv) {
    // Set before the arguments are looked at, because the parent needs it too. Resolving the link
    // gives the real file's path, which is compared with the module names in the dump.
    g_selfPath = std::filesystem::canonical("/proc/self/exe").string();
    // A child has at least four arguments: the program, the flag, the kind and the directory.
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
    crash::CrashHandler& handler = crash::CrashHandler::instance();
    // Has to precede install, or there would be no earlier handler for ours to find and pass the
    // signal to.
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
        handler.install("", nullptr, nullptr);
        if (kind == "segv-folder-later") handler.setDirectory(directory);
    } else {
        handler.install(directory, nullptr, nullptr);
    }
    // This and the replay file are set after install but before the crash below.
    if (kind == "segv-in-process") handler.setDumpAllThreads(false);
    // A run whose input is being recorded: its dump names the recording.
    if (kind == "segv-recording") handler.setReplayFile(directory + "run.rec");

    if (kind == "abort") std::abort();
    if (kind == "overflow") overflow(0);
    if (kind == "overflow-thread") overflowOnAThread(directory);
    if (kind == "overflow-worker") overflowOnAWorker(directory);
    if (kind == "four-threads") fourThreads(directory);
    if (kind == "concurrent") concurrent(directory);
    // The prefix covers every segv kind, whose differences were all set up above.
    if (kind.rfind("segv", 0) == 0) writeTo(NULL_PAGE_ADDRESS);
    // Reached by a kind that nothing above knows; the parent then sees an ordinary exit rather
    // than a signal.
    return 3;
}

// The directory must end in a slash. Executing the binary afresh gives the child none of
// googletest's state from the parent.
ChildResult runCrashingChild(const std::string& kind, const std::string& directory) {
    const pid_t pid = fork();
    // Set after the fork, so the parent's environment is untouched, and before the exec, because
    // the sanitizers read these options at startup. The final 1 replaces inherited values.
    if (pid == 0) {
        // The sanitizers' own fatal-signal handling would report the crash and exit before ours
        // could; their alternate stacks would stand in for ours.
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
               "detect_stack_use_after_return=0:use_sigaltstack=0",
               1);
        setenv("UBSAN_OPTIONS", "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0", 1);
        setenv(
            "TSAN_OPTIONS",
            "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:use_sigaltstack=0:"
            "report_signal_unsafe=0",
            1);
        execl(g_selfPath.c_str(), g_selfPath.c_str(), "--crash-child", kind.c_str(), directory.c_str(),
              static_cast<char*>(nullptr));
        // Only reached when the exec fails. _exit skips the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
    ChildResult result;
    int status = 0;
    // A failed fork or an ordinary exit leaves the result as constructed. The wait has no time
    // limit, so every kind must end its process.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status)) {
        result.signalled = true;
        result.signal = WTERMSIG(status);
    }
    return result;
}

// Opened at the end so that tellg gives the size. A file that cannot be opened reads as empty.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::vector<std::string> filesWithSuffix(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // The name must be longer than the suffix: "a.dmp" counts, a file called just ".dmp" does
        // not.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

// Adds the slash itself, unlike writeThreads, because the tests pass the directory without one. A
// missing file gives an empty list.
std::vector<uint32_t> childThreads(const std::string& directory) {
    std::vector<uint32_t> tids;
    std::ifstream in(directory + "/threads.txt");
    for (uint32_t tid; in >> tid;)
        tids.push_back(tid);
    return tids;
}

// Finds the id through the program headers, which stripping leaves in place. Returns empty when
// the file is too short or holds no such note.
std::vector<uint8_t> elfBuildId(const std::string& path) {
    const std::vector<unsigned char> file = readFile(path);
    Elf64_Ehdr header;
    if (file.size() < sizeof(header)) return {};
    std::memcpy(&header, file.data(), sizeof(header));
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr phdr;
        const size_t at = header.e_phoff + i * sizeof(phdr);
        if (at + sizeof(phdr) > file.size()) return {};
        std::memcpy(&phdr, file.data() + at, sizeof(phdr));
        // A file may have several note segments, so one without the id only moves the search on.
        if (phdr.p_type != PT_NOTE || phdr.p_offset + phdr.p_filesz > file.size()) continue;
        for (size_t n = phdr.p_offset; n + sizeof(Elf64_Nhdr) <= phdr.p_offset + phdr.p_filesz;) {
            Elf64_Nhdr note;
            std::memcpy(&note, file.data() + n, sizeof(note));
            const size_t name = n + sizeof(note);
            // Name and descriptor are each padded to four bytes. A note at 0x338 with a 4-byte
            // name and a 20-byte id has its name at 0x344, its id at 0x348 and the next note at
            // 0x35c.
            const size_t desc = name + ((note.n_namesz + 3) & ~3u);
            // Note types are numbered per owner, so the name must match as well; the four bytes
            // include the terminating zero.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(file.data() + name, "GNU", 4) == 0)
                return {file.begin() + static_cast<std::ptrdiff_t>(desc),
                        file.begin() + static_cast<std::ptrdiff_t>(desc + note.n_descsz)};
            n = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    return {};
}

std::string selfPath() {
    return g_selfPath;
}

std::string threadTracingMissing() {
    // Tracing one's own thread group is refused (EPERM) wherever ptrace exists, so the call tells
    // whether the system call is there at all, and traces nothing.
    errno = 0;
    // Only ENOSYS counts as missing; any other outcome returns an empty string. The text doubles
    // as the reason for a skipped test.
    if (::syscall(SYS_ptrace, PTRACE_SEIZE, ::getpid(), 0, 0) == -1 && errno == ENOSYS)
        return "ptrace is not implemented on this machine (qemu's user-mode emulation?): the dump helper "
               "cannot stop the other threads, so a dump holds only the thread that writes it";
    return {};
}

namespace {

// Collects standard output until the pipe ends; the command's exit status is dropped. Empty means
// it could not start or printed nothing.
std::string capture(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe.get()))
        out.append(buffer, n);
    return out;
}

} // namespace

std::string runObj2yaml(const std::string& dump) {
    const char* reader = "/usr/lib/llvm-14/bin/obj2yaml";
    if (!std::filesystem::exists(reader)) return {};
    // Errors are merged into the output, so a reader that rejects the dump shows its reason in the
    // failing test. The path is in single quotes and must not contain one.
    return capture(std::string(reader) + " '" + dump + "' 2>&1");
}

std::string runLldb(const std::string& dump, const std::vector<std::string>& commands) {
    const char* lldb = "/usr/bin/lldb-14";
    if (!std::filesystem::exists(lldb)) return {};
    // Batch mode makes lldb quit after the commands, and skipping its init file keeps a user's
    // settings out of the output.
    std::string command = std::string(lldb) + " --no-lldbinit --batch --core '" + dump + "'";
    // Each command becomes its own quoted option: {"bt 20"} adds -o 'bt 20'.
    for (const std::string& c : commands)
        command += " -o '" + c + "'";
    // The sanitizers of this build must not judge lldb.
    return capture("env -u LD_PRELOAD -u ASAN_OPTIONS " + command + " 2>&1");
}

} // namespace crashtest

int main(int argc, char** argv) {
    // Before googletest sees the arguments, so a child never runs tests or starts children of its
    // own.
    const int child = crashtest::runChildIfAsked(argc, argv);
    if (child >= 0) return child;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
