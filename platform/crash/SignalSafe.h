// Small helpers the signal handler and the dump helper may call: no allocation, no locks, no libc
// state, only memory and raw system calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash::safe {

// Appends to a NUL-terminated buffer of `capacity` bytes; returns the new length.
size_t appendText(char* out, size_t at, size_t capacity, const char* text);
size_t appendDecimal(char* out, size_t at, size_t capacity, uint64_t value);
// Lower-case hex digits from `p` up to `end`; `p` is left on the first other character.
uint64_t parseHex(const char*& p, const char* end);
bool startsWith(const char* text, size_t length, const char* prefix);

// The calling thread's id, straight from the kernel.
uint32_t threadId();
// Sleeps for `ms` milliseconds (nanosleep, restarted after a signal).
void sleepMs(unsigned ms);
// Milliseconds on the monotonic clock, for the handler's bounded waits.
uint64_t monotonicMs();

// Reads a whole small file into `out` (at most `capacity` bytes); returns the length, 0 when
// it cannot be opened.
size_t readWholeFile(const char* path, char* out, size_t capacity);

// Reads another process's memory (or our own) without faulting: unreadable ranges come back
// short, never as a signal.
class TargetMemory {
public:
    // Opens /proc/<pid>/mem; when that fails, process_vm_readv is tried at each read.
    void open(int pid);
    void close();
    // Copies up to `size` bytes from `address`; returns how many could be read from the start.
    size_t read(uint64_t address, void* out, size_t size) const;
    int pid() const { return m_pid; }

private:
    int m_pid = 0;
    int m_fd = -1;
};

} // namespace crash::safe
