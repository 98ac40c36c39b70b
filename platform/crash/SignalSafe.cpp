/*
 * Builds short texts, parses numbers, waits, and reads files and process memory, working in
 * buffers the caller owns or on the stack. The append functions take the current length and return
 * the new one, so calls chain, as TargetMemory::open does to make its path. That class keeps the
 * pid and a descriptor between calls, and read() picks its system call by whether the descriptor
 * is open.
 */
#include "SignalSafe.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace crash::safe {

size_t appendText(char* out, size_t at, size_t capacity, const char* text) {
    // One byte is held back for the terminator, so a long text is cut: "abcdef" into 4 bytes gives
    // "abc" and returns 3.
    while (*text && at + 1 < capacity)
        out[at++] = *text++;
    if (at < capacity) out[at] = '\0';
    return at;
}

size_t appendDecimal(char* out, size_t at, size_t capacity, uint64_t value) {
    char digits[21];
    int n = 0;
    // Digits come out lowest first, 305 as 5, 0, 3, and are copied backwards below; testing at the
    // end lets 0 still yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0 && at + 1 < capacity)
        out[at++] = digits[--n];
    if (at < capacity) out[at] = '\0';
    return at;
}

uint64_t parseHex(const char*& p, const char* end) {
    uint64_t value = 0;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31. Past
        // sixteen digits the highest are shifted out.
        value = (value << 4) | static_cast<uint64_t>(digit);
        ++p;
    }
    return value;
}

bool startsWith(const char* text, size_t length, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= length || text[i] != prefix[i]) return false;
    return true;
}

uint32_t threadId() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void sleepMs(unsigned ms) {
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // The time left is written back into `wait`, so a restart sleeps only the remainder.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

uint64_t monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

size_t readWholeFile(const char* path, char* out, size_t capacity) {
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
    if (fd < 0) return 0;
    size_t length = 0;
    // One read may return less than asked, so it repeats until the end, an error or a full buffer;
    // no terminator is added.
    while (length < capacity) {
        const ssize_t n = ::syscall(SYS_read, fd, out + length, capacity - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<size_t>(n);
    }
    ::syscall(SYS_close, fd);
    return length;
}

void TargetMemory::open(int pid) {
    m_pid = pid;
    char path[40];
    size_t at = appendText(path, 0, sizeof(path), "/proc/");
    at = appendDecimal(path, at, sizeof(path), static_cast<uint64_t>(pid));
    appendText(path, at, sizeof(path), "/mem");
    m_fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
}

void TargetMemory::close() {
    if (m_fd >= 0) ::syscall(SYS_close, m_fd);
    m_fd = -1;
}

size_t TargetMemory::read(uint64_t address, void* out, size_t size) const {
    // Offsets past 2^63 are not file offsets; nothing of ours lives there.
    if (address > (uint64_t{1} << 62) || size == 0) return 0;
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        ssize_t n;
        if (m_fd >= 0) {
            n = ::syscall(SYS_pread64, m_fd, bytes + done, size - done, static_cast<off_t>(address + done));
        } else {
            iovec local{bytes + done, size - done};
            iovec remote{reinterpret_cast<void*>(address + done), size - done};
            n = ::syscall(SYS_process_vm_readv, m_pid, &local, 1ul, &remote, 1ul, 0ul);
        }
        if (n < 0 && errno == EINTR) continue;
        // An unreadable page ends the copy here, and the bytes before it still count.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace crash::safe
