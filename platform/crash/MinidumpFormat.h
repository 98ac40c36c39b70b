// Byte layout of the public minidump format: the few structures the capture layer writes.
#pragma once

#include <cstdint>

namespace crash::minidump {

constexpr uint32_t SIGNATURE = 0x504d444d; // "MDMP" in little-endian order
constexpr uint32_t VERSION = 0xa793;

enum StreamType : uint32_t {
    THREAD_LIST = 3,
    MODULE_LIST = 4,
    MEMORY_LIST = 5,
    EXCEPTION = 6,
    SYSTEM_INFO = 7,
    COMMENT_A = 10, // a NUL-terminated ASCII note: the run's random seed
    MISC_INFO = 15,
    LINUX_MAPS = 0x47670009, // the raw text of /proc/self/maps
};

// Sizes of the fixed records, as the format lays them out (packed, little-endian).
constexpr uint32_t HEADER_SIZE = 32;
constexpr uint32_t DIRECTORY_ENTRY_SIZE = 12;
constexpr uint32_t SYSTEM_INFO_SIZE = 56;
constexpr uint32_t EXCEPTION_STREAM_SIZE = 168;
constexpr uint32_t THREAD_SIZE = 48;
constexpr uint32_t MODULE_SIZE = 108;
constexpr uint32_t MEMORY_DESCRIPTOR_SIZE = 16;
constexpr uint32_t MISC_INFO_SIZE = 24;
constexpr uint32_t MISC_PROCESS_ID = 1; // MiscInfo flag: the process id is set

// A module's CodeView record for an ELF file: this signature (the bytes "LEpB"), then the GNU
// build id bytes as they are in the note.
constexpr uint32_t CODEVIEW_ELF_BUILD_ID = 0x4270454c;

constexpr uint16_t ARCH_AMD64 = 9;
constexpr uint16_t ARCH_ARM64 = 0x8003;
constexpr uint32_t PLATFORM_LINUX = 0x8201;

constexpr uint32_t AMD64_CONTEXT_SIZE = 1232;
constexpr uint32_t AMD64_CONTEXT_FULL = 0x0010000f; // control, integer, segments, floating point
constexpr uint32_t ARM64_CONTEXT_SIZE = 912;
constexpr uint32_t ARM64_CONTEXT_FULL = 0x80000007;

} // namespace crash::minidump
