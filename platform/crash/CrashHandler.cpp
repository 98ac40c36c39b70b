#include "CrashHandler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "MinidumpFormat.h"
#include "engine/app/Engine.h"

namespace crash {
namespace {

constexpr int CAPTURED_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int SIGNAL_COUNT = sizeof(CAPTURED_SIGNALS) / sizeof(CAPTURED_SIGNALS[0]);
// Big enough for the handler's own frames even when the crash was a stack overflow.
constexpr size_t ALT_STACK_SIZE = 128 * 1024;
constexpr size_t MAPS_CAPACITY = 1 << 20;
constexpr size_t MAX_MODULES = 1024;
constexpr size_t STACK_BYTES = 64 * 1024;  // copied from the crashing stack pointer upwards
constexpr size_t RED_ZONE = 128;           // below the stack pointer, still the frame's on x86_64
constexpr size_t PATH_CAPACITY = 4096;

struct Module {
    uint64_t base;
    uint64_t end;
    uint32_t nameOffset;  // into the maps text
    uint32_t nameLength;
};

struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
};

// Everything the handler touches, allocated at install and never freed.
struct State {
    bool installed = false;
    // Two slots so that setDirectory never writes the one a crashing thread may be reading:
    // it fills the other and then publishes its index (-1 = no folder yet: no dump).
    char directories[2][PATH_CAPACITY] = {};
    std::atomic<int> directorySlot{-1};
    // The replay file of the run, when one is being recorded, published the same way.
    char replayFiles[2][PATH_CAPACITY] = {};
    std::atomic<int> replaySlot{-1};
    char note[PATH_CAPACITY + 64] = {};
    char namePrefix[40] = {};
    char path[PATH_CAPACITY + 64] = {};
    unsigned dumpCounter = 0;
    CrashCapture::DumpCallback callback = nullptr;
    void* context = nullptr;
    struct sigaction previous[SIGNAL_COUNT] = {};
    stack_t previousAltStack = {};
    char* altStack = nullptr;
    char* maps = nullptr;
    size_t mapsLength = 0;
    Module* modules = nullptr;
    size_t moduleCount = 0;
    uint8_t cpuCount = 1;  // sysconf is not async-signal-safe, so it is read at install
    volatile sig_atomic_t handling = 0;
};

State g_state;

// A write buffer over a file descriptor; tracks the file offset so records can be placed by RVA.
struct Writer {
    int fd = -1;
    uint32_t offset = 0;
    bool ok = true;
    uint8_t buffer[8192];
    size_t used = 0;

    void flush() {
        size_t done = 0;
        while (ok && done < used) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;
            else done += static_cast<size_t>(n);
        }
        used = 0;
    }
    void put(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        while (size > 0) {
            if (used == sizeof(buffer)) flush();
            const size_t chunk = size < sizeof(buffer) - used ? size : sizeof(buffer) - used;
            std::memcpy(buffer + used, bytes, chunk);
            used += chunk;
            bytes += chunk;
            size -= chunk;
            offset += static_cast<uint32_t>(chunk);
        }
    }
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    void zeros(size_t n) {
        static const uint8_t none[64] = {};
        while (n > 0) {
            const size_t chunk = n < sizeof(none) ? n : sizeof(none);
            put(none, chunk);
            n -= chunk;
        }
    }
    void location(uint32_t size, uint32_t rva) { u32(size); u32(rva); }
    // Copies process memory that may be unmapped: write(2) reports EFAULT instead of faulting,
    // so a stack range that runs into a guard page costs zeros, not a second crash. The raw
    // system call keeps sanitizer interceptors from judging the crashed frames' red zones.
    void memory(uint64_t address, size_t size) {
        flush();
        size_t done = 0;
        while (ok && done < size) {
            const ssize_t n = ::syscall(SYS_write, fd, reinterpret_cast<const void*>(address + done), size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const size_t rest = size - done;
                offset += static_cast<uint32_t>(done);
                zeros(rest);
                flush();
                return;
            }
            done += static_cast<size_t>(n);
        }
        offset += static_cast<uint32_t>(done);
    }
};

Writer g_writer;

// --- small async-signal-safe helpers --------------------------------------------------------

size_t appendText(char* out, size_t at, size_t capacity, const char* text) {
    while (*text && at + 1 < capacity) out[at++] = *text++;
    out[at] = '\0';
    return at;
}

