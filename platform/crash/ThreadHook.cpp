// Every thread a program starts gets an alternate signal stack before its own code runs: this
// definition of pthread_create, linked into the program itself, comes before the C library's
// for every caller in the process (std::thread, SDL's threads, the GL driver's), hands the new
// thread to CrashHandler::prepareThread and then to its start routine. Only programs link it
// (target crash_thread_hook), never a shared library, whose copy would come after a
// sanitizer's in the lookup order and go around it.
#include "CrashHandler.h"

#include <cerrno>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* startPrepared(void* value) {
    const Start start = *static_cast<Start*>(value);
    delete static_cast<Start*>(value);
    crash::CrashHandler::prepareThread();
    return start.routine(start.argument);
}

CreateFunction nextCreate() {
    // The next definition after ours: a sanitizer's interceptor where one is loaded, else the
    // C library's.
    static const auto next = reinterpret_cast<CreateFunction>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

} // namespace

// Weak: where a sanitizer's runtime is linked statically it defines pthread_create itself and
// wins; threads then start as they would without this hook.
extern "C" __attribute__((weak)) int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                    void* (*routine)(void*), void* argument) {
    const CreateFunction next = nextCreate();
    if (!next) return EAGAIN;
    auto* start = new (std::nothrow) Start{routine, argument};
    if (!start) return next(thread, attributes, routine, argument);
    const int result = next(thread, attributes, startPrepared, start);
    if (result != 0) delete start;
    return result;
}
