// The font file check fed arbitrary bytes: it must answer for every input without reading
// outside it (a collection's offsets and a face's table records point anywhere).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resource/FontFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that ASan sees a read one byte too far.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string problem = engine::FontFile::problem(bytes);
    if (bytes.empty() && problem.empty()) __builtin_trap();
    return 0;
}