size_t appendDecimal(char* out, size_t at, size_t capacity, uint64_t value) {
    char digits[21];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0 && at + 1 < capacity) out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

uint64_t parseHex(const char*& p, const char* end) {
    uint64_t value = 0;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else break;
        value = (value << 4) | static_cast<uint64_t>(digit);
        ++p;
    }
    return value;
}

void readMaps() {
    g_state.mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    while (g_state.mapsLength < MAPS_CAPACITY) {
        const ssize_t n = ::read(fd, g_state.maps + g_state.mapsLength, MAPS_CAPACITY - g_state.mapsLength);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        g_state.mapsLength += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Groups the file-backed mappings by path into modules and finds the mapping that holds `sp`.
Mapping parseMaps(uint64_t sp) {
    Mapping stack;
    g_state.moduleCount = 0;
    const char* text = g_state.maps;
    const char* end = text + g_state.mapsLength;
    for (const char* line = text; line < end;) {
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!eol) eol = end;
        const char* p = line;
        const uint64_t start = parseHex(p, eol);
        if (p < eol && *p == '-') ++p;
        const uint64_t stop = parseHex(p, eol);
        if (sp >= start && sp < stop) stack = {start, stop};
        // Skip perms, offset, device and inode to the path column.
        int field = 0;
        while (p < eol && field < 4) {
            while (p < eol && *p == ' ') ++p;
            while (p < eol && *p != ' ') ++p;
            ++field;
        }
        while (p < eol && *p == ' ') ++p;
        if (p < eol && *p == '/') {
            const auto nameOffset = static_cast<uint32_t>(p - text);
            const auto nameLength = static_cast<uint32_t>(eol - p);
            size_t i = 0;
            for (; i < g_state.moduleCount; ++i) {
                Module& m = g_state.modules[i];
                if (m.nameLength == nameLength && std::memcmp(text + m.nameOffset, p, nameLength) == 0) {
                    if (start < m.base) m.base = start;
                    if (stop > m.end) m.end = stop;
                    break;
                }
            }
            if (i == g_state.moduleCount && g_state.moduleCount < MAX_MODULES)
                g_state.modules[g_state.moduleCount++] = {start, stop, nameOffset, nameLength};
        }
        line = eol + 1;
    }
    return stack;
}

uint64_t stackPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.sp;
#else
    (void)uc;
    return 0;
#endif
}

uint64_t instructionPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.pc;
#else
    (void)uc;
    return 0;
#endif
}

uint32_t contextSize() {
#if defined(__aarch64__)
    return minidump::ARM64_CONTEXT_SIZE;
#else
    return minidump::AMD64_CONTEXT_SIZE;
#endif
}

// The CPU context record of the crashing thread, in the format's layout for this architecture.
void writeContext(Writer& w, const ucontext_t* uc) {
#if defined(__x86_64__)
    const auto& g = uc->uc_mcontext.gregs;
    w.zeros(6 * 8);  // home addresses
    w.u32(minidump::AMD64_CONTEXT_FULL);
    w.u32(uc->uc_mcontext.fpregs ? uc->uc_mcontext.fpregs->mxcsr : 0);
    const auto csgsfs = static_cast<uint64_t>(g[REG_CSGSFS]);
    w.u16(static_cast<uint16_t>(csgsfs & 0xffff));          // cs
    w.u16(0);                                                // ds
    w.u16(0);                                                // es
    w.u16(static_cast<uint16_t>((csgsfs >> 32) & 0xffff));  // fs
    w.u16(static_cast<uint16_t>((csgsfs >> 16) & 0xffff));  // gs
    w.u16(0);                                                // ss
    w.u32(static_cast<uint32_t>(g[REG_EFL]));
    w.zeros(6 * 8);  // debug registers
    const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                         REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
    for (int reg : order) w.u64(static_cast<uint64_t>(g[reg]));
    if (uc->uc_mcontext.fpregs) w.put(uc->uc_mcontext.fpregs, 512);  // the fxsave area
    else w.zeros(512);
    w.zeros(26 * 16 + 6 * 8);  // vector registers, vector and debug control
#elif defined(__aarch64__)
    w.u32(minidump::ARM64_CONTEXT_FULL);
    w.u32(static_cast<uint32_t>(uc->uc_mcontext.pstate));
    for (int i = 0; i < 31; ++i) w.u64(uc->uc_mcontext.regs[i]);
    w.u64(uc->uc_mcontext.sp);
    w.u64(uc->uc_mcontext.pc);
    w.zeros(minidump::ARM64_CONTEXT_SIZE - (8 + 33 * 8));
#else
    (void)uc;
    w.zeros(contextSize());
#endif
}

