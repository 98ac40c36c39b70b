/*
 * Turns the bytes of a minidump into an owning Minidump, or into no value plus a reason in the
 * error string. The directory is checked first and yields a list of streams known to lie inside
 * the input; each supported stream is then looked up by type and decoded, and a missing one leaves
 * its defaults. Positions stored inside streams are checked separately before the data they point
 * at is copied. System info has to be decoded before the threads, because the architecture decides
 * where the registers sit in a context.
 */
#include "MinidumpReader.h"

#include "MinidumpFormat.h"

#include <cstring>
#include <fstream>

namespace crash {
namespace {

// A view that does not own its bytes, so the buffer must outlive it. Reads outside the range yield
// zero or an empty vector instead of failing, so a caller that must tell "zero" from "absent" has
// to ask has() first.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    // Subtracting from the size avoids computing at + size, which could wrap. With 100 bytes, (96,
    // 4) passes, (96, 8) fails, and the empty range (100, 0) passes.
    bool has(uint64_t at, uint64_t size) const { return at <= m_bytes.size() && size <= m_bytes.size() - at; }
    template <typename T> T get(uint64_t at) const {
        T value{};
        // File positions need not be aligned for T, so the value is copied out rather than read
        // through a cast pointer.
        if (has(at, sizeof(T))) std::memcpy(&value, m_bytes.data() + at, sizeof(T));
        return value;
    }
    std::vector<uint8_t> slice(uint64_t at, uint64_t size) const {
        if (!has(at, size)) return {};
        return {m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                m_bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
    }
    uint64_t size() const { return m_bytes.size(); }

private:
    std::span<const uint8_t> m_bytes;
};

// A directory entry. Only entries that passed the bounds check are kept, so later code can rely on
// rva + size being inside the input.
struct Stream {
    uint32_t type;
    uint32_t size;
    uint32_t rva;
};

// Registers the tests and tools look at, by architecture.
void readRegisters(Minidump::Arch arch, const std::vector<uint8_t>& context, MinidumpThread& thread) {
    // A context too short to hold a register gives zero for it, so a truncated or empty record is
    // not an error here.
    auto at = [&](size_t offset) {
        uint64_t v = 0;
        if (offset + 8 <= context.size()) std::memcpy(&v, context.data() + offset, 8);
        return v;
    };
    if (arch == Minidump::Arch::Amd64) {
        thread.stackPointer = at(0x98);
        thread.framePointer = at(0xa0);
        thread.instructionPointer = at(0xf8);
    } else if (arch == Minidump::Arch::Arm64) {
        // Eight bytes come before the array of 8-byte registers, which puts these three at 240,
        // 256 and 264. An unknown architecture takes neither branch and the registers stay zero.
        thread.framePointer = at(8 + 29 * 8);
        thread.stackPointer = at(8 + 31 * 8);
        thread.instructionPointer = at(8 + 32 * 8);
    }
}

// A MINIDUMP_STRING (length in bytes, UTF-16) as UTF-8.
bool readString(const Bytes& b, uint32_t rva, std::string& out) {
    if (!b.has(rva, 4)) return false;
    const auto length = b.get<uint32_t>(rva);
    // UTF-16 units are two bytes, so an odd length is malformed. The 4ull widens the sum to 64
    // bits, so an rva near the 32-bit limit cannot wrap back into the file.
    if (length % 2 != 0 || !b.has(rva + 4ull, length)) return false;
    out.clear();
    for (uint32_t i = 0; i < length; i += 2) {
        uint32_t cp = b.get<uint16_t>(rva + 4ull + i);
        // A high surrogate joins the next unit only if that unit is inside the string and is a low
        // surrogate: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600. An unpaired surrogate is
        // not rejected; it is encoded alone as three bytes.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 2 < length) {
            const uint32_t low = b.get<uint16_t>(rva + 6ull + i);
            if (low >= 0xdc00 && low < 0xe000) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        // The code point's size picks one to four UTF-8 bytes, six payload bits in each
        // continuation byte. For example 0xe9 becomes c3 a9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return true;
}

} // namespace

// The first match wins. The pointer refers into the threads vector, so it is valid only while the
// dump lives and that vector is not changed.
const MinidumpThread* Minidump::thread(uint32_t tid) const {
    for (const auto& t : threads)
        if (t.tid == tid) return &t;
    return nullptr;
}

// The end is exclusive, and comparing the distance from base avoids overflow in base + size. A
// module at 0x1000 of size 0x200 contains 0x11ff but not 0x1200.
const MinidumpModule* Minidump::moduleContaining(uint64_t address) const {
    for (const auto& m : modules)
        if (address >= m.base && address - m.base < m.size) return &m;
    return nullptr;
}

std::optional<Minidump> MinidumpReader::read(std::span<const uint8_t> bytes, std::string& error) {
    const Bytes b(bytes);
    // The comma expression in this and the later failure returns sets the reason first, then
    // returns the empty optional.
    if (!b.has(0, minidump::HEADER_SIZE)) return error = "shorter than a header", std::nullopt;
    if (b.get<uint32_t>(0) != minidump::SIGNATURE) return error = "not a minidump (signature)", std::nullopt;
    // Only the low 16 bits are compared; the upper half may hold anything.
    if ((b.get<uint32_t>(4) & 0xffff) != minidump::VERSION) return error = "unknown version", std::nullopt;
    const auto streamCount = b.get<uint32_t>(8);
    const auto directory = b.get<uint32_t>(12);
    // The product is taken in 64 bits. In 32 bits, 0x40000000 entries of 12 bytes would come out
    // as 0 and pass the check.
    if (!b.has(directory, uint64_t{streamCount} * minidump::DIRECTORY_ENTRY_SIZE))
        return error = "stream directory past the end", std::nullopt;

    std::vector<Stream> streams;
    for (uint32_t i = 0; i < streamCount; ++i) {
        const uint64_t entry = directory + uint64_t{i} * minidump::DIRECTORY_ENTRY_SIZE;
        const Stream s{b.get<uint32_t>(entry), b.get<uint32_t>(entry + 4), b.get<uint32_t>(entry + 8)};
        // Skipped before the bounds check, so whatever position an unused entry holds cannot
        // reject the dump.
        if (s.type == 0) continue; // unused entry
        if (!b.has(s.rva, s.size))
            return error = "stream " + std::to_string(s.type) + " past the end", std::nullopt;
        streams.push_back(s);
    }
    // When a type appears twice, the first entry in directory order is used.
    auto find = [&](uint32_t type) -> const Stream* {
        for (const auto& s : streams)
            if (s.type == type) return &s;
        return nullptr;
    };

    Minidump dump;
    if (const Stream* s = find(minidump::SYSTEM_INFO)) {
        if (s->size < minidump::SYSTEM_INFO_SIZE) return error = "system info too short", std::nullopt;
        const auto arch = b.get<uint16_t>(s->rva);
        dump.arch = arch == minidump::ARCH_AMD64   ? Minidump::Arch::Amd64
                    : arch == minidump::ARCH_ARM64 ? Minidump::Arch::Arm64
                                                   : Minidump::Arch::Unknown;
        dump.cpuCount = b.get<uint8_t>(s->rva + 6);
    }
    if (const Stream* s = find(minidump::MISC_INFO)) {
        // Twelve bytes cover the fields up to the process id. A shorter record or a clear flag
        // leaves pid at 0 rather than failing the dump.
        if (s->size >= 12 && (b.get<uint32_t>(s->rva + 4) & minidump::MISC_PROCESS_ID))
            dump.pid = b.get<uint32_t>(s->rva + 8);
    }
    if (const Stream* s = find(minidump::EXCEPTION)) {
        if (s->size < minidump::EXCEPTION_STREAM_SIZE)
            return error = "exception stream too short", std::nullopt;
        dump.hasException = true;
        dump.exceptionThread = b.get<uint32_t>(s->rva);
        dump.signal = b.get<uint32_t>(s->rva + 8);
        dump.signalCode = b.get<uint32_t>(s->rva + 12);
        dump.exceptionAddress = b.get<uint64_t>(s->rva + 24);
        const auto contextSize = b.get<uint32_t>(s->rva + 160);
        const auto contextRva = b.get<uint32_t>(s->rva + 164);
        // The context lies outside the stream, so its own location needs this check; slice() alone
        // would turn a bad one into an empty context.
        if (!b.has(contextRva, contextSize)) return error = "exception context past the end", std::nullopt;
        dump.exceptionContext = b.slice(contextRva, contextSize);
    }
    if (const Stream* s = find(minidump::THREAD_LIST)) {
        const auto count = b.get<uint32_t>(s->rva);
        // Dividing the available room keeps a huge count from wrapping a product. A 100-byte
        // stream has room for (100 - 4) / 48 = 2 threads, so a count of 3 is refused. The test for
        // 4 comes first because size - 4 is unsigned.
        if (s->size < 4 || (s->size - 4) / minidump::THREAD_SIZE < count)
            return error = "thread list too short", std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = s->rva + 4ull + uint64_t{i} * minidump::THREAD_SIZE;
            MinidumpThread t;
            t.tid = b.get<uint32_t>(at);
            t.stackStart = b.get<uint64_t>(at + 24);
            const auto stackSize = b.get<uint32_t>(at + 32);
            const auto stackRva = b.get<uint32_t>(at + 36);
            const auto contextSize = b.get<uint32_t>(at + 40);
            const auto contextRva = b.get<uint32_t>(at + 44);
            // A thread without a stack has size 0 and rva 0 as our writer stores it, which passes
            // and gives an empty vector.
            if (!b.has(stackRva, stackSize)) return error = "thread stack past the end", std::nullopt;
            if (!b.has(contextRva, contextSize)) return error = "thread context past the end", std::nullopt;
            t.stack = b.slice(stackRva, stackSize);
            t.context = b.slice(contextRva, contextSize);
            // Uses the architecture decoded above; with no system info stream the raw context is
            // kept but the registers stay zero.
            readRegisters(dump.arch, t.context, t);
            dump.threads.push_back(std::move(t));
        }
    }
    if (const Stream* s = find(minidump::MODULE_LIST)) {
        const auto count = b.get<uint32_t>(s->rva);
        if (s->size < 4 || (s->size - 4) / minidump::MODULE_SIZE < count)
            return error = "module list too short", std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = s->rva + 4ull + uint64_t{i} * minidump::MODULE_SIZE;
            MinidumpModule m;
            m.base = b.get<uint64_t>(at);
            m.size = b.get<uint32_t>(at + 8);
            if (!readString(b, b.get<uint32_t>(at + 20), m.name))
                return error = "module name past the end", std::nullopt;
            const auto cvSize = b.get<uint32_t>(at + 76);
            const auto cvRva = b.get<uint32_t>(at + 80);
            if (cvSize > 0) {
                // The record must at least hold its signature, otherwise cvSize - 4 below would
                // wrap. A record with another signature is accepted and leaves the build id empty.
                if (!b.has(cvRva, cvSize) || cvSize < 4)
                    return error = "module record past the end", std::nullopt;
                if (b.get<uint32_t>(cvRva) == minidump::CODEVIEW_ELF_BUILD_ID)
                    m.buildId = b.slice(cvRva + 4ull, cvSize - 4ull);
            }
            dump.modules.push_back(std::move(m));
        }
    }
    if (const Stream* s = find(minidump::MEMORY_LIST)) {
        const auto count = b.get<uint32_t>(s->rva);
        if (s->size < 4 || (s->size - 4) / minidump::MEMORY_DESCRIPTOR_SIZE < count)
            return error = "memory list too short", std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = s->rva + 4ull + uint64_t{i} * minidump::MEMORY_DESCRIPTOR_SIZE;
            const MinidumpMemory m{b.get<uint64_t>(at), b.get<uint32_t>(at + 8)};
            // The bytes are only checked to be present. The dump keeps the address range, not the
            // contents.
            if (!b.has(b.get<uint32_t>(at + 12), m.size))
                return error = "memory range past the end", std::nullopt;
            dump.memory.push_back(m);
        }
    }
    if (const Stream* s = find(minidump::COMMENT_A)) {
        const auto text = b.slice(s->rva, s->size);
        dump.comment.assign(text.begin(), text.end());
        // The stored size includes the terminator, so the text is cut at the first NUL. A note
        // without one is kept whole.
        if (const auto nul = dump.comment.find('\0'); nul != std::string::npos) dump.comment.resize(nul);
    }
    if (const Stream* s = find(minidump::LINUX_MAPS)) {
        const auto text = b.slice(s->rva, s->size);
        dump.maps.assign(text.begin(), text.end());
    }
    return dump;
}

std::optional<Minidump> MinidumpReader::readFile(const std::string& path, std::string& error) {
    // Opening at the end makes tellg() give the file size, so the position must go back to 0
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return error = "cannot open " + path, std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return error = "cannot read " + path, std::nullopt;
    // The result holds copies, so it stays valid after the local buffer is gone. An empty file
    // gets this far and is refused as shorter than a header.
    return read(bytes, error);
}

// Two lowercase digits per byte, high half first, so 0x0a gives "0a" and leading zeros are kept.
std::string MinidumpReader::hex(const std::vector<uint8_t>& bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (uint8_t byte : bytes) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 15];
    }
    return out;
}

} // namespace crash
