// Writes one minidump file from what the handler or the dump helper gathered. Async-signal-safe:
// no allocation, only write(2) and reads of the target's memory that cannot fault.
#pragma once

#include "CpuContext.h"
#include "ProcessMaps.h"

#include <cstddef>
#include <cstdint>

namespace crash {

namespace safe {
class TargetMemory;
}

struct ThreadRecord {
    uint32_t tid = 0;
    MemoryRange stack;
    uint8_t context[CONTEXT_CAPACITY] = {};
};

struct DumpContent {
    int signal = 0;       // 0 for a dump written on request
    int code = 0;         // si_code
    uint64_t address = 0; // the faulting address, or where a sent signal caught the thread
    uint32_t pid = 0;
    uint8_t cpuCount = 1;
    const ThreadRecord* threads = nullptr; // the crashing thread first
    size_t threadCount = 0;
    const Module* modules = nullptr;
    size_t moduleCount = 0;
    const char* maps = nullptr; // module names point into it
    size_t mapsLength = 0;
    const char* note = "";                      // NUL-terminated
    const safe::TargetMemory* memory = nullptr; // where the stack bytes are read
};

// Buffered writes over a file descriptor that track the file offset. Lives in preallocated
// state, never on the (small) signal stack.
class DumpWriter {
public:
    // Writes the whole dump to `fd` from offset 0; false on any write error.
    bool write(int fd, const DumpContent& content);

private:
    void flush();
    void put(const void* data, size_t size);
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    void zeros(size_t n);
    void padTo(uint32_t rva) { zeros(rva - m_offset); }
    void location(uint32_t size, uint32_t rva) {
        u32(size);
        u32(rva);
    }
    // Copies target memory; bytes that cannot be read are written as zeros.
    void copyMemory(const safe::TargetMemory& memory, uint64_t address, size_t size);

    int m_fd = -1;
    uint32_t m_offset = 0;
    bool m_ok = true;
    size_t m_used = 0;
    uint8_t m_buffer[16384];
    uint8_t m_scratch[16384];
};

} // namespace crash