void writeSystemInfo(Writer& w, uint32_t csdRva) {
#if defined(__aarch64__)
    w.u16(minidump::ARCH_ARM64);
#else
    w.u16(minidump::ARCH_AMD64);
#endif
    w.u16(0);  // processor level
    w.u16(0);  // processor revision
    w.put(&g_state.cpuCount, 1);
    w.zeros(1);  // product type
    w.zeros(3 * 4);  // OS version
    w.u32(minidump::PLATFORM_LINUX);
    w.u32(csdRva);
    w.u16(0);  // suite mask
    w.u16(0);
    w.zeros(24);  // CPU information
}

bool openDumpFile() {
    const int slot = g_state.directorySlot.load(std::memory_order_acquire);
    if (slot < 0) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        size_t at = appendText(g_state.path, 0, sizeof(g_state.path), g_state.directories[slot]);
        at = appendText(g_state.path, at, sizeof(g_state.path), g_state.namePrefix);
        at = appendText(g_state.path, at, sizeof(g_state.path), "-");
        at = appendDecimal(g_state.path, at, sizeof(g_state.path), g_state.dumpCounter++);
        appendText(g_state.path, at, sizeof(g_state.path), ".dmp");
        const int fd = ::open(g_state.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return (g_writer.fd = fd), true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Writes the whole dump. Layout: header, directory, system info, exception, context, thread
// list, module list with names, memory list, the maps text, the stack bytes.
bool writeMinidump(int signal, const siginfo_t* info, const ucontext_t* uc) {
    if (!openDumpFile()) return false;
    Writer& w = g_writer;
    w.offset = 0;
    w.ok = true;
    w.used = 0;

    readMaps();
    const uint64_t sp = stackPointer(uc);
    const Mapping stackMap = parseMaps(sp);
    uint64_t stackStart = 0, stackSize = 0;
    if (stackMap.end > stackMap.start) {
        stackStart = sp - RED_ZONE >= stackMap.start ? sp - RED_ZONE : stackMap.start;
        const uint64_t stackEnd = stackStart + STACK_BYTES < stackMap.end ? stackStart + STACK_BYTES : stackMap.end;
        stackSize = stackEnd - stackStart;
    }

    // The note that lets the run be had again: the random seed, read lock-free at the crash,
    // and the file its input is being recorded to.
    char* note = g_state.note;
    size_t noteLength = appendText(note, 0, sizeof(g_state.note), "random seed ");
    noteLength = appendDecimal(note, noteLength, sizeof(g_state.note), engine::Engine::currentSeed());
    if (const int replay = g_state.replaySlot.load(std::memory_order_acquire); replay >= 0) {
        noteLength = appendText(note, noteLength, sizeof(g_state.note), ", replay ");
        noteLength = appendText(note, noteLength, sizeof(g_state.note), g_state.replayFiles[replay]);
    }

    constexpr uint32_t streamCount = 7;
    const uint32_t directoryRva = minidump::HEADER_SIZE;
    const uint32_t systemInfoRva = directoryRva + streamCount * minidump::DIRECTORY_ENTRY_SIZE;
    const uint32_t csdRva = systemInfoRva + minidump::SYSTEM_INFO_SIZE;
    const uint32_t exceptionRva = csdRva + 8;  // an empty string: length + terminator, padded
    const uint32_t contextRva = exceptionRva + minidump::EXCEPTION_STREAM_SIZE;
    const uint32_t threadListRva = contextRva + contextSize();
    const uint32_t threadListSize = 4 + minidump::THREAD_SIZE;
    const uint32_t moduleListRva = threadListRva + threadListSize;
    const uint32_t moduleListSize = 4 + static_cast<uint32_t>(g_state.moduleCount) * minidump::MODULE_SIZE;
    uint32_t namesSize = 0;
    for (size_t i = 0; i < g_state.moduleCount; ++i) namesSize += 4 + g_state.modules[i].nameLength * 2 + 2;
    const uint32_t namesRva = moduleListRva + moduleListSize;
    const uint32_t memoryListRva = namesRva + namesSize;
    const uint32_t memoryListSize = 4 + (stackSize ? minidump::MEMORY_DESCRIPTOR_SIZE : 0);
    const uint32_t mapsRva = memoryListRva + memoryListSize;
    const auto mapsSize = static_cast<uint32_t>(g_state.mapsLength);
    const uint32_t stackRva = mapsRva + mapsSize;
    const uint32_t noteRva = stackRva + static_cast<uint32_t>(stackSize);
    const auto noteSize = static_cast<uint32_t>(noteLength + 1);
    const auto tid = static_cast<uint32_t>(::syscall(SYS_gettid));

    // Header and stream directory.
    w.u32(minidump::SIGNATURE);
    w.u32(minidump::VERSION);
    w.u32(streamCount);
    w.u32(directoryRva);
    w.u32(0);
    w.u32(static_cast<uint32_t>(::time(nullptr)));
    w.u64(0);
    w.u32(minidump::SYSTEM_INFO);
    w.location(minidump::SYSTEM_INFO_SIZE, systemInfoRva);
    w.u32(minidump::EXCEPTION);
    w.location(minidump::EXCEPTION_STREAM_SIZE, exceptionRva);
    w.u32(minidump::THREAD_LIST);
    w.location(threadListSize, threadListRva);
    w.u32(minidump::MODULE_LIST);
    w.location(moduleListSize, moduleListRva);
    w.u32(minidump::MEMORY_LIST);
    w.location(memoryListSize, memoryListRva);
    w.u32(minidump::LINUX_MAPS);
    w.location(mapsSize, mapsRva);
    w.u32(minidump::COMMENT_A);
    w.location(noteSize, noteRva);

    writeSystemInfo(w, csdRva);
    w.zeros(8);  // the empty service-pack string

    // Exception: the signal is the code, si_code the flags; faults name the faulting address,
    // signals without one (abort, kill) the instruction pointer.
    const bool hasFaultAddress = info && info->si_code > 0 && signal != SIGABRT;
    const uint64_t address = hasFaultAddress ? reinterpret_cast<uint64_t>(info->si_addr) : instructionPointer(uc);
    w.u32(tid);
    w.u32(0);
    w.u32(static_cast<uint32_t>(signal));
    w.u32(info ? static_cast<uint32_t>(info->si_code) : 0);
    w.u64(0);
    w.u64(address);
    w.u32(0);
    w.u32(0);
    w.zeros(15 * 8);
    w.location(contextSize(), contextRva);

    writeContext(w, uc);

    // The crashing thread.
    w.u32(1);
    w.u32(tid);
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.u64(0);
    w.u64(stackStart);
    w.location(static_cast<uint32_t>(stackSize), stackSize ? stackRva : 0);
    w.location(contextSize(), contextRva);

    // Modules, then their names as length-prefixed UTF-16 strings.
    w.u32(static_cast<uint32_t>(g_state.moduleCount));
    uint32_t nameRva = namesRva;
    for (size_t i = 0; i < g_state.moduleCount; ++i) {
        const Module& m = g_state.modules[i];
        w.u64(m.base);
        w.u32(static_cast<uint32_t>(m.end - m.base));
        w.u32(0);  // checksum
        w.u32(0);  // time stamp
        w.u32(nameRva);
        w.zeros(13 * 4);  // version information
        w.location(0, 0);  // debug record
        w.location(0, 0);  // misc record
        w.u64(0);
        w.u64(0);
        nameRva += 4 + m.nameLength * 2 + 2;
    }
    for (size_t i = 0; i < g_state.moduleCount; ++i) {
        const Module& m = g_state.modules[i];
        w.u32(m.nameLength * 2);
        for (uint32_t c = 0; c < m.nameLength; ++c) w.u16(static_cast<uint8_t>(g_state.maps[m.nameOffset + c]));
        w.u16(0);
    }

    w.u32(stackSize ? 1 : 0);
    if (stackSize) {
        w.u64(stackStart);
        w.location(static_cast<uint32_t>(stackSize), stackRva);
    }
    w.put(g_state.maps, g_state.mapsLength);
    if (stackSize) w.memory(stackStart, static_cast<size_t>(stackSize));
    w.put(note, noteSize);  // with its terminator
    w.flush();
    const bool ok = w.ok;
    ::close(w.fd);
    w.fd = -1;
    return ok;
}

void restorePreviousHandlers() {
    for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(CAPTURED_SIGNALS[i], &g_state.previous[i], nullptr);
}

void handleSignal(int signal, siginfo_t* info, void* ucontext) {
    if (!g_state.handling) {
        g_state.handling = 1;
        bool ok = writeMinidump(signal, info, static_cast<const ucontext_t*>(ucontext));
        if (g_state.callback) ok = g_state.callback(g_state.path, g_state.context, ok);
        (void)ok;
    }
    // Hand the signal on: a fault re-executes the faulting instruction into the previous
    // handler when we return; a sent signal (raise, abort, kill) has to be sent again.
    restorePreviousHandlers();
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT) ::raise(signal);
}

} // namespace

