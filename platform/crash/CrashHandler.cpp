#include "CrashHandler.h"

#include "CaptureState.h"
#include "SignalSafe.h"
#include "engine/app/Engine.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace crash {

CaptureState g_capture;

namespace {

// Big enough for the handler's own frames and the helper's start, even when the crash was a
// stack overflow of the installing thread.
constexpr size_t ALT_STACK_SIZE = 128 * 1024;

bool openDumpFile(int& fd) {
    CaptureState& s = g_capture;
    const int slot = s.directorySlot.load(std::memory_order_acquire);
    if (slot < 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        size_t at = safe::appendText(s.path, 0, sizeof(s.path), s.directories[slot]);
        at = safe::appendText(s.path, at, sizeof(s.path), s.namePrefix);
        at = safe::appendText(s.path, at, sizeof(s.path), "-");
        at = safe::appendDecimal(s.path, at, sizeof(s.path), s.dumpCounter++);
        safe::appendText(s.path, at, sizeof(s.path), ".dmp");
        fd = static_cast<int>(
            ::syscall(SYS_openat, AT_FDCWD, s.path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd >= 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// What the dump says about the crash itself, and the crashing thread's registers.
void recordCrash(int signal, const siginfo_t* info, const ucontext_t* uc, uint32_t tid) {
    CaptureState& s = g_capture;
    s.signal = signal;
    s.code = info ? info->si_code : 0;
    // Faults name the faulting address; signals without one (abort, kill) where they caught the
    // thread.
    const bool hasFaultAddress = info && info->si_code > 0 && signal != SIGABRT;
    s.pid = static_cast<uint32_t>(::syscall(SYS_getpid));
    s.threads[0].tid = tid;
    contextFromSignal(uc, s.threads[0].context);
    s.address = hasFaultAddress ? reinterpret_cast<uint64_t>(info->si_addr)
                                : contextInstructionPointer(s.threads[0].context);
    s.threadCount = 1;
    // The note that lets the run be had again: the random seed, read lock-free at the crash,
    // and the file its input is being recorded to.
    size_t at = safe::appendText(s.note, 0, sizeof(s.note), "random seed ");
    at = safe::appendDecimal(s.note, at, sizeof(s.note), engine::Engine::currentSeed());
    if (const int replay = s.replaySlot.load(std::memory_order_acquire); replay >= 0) {
        at = safe::appendText(s.note, at, sizeof(s.note), ", replay ");
        safe::appendText(s.note, at, sizeof(s.note), s.replayFiles[replay]);
    }
}

// The whole dump: every thread through the helper where it works, else the crashing thread
// from in here. Leaves the file's path in g_capture.path.
bool captureDump(int signal, const siginfo_t* info, const ucontext_t* uc, uint32_t tid) {
    CaptureState& s = g_capture;
    int fd = -1;
    if (!openDumpFile(fd)) return false;
    recordCrash(signal, info, uc, tid);
    bool ok = s.useHelper && writeDumpWithHelper(s, fd);
    if (!ok) {
        ::syscall(SYS_ftruncate, fd, 0);
        s.threadCount = 1;
        ok = writeDumpInProcess(s, fd);
    }
    ::syscall(SYS_close, fd);
    return ok;
}

void restorePreviousHandlers() {
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(CAPTURED_SIGNALS[i], &g_capture.previous[i], nullptr);
}

// A thread that crashes while another writes waits for that dump, so that the process is not
// taken down mid-write, and tells the writer where it crashed. Bounded: a writer that hangs
// does not keep the process alive for ever. Returns true when this thread should write the
// dump after all (what it waited for was a dump on request, not a crash).
bool waitForWriter(uint32_t me, const ucontext_t* uc) {
    CaptureState& s = g_capture;
    size_t slot = PENDING_SLOTS;
    for (size_t i = 0; i < PENDING_SLOTS && slot == PENDING_SLOTS; ++i) {
        uint32_t free = 0;
        if (s.pendingTids[i].compare_exchange_strong(free, me)) slot = i;
    }
    if (slot < PENDING_SLOTS) s.pendingContexts[slot] = uc;
    bool mine = false;
    const uint64_t deadline = safe::monotonicMs() + WAIT_FOR_WRITER_MS;
    while (!s.crashWritten.load(std::memory_order_acquire)) {
        uint32_t none = 0;
        if (s.owner.compare_exchange_strong(none, me)) {
            mine = true;
            break;
        }
        if (safe::monotonicMs() > deadline) break;
        safe::sleepMs(1);
    }
    if (slot < PENDING_SLOTS) {
        s.pendingContexts[slot] = nullptr;
        s.pendingTids[slot].store(0);
    }
    return mine;
}

void handleSignal(int signal, siginfo_t* info, void* ucontext) {
    const int savedErrno = errno;
    CaptureState& s = g_capture;
    const auto* uc = static_cast<const ucontext_t*>(ucontext);
    const uint32_t me = safe::threadId();
    uint32_t owner = 0;
    bool write = s.owner.compare_exchange_strong(owner, me);
    // owner == me: this thread faulted while writing a dump on request; no second try.
    if (!write && owner != me) write = waitForWriter(me, uc);
    if (write) {
        bool ok = captureDump(signal, info, uc, me);
        if (s.callback) ok = s.callback(s.path, s.context, ok);
        (void)ok;
        s.crashWritten.store(1, std::memory_order_release);
    }
    // Hand the signal on: a fault re-executes the faulting instruction into the previous
    // handler when we return; a sent signal (raise, abort, kill) has to be sent again.
    restorePreviousHandlers();
    errno = savedErrno;
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) ::raise(signal);
}

} // namespace

CrashHandler& CrashHandler::instance() {
    static CrashHandler handler;
    return handler;
}

bool CrashHandler::install(const std::string& directory, DumpCallback callback, void* context) {
    CaptureState& s = g_capture;
    if (s.installed) return directory.empty() || setDirectory(directory);
    if (!directory.empty() && !setDirectory(directory)) return false;
    s.callback = callback;
    s.context = context;

    // A random name prefix so dumps of different runs never collide.
    unsigned char seed[16] = {};
    const int random = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (random < 0 || ::read(random, seed, sizeof(seed)) != static_cast<ssize_t>(sizeof(seed))) {
        const auto fallback =
            static_cast<uint64_t>(::time(nullptr)) ^ (static_cast<uint64_t>(::getpid()) << 32);
        std::memcpy(seed, &fallback, sizeof(fallback));
    }
    if (random >= 0) ::close(random);
    static const char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        s.namePrefix[2 * i] = HEX[seed[i] >> 4];
        s.namePrefix[2 * i + 1] = HEX[seed[i] & 15];
    }

    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    s.cpuCount = static_cast<uint8_t>(cpus > 0 && cpus < 255 ? cpus : 1);
    if (!s.maps) {
        s.altStack = new char[ALT_STACK_SIZE];
        s.maps = new char[MAPS_CAPACITY];
        s.modules = new Module[MAX_MODULES];
        s.threads = new ThreadRecord[MAX_THREADS];
        s.writer = new DumpWriter;
    }
    // The loader's list of modules and their build ids while it can still be asked; modules
    // loaded later are read from their headers at the crash.
    s.buildIds.collect(MAX_MODULES);

    stack_t altStack = {};
    altStack.ss_sp = s.altStack;
    altStack.ss_size = ALT_STACK_SIZE;
    ::sigaltstack(&altStack, &s.previousAltStack);

    struct sigaction action = {};
    action.sa_sigaction = handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : CAPTURED_SIGNALS)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        ::sigaction(CAPTURED_SIGNALS[i], &action, &s.previous[i]);
    s.installed = true;
    return true;
}

void CrashHandler::uninstall() {
    CaptureState& s = g_capture;
    if (!s.installed) return;
    restorePreviousHandlers();
    ::sigaltstack(&s.previousAltStack, nullptr);
    s.installed = false;
    s.owner.store(0);
    s.crashWritten.store(0);
}

bool CrashHandler::setDirectory(const std::string& directory) {
    CaptureState& s = g_capture;
    // Room for the separator and the terminating zero.
    if (directory.empty() || directory.size() + 2 > PATH_CAPACITY) return false;
    const int slot = s.directorySlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    char* target = s.directories[slot];
    std::memcpy(target, directory.c_str(), directory.size() + 1);
    if (target[directory.size() - 1] != '/') std::strcat(target, "/");
    s.directorySlot.store(slot, std::memory_order_release);
    return true;
}

bool CrashHandler::setReplayFile(const std::string& path) {
    CaptureState& s = g_capture;
    if (path.empty()) {
        s.replaySlot.store(-1, std::memory_order_release);
        return true;
    }
    if (path.size() + 1 > PATH_CAPACITY) return false;
    const int slot = s.replaySlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    std::memcpy(s.replayFiles[slot], path.c_str(), path.size() + 1);
    s.replaySlot.store(slot, std::memory_order_release);
    return true;
}

std::string CrashHandler::directory() const {
    const int slot = g_capture.directorySlot.load(std::memory_order_acquire);
    return slot < 0 ? std::string() : std::string(g_capture.directories[slot]);
}

bool CrashHandler::isInstalled() const {
    return g_capture.installed;
}

void CrashHandler::setDumpAllThreads(bool all) {
    g_capture.useHelper = all;
}

std::string CrashHandler::writeDumpNow() {
    CaptureState& s = g_capture;
    if (!s.installed) return {};
    const uint32_t me = safe::threadId();
    uint32_t none = 0;
    if (!s.owner.compare_exchange_strong(none, me)) return {};
    std::string path;
    ucontext_t context;
    if (::getcontext(&context) == 0 && captureDump(0, nullptr, &context, me)) path = s.path;
    s.owner.store(0);
    return path;
}

} // namespace crash
