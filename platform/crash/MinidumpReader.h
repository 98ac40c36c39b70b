// Reads a minidump back: the streams our capture writes, checked against the file's bounds.
// For tests and tools; it allocates freely and is never used inside a signal handler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crash {

struct MinidumpThread {
    uint32_t tid = 0;
    uint64_t stackStart = 0;
    std::vector<uint8_t> stack;
    std::vector<uint8_t> context; // the raw record
    uint64_t instructionPointer = 0;
    uint64_t stackPointer = 0;
    uint64_t framePointer = 0;
};

struct MinidumpModule {
    uint64_t base = 0;
    uint32_t size = 0;
    std::string name;
    std::vector<uint8_t> buildId; // from an ELF build id CodeView record; empty when none
};

struct MinidumpMemory {
    uint64_t start = 0;
    uint32_t size = 0;
};

struct Minidump {
    enum class Arch { Unknown, Amd64, Arm64 };
    Arch arch = Arch::Unknown;
    uint32_t cpuCount = 0;
    uint32_t pid = 0; // 0 when the dump does not say
    bool hasException = false;
    uint32_t exceptionThread = 0;
    uint32_t signal = 0;
    uint32_t signalCode = 0;
    uint64_t exceptionAddress = 0;
    std::vector<uint8_t> exceptionContext;
    std::vector<MinidumpThread> threads;
    std::vector<MinidumpModule> modules;
    std::vector<MinidumpMemory> memory;
    std::string comment; // the note (the run's random seed)
    std::string maps;    // the raw /proc/<pid>/maps text

    const MinidumpThread* thread(uint32_t tid) const;
    const MinidumpModule* moduleContaining(uint64_t address) const;
};

class MinidumpReader {
public:
    // A dump that does not hold together (wrong signature, a stream or record past the end,
    // counts the file cannot hold) gives nothing and a reason in `error`.
    static std::optional<Minidump> read(std::span<const uint8_t> bytes, std::string& error);
    static std::optional<Minidump> readFile(const std::string& path, std::string& error);

    static std::string hex(const std::vector<uint8_t>& bytes);
};

} // namespace crash
