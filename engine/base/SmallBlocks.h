// SmallBlocks: free lists of small heap blocks by size, for the objects a frame makes and drops by the dozen (actions).
#pragma once

#include <cstddef>
#include <new>

namespace engine {

// A battle starts a monster's next walk, wait or attack as new actions every few frames and
// drops the last ones; asking the heap each time is most of a steady frame's allocations. A
// block given back here is kept on its size's free list and handed out again, so once a battle
// has warmed up its frames allocate nothing. Blocks up to MAX_BYTES, rounded up to 16 bytes;
// larger ones go to the heap as usual. Per thread (a block may go back on another thread's
// list); kept for the life of the process, never given back to the system.
class SmallBlocks {
public:
    static constexpr size_t MAX_BYTES = 512;

    static void* allocate(size_t bytes);
    static void release(void* block, size_t bytes) noexcept;
};

// A standard allocator over SmallBlocks, for the containers such objects own.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(SmallBlocks::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { SmallBlocks::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept { return true; }
};

} // namespace engine
