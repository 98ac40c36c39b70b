#include "engine/base/SmallBlocks.h"

namespace engine {
namespace {

constexpr size_t GRAIN = 16;
constexpr size_t CLASSES = SmallBlocks::MAX_BYTES / GRAIN;

struct FreeBlock {
    FreeBlock* next;
};

// Plain pointers only, so that nothing runs when the thread ends: a block released during the
// process's last destructors still finds its list.
thread_local FreeBlock* t_free[CLASSES] = {};

size_t classOf(size_t bytes) { return (bytes + GRAIN - 1) / GRAIN - 1; }

} // namespace

// Under AddressSanitizer every block goes to the heap and back, so that a block used after it was
// given back is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif

void* SmallBlocks::allocate(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (!POOLED || bytes > MAX_BYTES) return ::operator new(bytes);
    const size_t c = classOf(bytes);
    if (FreeBlock* block = t_free[c]) {
        t_free[c] = block->next;
        return block;
    }
    return ::operator new((c + 1) * GRAIN);
}

void SmallBlocks::release(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (!POOLED || bytes > MAX_BYTES) {
        ::operator delete(block);
        return;
    }
    const size_t c = classOf(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = t_free[c];
    t_free[c] = freed;
}

} // namespace engine
