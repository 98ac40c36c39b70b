/*
 * Serialises gathered crash data into one minidump in a single forward pass. The position of every
 * part is computed first, because the directory and records at the front point at data written
 * later; the parts are then emitted in that same order. Everything goes through a fixed buffer
 * that is flushed when full, while a running offset counts the bytes accepted so far and drives
 * the padding. The size calculations and the writing code must therefore agree byte for byte. A
 * write error is remembered and reported at the end.
 */
#include "MinidumpWriter.h"

#include "MinidumpFormat.h"
#include "SignalSafe.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace crash {
namespace {

// Rounds up to a multiple of 16: 17 becomes 32, and 32 stays 32.
constexpr uint32_t align16(uint32_t v) {
    return (v + 15u) & ~15u;
}

} // namespace

void DumpWriter::flush() {
    size_t done = 0;
    while (m_ok && done < m_used) {
        const ssize_t n = ::syscall(SYS_write, m_fd, m_buffer + done, m_used - done);
        // A signal may interrupt the write before any byte is taken; the same range is tried
        // again. A partial write instead advances done and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0)
            m_ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // Emptied even after a failure, so put() always finds room again and finishes; the remaining
    // output is simply dropped.
    m_used = 0;
}

void DumpWriter::put(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Flushing happens only when more data arrives at a full buffer. Putting 20000 bytes into
        // an empty one copies 16384, flushes, then leaves 3616 waiting, which is why write() ends
        // with a flush.
        if (m_used == sizeof(m_buffer)) flush();
        const size_t chunk = size < sizeof(m_buffer) - m_used ? size : sizeof(m_buffer) - m_used;
        std::memcpy(m_buffer + m_used, bytes, chunk);
        m_used += chunk;
        bytes += chunk;
        size -= chunk;
        // Counts bytes accepted, not bytes on disk, so layout positions can be compared with it at
        // any moment.
        m_offset += static_cast<uint32_t>(chunk);
    }
}

// Feeds put() from a small constant block: 150 zeros go out as 64, 64 and 22.
void DumpWriter::zeros(size_t n) {
    static const uint8_t none[64] = {};
    while (n > 0) {
        const size_t chunk = n < sizeof(none) ? n : sizeof(none);
        put(none, chunk);
        n -= chunk;
    }
}

void DumpWriter::copyMemory(const safe::TargetMemory& memory, uint64_t address, size_t size) {
    while (size > 0) {
        const size_t chunk = size < sizeof(m_scratch) ? size : sizeof(m_scratch);
        const size_t got = memory.read(address, m_scratch, chunk);
        put(m_scratch, got);
        // The output must be exactly size bytes long, because the locations already written
        // promise that. The address below also moves by the whole chunk, so bytes after an
        // unreadable part keep their place.
        zeros(chunk - got);
        address += chunk;
        size -= chunk;
    }
}

