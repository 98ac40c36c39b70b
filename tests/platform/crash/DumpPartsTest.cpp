// The pieces of a dump that do not need a crash: reading the maps text, reading a dump back
// (and refusing a broken one), and a dump written on request of a running process.
#include "CrashChild.h"
#include "CrashHandler.h"
#include "MinidumpReader.h"
#include "ProcessMaps.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A main thread stack, a thread stack under its guard page, a library and a data file.
const std::string MAPS = "555555554000-555555556000 r--p 00000000 08:01 100 /opt/game/gravok\n"
                         "555555556000-55555555a000 r-xp 00002000 08:01 100 /opt/game/gravok\n"
                         "55555555a000-55555555b000 rw-p 00006000 08:01 100 /opt/game/gravok\n"
                         "7f0000000000-7f0000001000 ---p 00000000 00:00 0 \n"
                         "7f0000001000-7f0000801000 rw-p 00000000 00:00 0 \n"
                         "7f1000000000-7f1000010000 r--p 00000000 08:01 200 /usr/lib/libc.so.6\n"
                         "7f1000010000-7f1000020000 r-xp 00010000 08:01 200 /usr/lib/libc.so.6\n"
                         "7f2000000000-7f2000100000 r--s 00000000 08:01 300 /usr/share/fonts/wqy.ttc\n"
                         "7ffffffde000-7ffffffff000 rw-p 00000000 00:00 0 [stack]\n";

// Works on the text fixture alone, so the expected numbers can be checked by hand against MAPS.
// Two outcomes are covered: a pointer inside a writable mapping yields a range beginning 128 bytes
// below it, and a pointer just under a stack yields a range beginning at that stack's lowest
// address.
TEST(ProcessMaps, FindsTheStackAroundThePointerOrJustAboveTheGuard) {
    const crash::ProcessMaps maps(MAPS.data(), MAPS.size());
    struct Case {
        const char* what;
        uint64_t sp;
        uint64_t start;
        uint64_t size;
    };
    constexpr uint64_t K = 1024;
    // In the second case the mapping ends at 0x7f0000801000, 0x100 bytes above the pointer, so the
    // range is 0x100 + 128 bytes rather than 64 KiB. The guard case sits 8 bytes below the stack.
    // The gap case sits 0x2000 bytes below the main stack and is still matched, while
    // 0x7ffff0000000 lies about 256 MiB below it and yields an empty range.
    const Case cases[] = {
        {"inside a thread stack: from the red zone up", 0x7f0000400000, 0x7f0000400000 - 128, 64 * K},
        {"near the top: cut at the mapping's end", 0x7f0000800f00, 0x7f0000800f00 - 128, 0x100 + 128},
        {"in the guard page: the stack above it", 0x7f0000000ff8, 0x7f0000001000, 64 * K},
        {"in the gap below the main stack", 0x7ffffffdd000 - 4096, 0x7ffffffde000, 64 * K},
        {"too far below anything", 0x7ffff0000000, 0, 0},
        {"in no mapping at all", 0x10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const crash::MemoryRange range = maps.stackFor(c.sp, 64 * K, 1024 * K + 64 * K);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.size, c.size);
    }
}

TEST(ProcessMaps, ListsFilesWithCodeFromTheirLowestMapping) {
    const crash::ProcessMaps maps(MAPS.data(), MAPS.size());
    crash::Module modules[8];
    // The font's only mapping is r--s, and a file counts only if one of its mappings is
    // executable. The anonymous stack and [stack] stay out as well.
    ASSERT_EQ(maps.modules(modules, 8), 2u) << "the font has no code";
    // A module holds an offset and a length into the maps text instead of a copy of the name, so
    // that text must outlive the modules.
    EXPECT_EQ(std::string(MAPS.data() + modules[0].nameOffset, modules[0].nameLength), "/opt/game/gravok");
    // The base is the start of the read-only first mapping, not of the r-xp one at 0x555555556000,
    // and the end is that of the last, writable mapping.
    EXPECT_EQ(modules[0].base, 0x555555554000u);
    EXPECT_EQ(modules[0].end, 0x55555555b000u);
    EXPECT_EQ(std::string(MAPS.data() + modules[1].nameOffset, modules[1].nameLength), "/usr/lib/libc.so.6");
    EXPECT_EQ(maps.modules(modules, 1), 1u) << "no more than there is room for";
}

