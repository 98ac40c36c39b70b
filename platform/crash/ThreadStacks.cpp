// Alternate signal stacks for threads other than the installing one: without one, a thread
// that overflows its stack has nowhere to run the handler and dies without a dump.
#include "CrashHandler.h"

#include <cstdint>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace crash {
namespace {

// What the handler and the dump helper's start need, with room for sanitizer-instrumented
// frames; an alternate stack the thread has already (a sanitizer's, bionic's) is kept when it
// is at least MIN_STACK.
constexpr size_t THREAD_ALT_STACK = 64 * 1024;
constexpr size_t MIN_STACK = 32 * 1024;

pthread_key_t g_key;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

struct OwnStack {
    void* mapping;
    size_t size;
    void* top; // the usable part, above the guard page
};

// At thread exit: the stack goes only if it is still ours and in use, so one that a sanitizer
// took over and freed is never unmapped twice.
void releaseStack(void* value) {
    auto* own = static_cast<OwnStack*>(value);
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == own->top &&
        !(current.ss_flags & SS_ONSTACK)) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(own->mapping, own->size);
    }
    delete own;
}

void makeKey() {
    ::pthread_key_create(&g_key, releaseStack);
}

} // namespace

bool CrashHandler::prepareThread() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return false;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= MIN_STACK) return true;
    ::pthread_once(&g_keyOnce, makeKey);
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = THREAD_ALT_STACK + page;
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return false;
    // A guard page below, so a handler that overflows the alternate stack faults instead of
    // writing over whatever lies there.
    ::mprotect(mapping, page, PROT_NONE);
    auto* own = new OwnStack{mapping, size, static_cast<char*>(mapping) + page};
    stack_t alternate{};
    alternate.ss_sp = own->top;
    alternate.ss_size = THREAD_ALT_STACK;
    if (::sigaltstack(&alternate, nullptr) != 0) {
        ::munmap(mapping, size);
        delete own;
        return false;
    }
    ::pthread_setspecific(g_key, own);
    return true;
}

} // namespace crash
