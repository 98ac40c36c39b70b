/*
 * Finds GNU build ids by two routes that share one note parser. collect() has the dynamic loader
 * pass each loaded object to addObject(), which stores the id under the object's page-aligned load
 * address. fill() looks modules up by that address and otherwise turns to readFromMemory(), which
 * parses the ELF headers from copies on the stack. Only collect() allocates, so it has to run
 * ahead of the handler.
 */
#include "BuildIds.h"

#include "SignalSafe.h"

#include <cstring>
#include <elf.h>
#include <link.h>

namespace crash {
namespace {

constexpr uint64_t PAGE_MASK = ~uint64_t{0xfff};

// Walks a block of ELF notes for the "GNU" build id; returns its size (0 = none).
size_t findBuildIdNote(const uint8_t* notes, size_t length, uint8_t* out, size_t capacity) {
    size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= length) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof(header));
        const size_t nameAt = at + sizeof(header);
        // Name and descriptor are each padded to 4 bytes. With a 12-byte header at 0, a 4-byte
        // name and a 20-byte id, the descriptor starts at 16 and the next note at 36.
        const size_t descAt = nameAt + ((header.n_namesz + 3u) & ~3u);
        const size_t next = descAt + ((header.n_descsz + 3u) & ~3u);
        if (next > length || next <= at) return 0;
        // The name size of 4 counts the terminating null, which memcmp compares too.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(notes + nameAt, "GNU", 4) == 0) {
            const size_t size = header.n_descsz < capacity ? header.n_descsz : capacity;
            std::memcpy(out, notes + descAt, size);
            return size;
        }
        at = next;
    }
    return 0;
}

} // namespace

int BuildIds::addObject(::dl_phdr_info* info, size_t, void* self) {
    auto& table = *static_cast<BuildIds*>(self);
    // A nonzero return ends dl_iterate_phdr, so objects beyond the capacity are left out.
    if (table.m_count == table.m_capacity) return 1;
    uint64_t lowest = ~uint64_t{0};
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    if (lowest == ~uint64_t{0}) return 0;
    Entry& entry = table.m_entries[table.m_count];
    entry = Entry{};
    // Must equal the base that fill() compares with: load address 0x7f0000000000 and lowest
    // segment 0x1234 give 0x7f0000001000.
    entry.base = (info->dlpi_addr + lowest) & PAGE_MASK;
    for (int i = 0; i < info->dlpi_phnum && entry.size == 0; ++i) {
        const ElfW(Phdr)& phdr = info->dlpi_phdr[i];
        if (phdr.p_type != PT_NOTE) continue;
        const auto* notes = reinterpret_cast<const uint8_t*>(info->dlpi_addr + phdr.p_vaddr);
        entry.size = static_cast<uint8_t>(findBuildIdNote(notes, phdr.p_memsz, entry.id, BUILD_ID_CAPACITY));
    }
    // An object without an id is not counted, and the next one overwrites its slot.
    if (entry.size > 0) ++table.m_count;
    return 0;
}

bool BuildIds::collect(size_t capacity) {
    // The room is allocated once; a later call refills it and ignores its `capacity` until
    // release().
    if (!m_entries) {
        m_entries = new Entry[capacity];
        m_capacity = capacity;
    }
    m_count = 0;
    dl_iterate_phdr(&BuildIds::addObject, this);
    return m_count > 0;
}

void BuildIds::release() {
    delete[] m_entries;
    m_entries = nullptr;
    m_capacity = m_count = 0;
}

size_t BuildIds::readFromMemory(const safe::TargetMemory& memory, uint64_t base, uint8_t* out,
                                size_t capacity) {
    ElfW(Ehdr) header;
    if (memory.read(base, &header, sizeof(header)) != sizeof(header)) return 0;
    // The entry size must match because the headers are read straight into an array of Phdr, and
    // the limit of 64 is that array's length.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > 64)
        return 0;
    ElfW(Phdr) phdrs[64];
    const size_t phdrBytes = header.e_phnum * sizeof(ElfW(Phdr));
    if (memory.read(base + header.e_phoff, phdrs, phdrBytes) != phdrBytes) return 0;
    uint64_t lowest = ~uint64_t{0};
    for (size_t i = 0; i < header.e_phnum; ++i)
        if (phdrs[i].p_type == PT_LOAD && phdrs[i].p_vaddr < lowest) lowest = phdrs[i].p_vaddr;
    if (lowest == ~uint64_t{0}) return 0;
    // The amount to add to a p_vaddr to get its address in the target. It is zero for an image
    // mapped at the addresses it was linked for.
    const uint64_t bias = base - (lowest & PAGE_MASK);
    uint8_t notes[1024];
    for (size_t i = 0; i < header.e_phnum; ++i) {
        if (phdrs[i].p_type != PT_NOTE) continue;
        // Only the first 1024 bytes of a segment are searched, and after a short read only the
        // bytes that arrived.
        const size_t wanted = phdrs[i].p_memsz < sizeof(notes) ? phdrs[i].p_memsz : sizeof(notes);
        const size_t got = memory.read(bias + phdrs[i].p_vaddr, notes, wanted);
        if (const size_t size = findBuildIdNote(notes, got, out, capacity)) return size;
    }
    return 0;
}

void BuildIds::fill(Module* modules, size_t count, const safe::TargetMemory& memory) const {
    for (size_t i = 0; i < count; ++i) {
        Module& m = modules[i];
        m.buildIdSize = 0;
        for (size_t k = 0; k < m_count; ++k)
            if (m_entries[k].base == m.base) {
                m.buildIdSize = m_entries[k].size;
                std::memcpy(m.buildId, m_entries[k].id, m_entries[k].size);
                break;
            }
        // Reached for a module loaded after collect(), and also for one left out of a full table
        // or stored without an id.
        if (m.buildIdSize == 0)
            m.buildIdSize =
                static_cast<uint8_t>(readFromMemory(memory, m.base, m.buildId, BUILD_ID_CAPACITY));
    }
}

} // namespace crash