// Installs the process-wide handler for each test and takes it out again, so no test inherits
// another's dump folder.
class DumpOnRequest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; clearing the folder first removes leftovers of an earlier process that had the
        // same id.
        m_dir = fs::temp_directory_path() / ("gravok-dump-now-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(crash::CrashHandler::instance().install(m_dir.string(), nullptr, nullptr));
    }
    void TearDown() override {
        // Uninstalled before the folder goes, so the handler is never left pointing at a deleted
        // directory.
        crash::CrashHandler::instance().uninstall();
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_F(DumpOnRequest, HoldsEveryThreadAndReadsBack) {
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> workerTid{0};
    std::thread worker([&] {
        workerTid = static_cast<uint32_t>(::gettid());
        while (!stop)
            std::this_thread::yield();
    });
    // Zero means the worker has not started yet. Waiting here guarantees that it is running, with
    // a known id, when the dump is taken.
    while (workerTid == 0)
        std::this_thread::yield();
    const std::string path = crash::CrashHandler::instance().writeDumpNow();
    // The worker is joined before the first ASSERT, because a failing ASSERT returns at once and
    // destroying a joinable std::thread terminates the process.
    stop = true;
    worker.join();
    ASSERT_FALSE(path.empty());

    std::string error;
    const auto dump = crash::MinidumpReader::readFile(path, error);
    ASSERT_TRUE(dump) << error;
    EXPECT_EQ(dump->signal, 0u) << "no signal: written on request";
    EXPECT_EQ(dump->arch, crashtest::HOST_ARCH);
    ASSERT_FALSE(dump->threads.empty());
    // The thread that asks for the dump comes first in the list.
    EXPECT_EQ(dump->threads[0].tid, static_cast<uint32_t>(::gettid()));
    const std::string tracingMissing = crashtest::threadTracingMissing();
    if (tracingMissing.empty()) {
        EXPECT_GE(dump->threads.size(), 2u);
        EXPECT_NE(dump->thread(workerTid), nullptr);
    } else {
        EXPECT_EQ(dump->threads.size(), 1u);
    }
    EXPECT_EQ(dump->pid, static_cast<uint32_t>(::getpid()));
    // The process goes on: a second dump gets a name of its own.
    const std::string second = crash::CrashHandler::instance().writeDumpNow();
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, path);
    // Skipping comes last so that the checks which hold without tracing have already run.
    if (!tracingMissing.empty()) GTEST_SKIP() << tracingMissing;
}

TEST_F(DumpOnRequest, ABrokenDumpIsRefusedWithAReason) {
    const std::string path = crash::CrashHandler::instance().writeDumpNow();
    ASSERT_FALSE(path.empty());
    const std::vector<unsigned char> good = crashtest::readFile(path);
    std::string error;
    // The undamaged bytes must be accepted first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(crash::MinidumpReader::read(good, error)) << error;

    struct Case {
        const char* what;
        size_t keep;    // bytes kept from the start (0 = all)
        size_t patchAt; // a u32 written here when patch != 0
        uint32_t patch;
        const char* reason; // part of the error
    };
    // Since keep 0 stands for the whole file, the shortest input is one byte. A minidump header
    // takes 32 bytes and a directory entry 12, so keeping 40 cuts the first entry after 8 bytes.
    // Offset 8 is the header's stream count: 0x10000000 entries would need 3 GiB.
    const Case cases[] = {
        {"empty", 1, 0, 0, "header"},
        {"cut inside the directory", 40, 0, 0, "directory"},
        {"cut before the stacks", good.size() / 2, 0, 0, "past the end"},
        {"a wrong signature", 0, 0, 0x12345678, "signature"},
        {"a stream count the file cannot hold", 0, 8, 0x10000000, "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bad(
            good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep ? c.keep : good.size()));
        if (c.patch) std::memcpy(bad.data() + c.patchAt, &c.patch, 4);
        // Cleared so that the reason found below cannot be left over from the previous case.
        error.clear();
        EXPECT_FALSE(crash::MinidumpReader::read(bad, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
