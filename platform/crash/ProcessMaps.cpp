/*
 * Answers questions about a process's address space straight from its maps text, without copying
 * or allocating. Each query walks the text from the start, with parseLine() decoding one line and
 * returning the offset of the next. Results refer to the text by pointer or offset, so it must
 * outlive them.
 */
#include "ProcessMaps.h"

#include "SignalSafe.h"

#include <cstring>

namespace crash {

// The offset must be below the text length. The last line may lack a newline; the return value is
// then m_length, which ends the callers' loops.
size_t ProcessMaps::parseLine(size_t offset, Line& line) const {
    const char* text = m_text + offset;
    const char* end = m_text + m_length;
    const char* eol = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
    if (!eol) eol = end;
    const char* p = text;
    line = Line{};
    line.start = safe::parseHex(p, eol);
    if (p < eol && *p == '-') ++p;
    line.end = safe::parseHex(p, eol);
    while (p < eol && *p == ' ')
        ++p;
    // Permissions: "r-xp".
    if (eol - p >= 4) {
        line.readable = p[0] == 'r';
        line.executable = p[2] == 'x';
    }
    // Skip permissions, offset, device and inode to the path column.
    for (int field = 0; p < eol && field < 4; ++field) {
        while (p < eol && *p == ' ')
            ++p;
        while (p < eol && *p != ' ')
            ++p;
    }
    while (p < eol && *p == ' ')
        ++p;
    // Anonymous mappings and bracketed names such as [stack] get no path. A real path runs to the
    // end of the line, spaces included, and has no NUL after it.
    if (p < eol && *p == '/') {
        line.path = p;
        line.pathLength = static_cast<size_t>(eol - p);
    }
    return eol < end ? static_cast<size_t>(eol + 1 - m_text) : m_length;
}

size_t ProcessMaps::modules(Module* out, size_t capacity) const {
    size_t count = 0;
    // Executable rights are known only once a path's code mapping is seen, after its header
    // mapping: gather every file, then keep the ones with code.
    bool hasCode[1024] = {};
    // The output array also holds files without code until the last step, so capacity limits all
    // distinct paths, not just the modules returned.
    const size_t limit = capacity < sizeof(hasCode) ? capacity : sizeof(hasCode);
    for (size_t offset = 0; offset < m_length;) {
        Line line;
        offset = parseLine(offset, line);
        if (!line.path) continue;
        size_t i = 0;
        for (; i < count; ++i) {
            Module& m = out[i];
            if (m.nameLength == line.pathLength &&
                std::memcmp(m_text + m.nameOffset, line.path, line.pathLength) == 0) {
                // One file has several mappings, merged into a single span that includes gaps:
                // 0x1000-0x2000 and 0x3000-0x4000 give 0x1000-0x4000.
                if (line.start < m.base) m.base = line.start;
                if (line.end > m.end) m.end = line.end;
                break;
            }
        }
        if (i == count) {
            // A full table drops new files but keeps scanning, since later lines may extend files
            // already listed. It also keeps i within hasCode below.
            if (count == limit) continue;
            out[count] = Module{};
            out[count].base = line.start;
            out[count].end = line.end;
            out[count].nameOffset = static_cast<uint32_t>(line.path - m_text);
            out[count].nameLength = static_cast<uint32_t>(line.pathLength);
            hasCode[count] = false;
            ++count;
        }
        hasCode[i] = hasCode[i] || line.executable;
    }
    // Compacts in place: kept never passes i, so no unread entry is overwritten and the order
    // stays.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (hasCode[i]) out[kept++] = out[i];
    return kept;
}

MemoryRange ProcessMaps::stackFor(uint64_t sp, uint64_t limit, uint64_t gapLimit) const {
    constexpr uint64_t RED_ZONE = 128; // below the stack pointer, still the frame's on x86_64
    uint64_t aboveStart = 0, aboveEnd = 0;
    for (size_t offset = 0; offset < m_length;) {
        Line line;
        offset = parseLine(offset, line);
        if (sp >= line.start && sp < line.end && line.readable) {
            // The red zone must not reach below the mapping: sp 0x5010 in a mapping from 0x5000
            // starts at 0x5000, not 0x4f90.
            const uint64_t start = sp - RED_ZONE >= line.start ? sp - RED_ZONE : line.start;
            // The limit cuts the high end, keeping the bytes nearest the stack pointer.
            const uint64_t end = line.end - start > limit ? start + limit : line.end;
            return {start, end - start};
        }
        // If no readable mapping holds sp, as after running into a guard page, the nearest
        // readable one above it within gapLimit is used.
        if (line.readable && line.start > sp && line.start - sp <= gapLimit &&
            (aboveStart == 0 || line.start < aboveStart)) {
            aboveStart = line.start;
            aboveEnd = line.end;
        }
    }
    if (aboveStart == 0) return {};
    const uint64_t end = aboveEnd - aboveStart > limit ? aboveStart + limit : aboveEnd;
    return {aboveStart, end - aboveStart};
}

bool ProcessMaps::isReadable(uint64_t address, uint64_t size) const {
    uint64_t at = address;
    const uint64_t end = address + size;
    // A range that wraps around the address space is refused.
    if (end < address) return false;
    // Mappings are listed in address order, so one pass follows a range across neighbours.
    for (size_t offset = 0; offset < m_length && at < end;) {
        Line line;
        offset = parseLine(offset, line);
        if (at >= line.start && at < line.end) {
            if (!line.readable) return false;
            // Reading 0x20 bytes at 0x1ff0 moves on to 0x2000, then needs the next mapping to
            // start there. A gap leaves at short of end, giving false; a zero size gives true.
            at = line.end;
        }
    }
    return at >= end;
}

} // namespace crash
