// GNU build ids of the loaded modules, so a dump's symbols are matched by id and not by path.
#pragma once

#include "ProcessMaps.h"

#include <cstddef>
#include <cstdint>

struct dl_phdr_info;

namespace crash {

namespace safe {
class TargetMemory;
}

class BuildIds {
public:
    // Install time: asks the dynamic loader for every module loaded now and keeps its build id
    // by load address in preallocated room (`capacity` entries). Not for the handler.
    bool collect(size_t capacity);
    void release();

    // Handler time: fills each module's id from the table, or, for a module loaded after
    // install, from its ELF headers in `memory` (reads that cannot fault). No allocation.
    void fill(Module* modules, size_t count, const safe::TargetMemory& memory) const;

    // Reads the GNU build id note of the ELF image mapped at `base`; returns its size (0 = none).
    static size_t readFromMemory(const safe::TargetMemory& memory, uint64_t base, uint8_t* out,
                                 size_t capacity);

    size_t size() const { return m_count; }

private:
    struct Entry {
        uint64_t base;
        uint8_t size;
        uint8_t id[BUILD_ID_CAPACITY];
    };
    static int addObject(::dl_phdr_info* info, size_t size, void* self);

    Entry* m_entries = nullptr;
    size_t m_capacity = 0;
    size_t m_count = 0;
};

} // namespace crash