CrashHandler& CrashHandler::instance() {
    static CrashHandler handler;
    return handler;
}

bool CrashHandler::install(const std::string& directory, DumpCallback callback, void* context) {
    if (g_state.installed) return true;
    if (g_state.installed) return setDirectory(directory);
    if (!directory.empty() && !setDirectory(directory)) return false;
    g_state.callback = callback;
    g_state.context = context;

    // A random name prefix so dumps of different runs never collide.
    unsigned char seed[16] = {};
    const int random = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (random < 0 || ::read(random, seed, sizeof(seed)) != static_cast<ssize_t>(sizeof(seed))) {
        const auto fallback = static_cast<uint64_t>(::time(nullptr)) ^ (static_cast<uint64_t>(::getpid()) << 32);
        std::memcpy(seed, &fallback, sizeof(fallback));
    }
    if (random >= 0) ::close(random);
    static const char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        g_state.namePrefix[2 * i] = HEX[seed[i] >> 4];
        g_state.namePrefix[2 * i + 1] = HEX[seed[i] & 15];
    }

    const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    g_state.cpuCount = static_cast<uint8_t>(cpus > 0 && cpus < 255 ? cpus : 1);
    g_state.altStack = new char[ALT_STACK_SIZE];
    g_state.maps = new char[MAPS_CAPACITY];
    g_state.modules = new Module[MAX_MODULES];

    stack_t altStack = {};
    altStack.ss_sp = g_state.altStack;
    altStack.ss_size = ALT_STACK_SIZE;
    ::sigaltstack(&altStack, &g_state.previousAltStack);

    struct sigaction action = {};
    action.sa_sigaction = handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : CAPTURED_SIGNALS) sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(CAPTURED_SIGNALS[i], &action, &g_state.previous[i]);
    g_state.installed = true;
    return true;
}