// Layout: header, directory, system info, misc info, exception, thread list, the contexts,
// module list, module names, CodeView records, memory list, the maps text, the note, and last
// the stack bytes. Every size is known before the first byte is written.
bool DumpWriter::write(int fd, const DumpContent& c) {
    // All state is reset, so one writer object can produce several dumps in turn.
    m_fd = fd;
    m_offset = 0;
    m_ok = true;
    m_used = 0;
    // The rva values count from the start of the file, so the descriptor must be seekable and
    // m_offset must begin in step with it.
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;

    const uint32_t contextBytes = contextSize();
    const auto threadCount = static_cast<uint32_t>(c.threadCount);
    const auto moduleCount = static_cast<uint32_t>(c.moduleCount);
    // Each thread gets a thread record, but only those with a stack get a memory descriptor, so
    // the two lists can differ in length.
    uint32_t stackCount = 0;
    for (size_t i = 0; i < c.threadCount; ++i)
        stackCount += c.threads[i].stack.size ? 1 : 0;

    // Must equal the number of directory entries written below. With 8, system info starts at 32 +
    // 8 * 12 = 128, the exception at 216 and the thread list at 384.
    constexpr uint32_t streamCount = 8;
    const uint32_t directoryRva = minidump::HEADER_SIZE;
    const uint32_t systemInfoRva = directoryRva + streamCount * minidump::DIRECTORY_ENTRY_SIZE;
    const uint32_t csdRva = systemInfoRva + minidump::SYSTEM_INFO_SIZE;
    const uint32_t miscRva = csdRva + 8; // an empty string: length + terminator, padded
    const uint32_t exceptionRva = miscRva + minidump::MISC_INFO_SIZE;
    const uint32_t threadListRva = align16(exceptionRva + minidump::EXCEPTION_STREAM_SIZE);
    // The recorded size leaves out the padding that follows. Two threads take 4 + 2 * 48 = 100
    // bytes, so the contexts start at align16(484) = 496.
    const uint32_t threadListSize = 4 + threadCount * minidump::THREAD_SIZE;
    const uint32_t contextsRva = align16(threadListRva + threadListSize);
    const uint32_t moduleListRva = align16(contextsRva + threadCount * contextBytes);
    const uint32_t moduleListSize = 4 + moduleCount * minidump::MODULE_SIZE;
    const uint32_t namesRva = align16(moduleListRva + moduleListSize);
    uint32_t namesSize = 0, codeViewSize = 0;
    for (size_t i = 0; i < c.moduleCount; ++i) {
        // Length field, two bytes per character and a terminator, rounded up to 4: a 10-byte name
        // needs 26 and takes 28. The same rounding is repeated where the name positions advance
        // and where the names are written, and all three must match.
        namesSize += (4 + c.modules[i].nameLength * 2 + 2 + 3) & ~3u;
        if (c.modules[i].buildIdSize) codeViewSize += (4 + c.modules[i].buildIdSize + 3) & ~3u;
    }
    const uint32_t codeViewRva = namesRva + namesSize;
    const uint32_t memoryListRva = align16(codeViewRva + codeViewSize);
    const uint32_t memoryListSize = 4 + stackCount * minidump::MEMORY_DESCRIPTOR_SIZE;
    const uint32_t mapsRva = memoryListRva + memoryListSize;
    const auto mapsSize = static_cast<uint32_t>(c.mapsLength);
    const uint32_t noteRva = mapsRva + mapsSize;
    // The terminator is part of the stream. The note may be empty but not null.
    const auto noteSize = static_cast<uint32_t>(std::strlen(c.note) + 1);
    const uint32_t stacksRva = align16(noteRva + noteSize);
    // The crashing thread is identified by its place at the front of the array, and the exception
    // stream uses the same entry's context.
    const uint32_t crashTid = threadCount ? c.threads[0].tid : 0;

    // Header and stream directory.
    u32(minidump::SIGNATURE);
    u32(minidump::VERSION);
    // No padding separates the header, directory, system info, misc info and exception, so the
    // fields of each must add up to its fixed size or all that follows shifts.
    u32(streamCount);
    u32(directoryRva);
    u32(0);
    u32(static_cast<uint32_t>(::time(nullptr)));
    u64(0);
    u32(minidump::SYSTEM_INFO);
    location(minidump::SYSTEM_INFO_SIZE, systemInfoRva);
    u32(minidump::MISC_INFO);
    location(minidump::MISC_INFO_SIZE, miscRva);
    u32(minidump::EXCEPTION);
    location(minidump::EXCEPTION_STREAM_SIZE, exceptionRva);
    u32(minidump::THREAD_LIST);
    location(threadListSize, threadListRva);
    u32(minidump::MODULE_LIST);
    location(moduleListSize, moduleListRva);
    u32(minidump::MEMORY_LIST);
    location(memoryListSize, memoryListRva);
    u32(minidump::LINUX_MAPS);
    location(mapsSize, mapsRva);
    u32(minidump::COMMENT_A);
    location(noteSize, noteRva);

    // System info (AMD64 or ARM64, Linux) and its empty service-pack string.
#if defined(__aarch64__)
    u16(minidump::ARCH_ARM64);
#else
    u16(minidump::ARCH_AMD64);
#endif
    u16(0); // processor level
    u16(0); // processor revision
    // One byte, at offset 6 of the record, where the reader looks for it.
    put(&c.cpuCount, 1);
    zeros(1);     // product type
    zeros(3 * 4); // OS version
    u32(minidump::PLATFORM_LINUX);
    u32(csdRva);
    u32(0);    // suite mask, reserved
    zeros(24); // CPU information
    // The empty service-pack string: a zero length, a two-byte terminator and two bytes of
    // padding.
    zeros(8);

    u32(minidump::MISC_INFO_SIZE);
    u32(minidump::MISC_PROCESS_ID);
    u32(c.pid);
    zeros(12); // creation and CPU times

    // Exception: the signal is the code, si_code the flags, and the crashing thread's context.
    u32(crashTid);
    u32(0);
    u32(static_cast<uint32_t>(c.signal));
    u32(static_cast<uint32_t>(c.code));
    u64(0);
    u64(c.address);
    u32(0);
    u32(0);
    // The parameter slots are unused but must be present, since they place the context location at
    // offset 160.
    zeros(15 * 8);
    // Points at the first context in the thread contexts instead of storing a second copy.
    location(contextBytes, contextsRva);

    // padTo() can only move forward: the difference is unsigned, so the current offset must not
    // exceed the target.
    padTo(threadListRva);
    u32(threadCount);
    // Stack bytes are written last, so their positions are predicted by adding up sizes in thread
    // order. Sizes 0x2000, 0 and 0x1000 get stacksRva, 0 and stacksRva + 0x2000. The memory list
    // and the final copy must use the same order.
    uint32_t stackRva = stacksRva;
    for (uint32_t i = 0; i < threadCount; ++i) {
        const ThreadRecord& t = c.threads[i];
        u32(t.tid);
        u32(0); // suspend count
        u32(0); // priority class
        u32(0); // priority
        u64(0); // thread environment block
        u64(t.stack.start);
        location(static_cast<uint32_t>(t.stack.size), t.stack.size ? stackRva : 0);
        location(contextBytes, contextsRva + i * contextBytes);
        stackRva += static_cast<uint32_t>(t.stack.size);
    }
    padTo(contextsRva);
    for (uint32_t i = 0; i < threadCount; ++i)
        put(c.threads[i].context, contextBytes);

    padTo(moduleListRva);
    u32(moduleCount);
    uint32_t nameRva = namesRva, cvRva = codeViewRva;
    for (size_t i = 0; i < c.moduleCount; ++i) {
        const Module& m = c.modules[i];
        u64(m.base);
        u32(static_cast<uint32_t>(m.end - m.base));
        u32(0); // checksum
        u32(0); // time stamp
        u32(nameRva);
        // These 52 bytes bring the record to offset 76, where the CodeView location belongs.
        zeros(13 * 4); // version information
        const uint32_t cvSize = m.buildIdSize ? 4u + m.buildIdSize : 0u;
        location(cvSize, cvSize ? cvRva : 0);
        location(0, 0); // misc record
        u64(0);
        u64(0);
        nameRva += (4 + m.nameLength * 2 + 2 + 3) & ~3u;
        cvRva += (cvSize + 3) & ~3u;
    }
    padTo(namesRva);
    for (size_t i = 0; i < c.moduleCount; ++i) {
        const Module& m = c.modules[i];
        const uint32_t start = m_offset;
        // The length is in bytes and excludes the terminator written after the characters.
        u32(m.nameLength * 2);
        // Paths are bytes; UTF-8 beyond ASCII comes out as one code unit per byte.
        for (uint32_t k = 0; k < m.nameLength; ++k)
            u16(static_cast<uint8_t>(c.maps[m.nameOffset + k]));
        u16(0);
        padTo(start + ((4 + m.nameLength * 2 + 2 + 3) & ~3u));
    }
    for (size_t i = 0; i < c.moduleCount; ++i) {
        const Module& m = c.modules[i];
        // Skipped here just as it added nothing to codeViewSize and cvRva, so the remaining
        // records land where the module list points.
        if (!m.buildIdSize) continue;
        const uint32_t start = m_offset;
        u32(minidump::CODEVIEW_ELF_BUILD_ID);
        put(m.buildId, m.buildIdSize);
        padTo(start + ((4u + m.buildIdSize + 3) & ~3u));
    }

    padTo(memoryListRva);
    u32(stackCount);
    // Starts over to give the same positions as the thread list; both lists refer to one copy of
    // each stack.
    stackRva = stacksRva;
    for (size_t i = 0; i < c.threadCount; ++i) {
        const ThreadRecord& t = c.threads[i];
        if (!t.stack.size) continue;
        u64(t.stack.start);
        location(static_cast<uint32_t>(t.stack.size), stackRva);
        stackRva += static_cast<uint32_t>(t.stack.size);
    }
    // The maps text and the note follow the memory list with no alignment, matching mapsRva and
    // noteRva.
    put(c.maps, c.mapsLength);
    put(c.note, noteSize); // with its terminator
    padTo(stacksRva);
    for (size_t i = 0; i < c.threadCount; ++i)
        if (c.threads[i].stack.size) copyMemory(*c.memory, c.threads[i].stack.start, c.threads[i].stack.size);
    // Sends what is still buffered. Only after this does m_ok cover the whole dump.
    flush();
    return m_ok;
}

} // namespace crash
