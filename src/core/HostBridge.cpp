#include "core/HostBridge.h"

#include <atomic>

namespace {
// Installed before the engine starts and read from the main thread; atomic because the crash
// handler's start-up path and the host's own threads may look at it too.
std::atomic<HostBridge*> s_ptrHost{nullptr};
} // namespace

void HostBridge::install(HostBridge* host) {
    s_ptrHost.store(host, std::memory_order_release);
}

HostBridge* HostBridge::installed() {
    return s_ptrHost.load(std::memory_order_acquire);
}