void CrashHandler::uninstall() {
    if (!g_state.installed) return;
    restorePreviousHandlers();
    ::sigaltstack(&g_state.previousAltStack, nullptr);
    g_state.installed = false;
    g_state.handling = 0;
}

bool CrashHandler::setDirectory(const std::string& directory) {
    // Room for the separator and the terminating zero.
    if (directory.empty() || directory.size() + 2 > PATH_CAPACITY) return false;
    const int slot = g_state.directorySlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    char* target = g_state.directories[slot];
    std::memcpy(target, directory.c_str(), directory.size() + 1);
    if (target[directory.size() - 1] != '/') std::strcat(target, "/");
    g_state.directorySlot.store(slot, std::memory_order_release);
    return true;
}

bool CrashHandler::setReplayFile(const std::string& path) {
    if (path.empty()) {
        g_state.replaySlot.store(-1, std::memory_order_release);
        return true;
    }
    if (path.size() + 1 > PATH_CAPACITY) return false;
    const int slot = g_state.replaySlot.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    std::memcpy(g_state.replayFiles[slot], path.c_str(), path.size() + 1);
    g_state.replaySlot.store(slot, std::memory_order_release);
    return true;
}

std::string CrashHandler::directory() const {
    const int slot = g_state.directorySlot.load(std::memory_order_acquire);
    return slot < 0 ? std::string() : std::string(g_state.directories[slot]);
}

bool CrashHandler::isInstalled() const { return g_state.installed; }

std::string CrashHandler::writeDumpNow() {
    if (!g_state.installed) return {};
    ucontext_t context;
    if (::getcontext(&context) != 0) return {};
    return writeMinidump(0, nullptr, &context) ? std::string(g_state.path) : std::string();
}

} // namespace crash
