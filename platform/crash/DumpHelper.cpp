// The dump helper: a process started from the signal handler that stops every thread of the
// crashed process with ptrace, reads their registers and stacks and writes the dump, while the
// crashing thread waits in its handler. The crashed process names it as its tracer first.
#include "CaptureState.h"
#include "SignalSafe.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef PR_SET_PTRACER
#define PR_SET_PTRACER 0x59616d61
#endif

namespace crash {
namespace {

constexpr unsigned STOP_TIMEOUT_MS = 500; // per thread; one stuck in the kernel is left out

struct Dirent64 {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Scratch of the helper: it runs on a copy of the handler's small stack.
struct HelperScratch {
    uint32_t tids[MAX_THREADS];
    uint8_t stopped[MAX_THREADS]; // stopped and to be detached, by index into `threads`
    int resendSignal[MAX_THREADS];
    alignas(8) char dirents[8192];
    alignas(16) uint8_t general[1024];
    alignas(16) uint8_t fp[1024];
    alignas(16) ucontext_t waiting;
    alignas(16) uint8_t waitingFp[1024];
    uint32_t pendingTids[PENDING_SLOTS];
    const ucontext_t* pendingContexts[PENDING_SLOTS];
};
HelperScratch g_helper;

long sys(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    return ::syscall(number, a, b, c, d, e);
}

size_t listThreads(uint32_t pid, uint32_t* out, size_t capacity) {
    char path[48];
    size_t at = safe::appendText(path, 0, sizeof(path), "/proc/");
    at = safe::appendDecimal(path, at, sizeof(path), pid);
    safe::appendText(path, at, sizeof(path), "/task");
    const int dir = static_cast<int>(
        sys(SYS_openat, AT_FDCWD, reinterpret_cast<long>(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir < 0) return 0;
    size_t count = 0;
    for (;;) {
        const long n =
            sys(SYS_getdents64, dir, reinterpret_cast<long>(g_helper.dirents), sizeof(g_helper.dirents));
        if (n <= 0) break;
        for (long offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const Dirent64*>(g_helper.dirents + offset);
            offset += entry->reclen;
            uint64_t tid = 0;
            bool digits = entry->name[0] != '\0';
            for (const char* p = entry->name; *p && digits; ++p) {
                digits = *p >= '0' && *p <= '9';
                tid = tid * 10 + static_cast<uint64_t>(*p - '0');
            }
            if (digits && count < capacity) out[count++] = static_cast<uint32_t>(tid);
        }
    }
    sys(SYS_close, dir);
    return count;
}

// Stops one thread without sending it a signal (seize, then interrupt); false when it cannot be
// traced or does not stop in time. A signal it was about to take is kept for the detach.
bool stopThread(uint32_t tid, int& resend) {
    resend = 0;
    if (sys(SYS_ptrace, PTRACE_SEIZE, tid, 0, 0) != 0) return false;
    if (sys(SYS_ptrace, PTRACE_INTERRUPT, tid, 0, 0) != 0) return false;
    const uint64_t deadline = safe::monotonicMs() + STOP_TIMEOUT_MS;
    for (;;) {
        int status = 0;
        const long waited = sys(SYS_wait4, tid, reinterpret_cast<long>(&status), __WALL | WNOHANG, 0);
        if (waited == static_cast<long>(tid)) {
            if (!WIFSTOPPED(status)) return false; // it exited meanwhile
            if ((status >> 16) != PTRACE_EVENT_STOP) resend = WSTOPSIG(status);
            return true;
        }
        if (waited < 0 && errno != EINTR) return false;
        if (safe::monotonicMs() > deadline) return false;
        safe::sleepMs(1);
    }
}

bool readRegisters(uint32_t tid, uint8_t* context) {
    iovec general{g_helper.general, traceeGeneralSize()};
    if (sys(SYS_ptrace, PTRACE_GETREGSET, tid, NT_PRSTATUS, reinterpret_cast<long>(&general)) != 0)
        return false;
    iovec fp{g_helper.fp, traceeFpSize()};
    const bool haveFp = sys(SYS_ptrace, PTRACE_GETREGSET, tid, NT_PRFPREG, reinterpret_cast<long>(&fp)) == 0;
    contextFromTracee(g_helper.general, general.iov_len, haveFp ? g_helper.fp : nullptr,
                      haveFp ? fp.iov_len : 0, context);
    return true;
}

// A thread that crashed while waiting for us: its registers where it crashed, read from its
// signal frame in the (stopped) process.
bool readWaitingContext(const safe::TargetMemory& memory, const ucontext_t* where, uint8_t* context) {
    if (memory.read(reinterpret_cast<uint64_t>(where), &g_helper.waiting, sizeof(ucontext_t)) !=
        sizeof(ucontext_t))
        return false;
#if defined(__x86_64__)
    const auto fpAddress = reinterpret_cast<uint64_t>(g_helper.waiting.uc_mcontext.fpregs);
    if (fpAddress && memory.read(fpAddress, g_helper.waitingFp, 512) == 512)
        g_helper.waiting.uc_mcontext.fpregs = reinterpret_cast<fpregset_t>(g_helper.waitingFp);
    else
        g_helper.waiting.uc_mcontext.fpregs = nullptr;
#endif
    contextFromSignal(&g_helper.waiting, context);
    return true;
}

void readMaps(CaptureState& s, uint32_t pid) {
    char path[48];
    size_t at = safe::appendText(path, 0, sizeof(path), "/proc/");
    at = safe::appendDecimal(path, at, sizeof(path), pid);
    safe::appendText(path, at, sizeof(path), "/maps");
    s.mapsLength = safe::readWholeFile(path, s.maps, MAPS_CAPACITY);
}

// Modules, their build ids and every thread's stack range, then the file.
bool assembleAndWrite(CaptureState& s, int fd, const safe::TargetMemory& memory) {
    const ProcessMaps maps(s.maps, s.mapsLength);
    s.moduleCount = maps.modules(s.modules, MAX_MODULES);
    s.buildIds.fill(s.modules, s.moduleCount, memory);
    for (size_t i = 0; i < s.threadCount; ++i)
        s.threads[i].stack = maps.stackFor(contextStackPointer(s.threads[i].context),
                                           i == 0 ? CRASH_STACK_BYTES : THREAD_STACK_BYTES, STACK_GAP_LIMIT);
    DumpContent content;
    content.signal = s.signal;
    content.code = s.code;
    content.address = s.address;
    content.pid = s.pid;
    content.cpuCount = s.cpuCount;
    content.threads = s.threads;
    content.threadCount = s.threadCount;
    content.modules = s.modules;
    content.moduleCount = s.moduleCount;
    content.maps = s.maps;
    content.mapsLength = s.mapsLength;
    content.note = s.note;
    content.memory = &memory;
    return s.writer->write(fd, content);
}

[[noreturn]] void helperMain(CaptureState& s, int fd, int goFd, int doneFd) {
    char go = 0;
    while (sys(SYS_read, goFd, reinterpret_cast<long>(&go), 1) < 0 && errno == EINTR) {
    }
    if (go != 'g') sys(SYS_exit_group, 1);

    safe::TargetMemory memory;
    memory.open(static_cast<int>(s.pid));
    const size_t listed = listThreads(s.pid, g_helper.tids, MAX_THREADS);
    s.threadCount = 1; // the crashing thread, filled in by the handler
    g_helper.stopped[0] = 0;
    for (size_t i = 0; i < listed && s.threadCount < MAX_THREADS; ++i) {
        const uint32_t tid = g_helper.tids[i];
        if (tid == s.threads[0].tid) continue;
        const size_t slot = s.threadCount;
        int resend = 0;
        if (!stopThread(tid, resend)) continue;
        g_helper.stopped[slot] = 1;
        g_helper.resendSignal[slot] = resend;
        s.threads[slot].tid = tid;
        if (readRegisters(tid, s.threads[slot].context)) {
            ++s.threadCount;
        } else {
            sys(SYS_ptrace, PTRACE_DETACH, tid, 0, resend);
            g_helper.stopped[slot] = 0;
        }
    }

    // Threads that crashed too and wait for this dump: where they crashed. The slots are read
    // from the live process, now that all of it stands still.
    if (memory.read(reinterpret_cast<uint64_t>(&s.pendingTids[0]), g_helper.pendingTids,
                    sizeof(g_helper.pendingTids)) == sizeof(g_helper.pendingTids) &&
        memory.read(reinterpret_cast<uint64_t>(&s.pendingContexts[0]), g_helper.pendingContexts,
                    sizeof(g_helper.pendingContexts)) == sizeof(g_helper.pendingContexts)) {
        for (size_t p = 0; p < PENDING_SLOTS; ++p) {
            if (!g_helper.pendingTids[p] || !g_helper.pendingContexts[p]) continue;
            for (size_t t = 1; t < s.threadCount; ++t)
                if (s.threads[t].tid == g_helper.pendingTids[p])
                    readWaitingContext(memory, g_helper.pendingContexts[p], s.threads[t].context);
        }
    }

    readMaps(s, s.pid);
    const bool ok = assembleAndWrite(s, fd, memory);
    for (size_t t = 1; t < s.threadCount; ++t)
        if (g_helper.stopped[t])
            sys(SYS_ptrace, PTRACE_DETACH, s.threads[t].tid, 0, g_helper.resendSignal[t]);
    const char result = ok ? 'y' : 'n';
    sys(SYS_write, doneFd, reinterpret_cast<long>(&result), 1);
    sys(SYS_exit_group, ok ? 0 : 1);
    __builtin_unreachable();
}

void closeFd(int& fd) {
    if (fd >= 0) sys(SYS_close, fd);
    fd = -1;
}

} // namespace

bool writeDumpWithHelper(CaptureState& s, int fd) {
    int go[2] = {-1, -1}, done[2] = {-1, -1};
    if (sys(SYS_pipe2, reinterpret_cast<long>(go), O_CLOEXEC) != 0) return false;
    if (sys(SYS_pipe2, reinterpret_cast<long>(done), O_CLOEXEC) != 0) {
        closeFd(go[0]);
        closeFd(go[1]);
        return false;
    }
    // A process that made itself undumpable cannot be traced, not even by its own helper.
    const long dumpable = sys(SYS_prctl, PR_GET_DUMPABLE);
    if (dumpable == 0) sys(SYS_prctl, PR_SET_DUMPABLE, 1);

    // A copy of this process without the fork handlers (they may take locks the crash holds)
    // and untraced even when a debugger follows forks. Its exit sends no SIGCHLD to the game.
    const long child = sys(SYS_clone, CLONE_UNTRACED, 0, 0, 0, 0);
    if (child == 0) {
        closeFd(go[1]);
        closeFd(done[0]);
        helperMain(s, fd, go[0], done[1]);
    }
    closeFd(go[0]);
    closeFd(done[1]);
    bool ok = false;
    if (child > 0) {
        // Where the kernel limits ptrace to ancestors, this lets our child stop us.
        sys(SYS_prctl, PR_SET_PTRACER, child);
        const char start = 'g';
        sys(SYS_write, go[1], reinterpret_cast<long>(&start), 1);
        const uint64_t deadline = safe::monotonicMs() + HELPER_TIMEOUT_MS;
        for (;;) {
            const uint64_t now = safe::monotonicMs();
            if (now >= deadline) break;
            pollfd waitFor{done[0], POLLIN, 0};
            // ppoll, not poll: 64-bit ARM has only the newer call. No signal mask, so no mask size.
            const uint64_t left = deadline - now;
            const timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
            const long ready = sys(SYS_ppoll, reinterpret_cast<long>(&waitFor), 1, reinterpret_cast<long>(&wait));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char result = 0;
            const long n = sys(SYS_read, done[0], reinterpret_cast<long>(&result), 1);
            if (n < 0 && errno == EINTR) continue;
            ok = n == 1 && result == 'y';
            break;
        }
        if (!ok) sys(SYS_kill, child, SIGKILL);
        int status = 0;
        while (sys(SYS_wait4, child, reinterpret_cast<long>(&status), __WALL, 0) < 0 && errno == EINTR) {
        }
        sys(SYS_prctl, PR_SET_PTRACER, 0);
    }
    if (dumpable == 0) sys(SYS_prctl, PR_SET_DUMPABLE, 0);
    closeFd(go[1]);
    closeFd(done[0]);
    return ok;
}

bool writeDumpInProcess(CaptureState& s, int fd) {
    safe::TargetMemory memory;
    memory.open(static_cast<int>(s.pid));
    s.threadCount = 1;
    readMaps(s, s.pid);
    const bool ok = assembleAndWrite(s, fd, memory);
    memory.close();
    return ok;
}

} // namespace crash
