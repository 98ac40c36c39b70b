// The minidump reader fed arbitrary bytes (it reads dumps another process wrote, maybe cut short
// by a crash of its own): what it accepts must hold together, every lookup answered in bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "MinidumpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<crash::Minidump> dump = crash::MinidumpReader::read(std::span<const uint8_t>(data, size), error);
    if (!dump) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // Every thread and module it lists can be looked up, and every address asked about.
    for (const crash::MinidumpThread& thread : dump->threads) {
        if (dump->thread(thread.tid) == nullptr) __builtin_trap();
        dump->moduleContaining(thread.instructionPointer);
    }
    for (const crash::MinidumpModule& module : dump->modules)
        if (crash::MinidumpReader::hex(module.buildId).size() != 2 * module.buildId.size()) __builtin_trap();
    dump->thread(dump->exceptionThread);
    dump->moduleContaining(0);
    dump->moduleContaining(UINT64_MAX);
    return 0;
}
