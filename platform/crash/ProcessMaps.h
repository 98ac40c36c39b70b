// The text of /proc/<pid>/maps read without allocating: the loaded modules and where a thread's
// stack lies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

constexpr size_t BUILD_ID_CAPACITY = 32;

struct Module {
    uint64_t base = 0;
    uint64_t end = 0;
    uint32_t nameOffset = 0; // into the maps text
    uint32_t nameLength = 0;
    uint8_t buildId[BUILD_ID_CAPACITY] = {};
    uint8_t buildIdSize = 0;
};

struct MemoryRange {
    uint64_t start = 0;
    uint64_t size = 0;
};

class ProcessMaps {
public:
    ProcessMaps(const char* text, size_t length) : m_text(text), m_length(length) {}

    // Every file mapped with execute rights, one entry per path from its lowest mapping to its
    // highest, in address order; at most `capacity`. Data files (fonts, the locale archive) are
    // left out: no code lives there.
    size_t modules(Module* out, size_t capacity) const;

    // The stack bytes worth keeping for a thread whose stack pointer is `sp`: from just below
    // `sp` (the red zone) up to `limit` bytes, inside one readable mapping. When `sp` is not in a
    // readable mapping (an overflow puts it in the guard page or the gap below the stack), the
    // readable mapping just above it within `gapLimit` bytes is taken from its start, so the
    // frames that ran into the guard are still there.
    MemoryRange stackFor(uint64_t sp, uint64_t limit, uint64_t gapLimit) const;

    // Whether [address, address + size) lies inside readable mappings.
    bool isReadable(uint64_t address, uint64_t size) const;

private:
    struct Line {
        uint64_t start = 0;
        uint64_t end = 0;
        bool readable = false;
        bool executable = false;
        const char* path = nullptr; // null when the mapping names no file
        size_t pathLength = 0;
    };
    // Parses the line at `offset`; returns the offset of the next one (m_length at the end).
    size_t parseLine(size_t offset, Line& line) const;

    const char* m_text;
    size_t m_length;
};

} // namespace crash
