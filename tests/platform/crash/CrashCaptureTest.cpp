// A child that really crashes must leave a readable minidump that names its signal and address.
#include "CrashChild.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct Minidump {
    std::vector<unsigned char> bytes;

    uint32_t u32(size_t at) const {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    uint64_t u64(size_t at) const {
        uint64_t v = 0;
        if (at + 8 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }
    // Returns (rva, size) of the first stream of `type`, or (0, 0).
    std::pair<uint32_t, uint32_t> stream(uint32_t type) const {
        const uint32_t count = u32(8), directory = u32(12);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = directory + i * 12u;
            if (u32(entry) == type) return {u32(entry + 8), u32(entry + 4)};
        }
        return {0, 0};
    }
};

struct CrashCase {
    const char* kind;
    int signal;
};

void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.kind;
}

class CrashCapture : public testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("gravok-crash-" + std::to_string(::getpid()) + "-" + GetParam().kind);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_P(CrashCapture, LeavesAMinidumpNamingTheSignalAndAddress) {
    const CrashCase c = GetParam();
    const auto child = crashtest::runCrashingChild(c.kind, m_dir.string() + "/");
    ASSERT_TRUE(child.signalled) << "the child must still die of its signal";
    EXPECT_EQ(child.signal, c.signal);

    const auto dumps = crashtest::filesWithSuffix(m_dir.string(), ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    Minidump dump{crashtest::readFile(dumps[0])};
    ASSERT_GE(dump.bytes.size(), 32u);
    EXPECT_EQ(std::string(dump.bytes.begin(), dump.bytes.begin() + 4), "MDMP");

    const auto [exceptionRva, exceptionSize] = dump.stream(6);
    ASSERT_EQ(exceptionSize, 168u);
    EXPECT_EQ(dump.u32(exceptionRva + 8), static_cast<uint32_t>(c.signal));
    const uint64_t address = dump.u64(exceptionRva + 24);
    if (std::string(c.kind) == "segv") {
        EXPECT_EQ(address, 16u) << "the null-page write at 0x10";
    } else {
        EXPECT_NE(address, 0u);
    }

    // The crashing thread comes with its context and a piece of its stack.
    const auto [threadsRva, threadsSize] = dump.stream(3);
    ASSERT_EQ(threadsSize, 52u);
    EXPECT_EQ(dump.u32(threadsRva), 1u);
    EXPECT_EQ(dump.u32(threadsRva + 4), dump.u32(exceptionRva)) << "thread ids of exception and thread agree";
    const uint32_t contextRva = dump.u32(threadsRva + 4 + 44);
    EXPECT_EQ(dump.u32(threadsRva + 4 + 40), 1232u);
    EXPECT_EQ(dump.u64(contextRva + 0x98) != 0, true) << "stack pointer recorded";
    if (std::string(c.kind) != "overflow") {
        EXPECT_GT(dump.u32(threadsRva + 4 + 32), 0u) << "stack bytes copied";
    }

    // The module list names the crashing binary.
    const auto [modulesRva, modulesSize] = dump.stream(4);
    ASSERT_GT(modulesSize, 4u);
    const uint32_t moduleCount = dump.u32(modulesRva);
    ASSERT_GT(moduleCount, 0u);
    bool foundSelf = false;
    for (uint32_t i = 0; i < moduleCount; ++i) {
        const uint32_t nameRva = dump.u32(modulesRva + 4 + i * 108 + 20);
        const uint32_t length = dump.u32(nameRva);
        std::string name;
        for (uint32_t k = 0; k < length / 2; ++k)
            name += static_cast<char>(dump.bytes[nameRva + 4 + 2 * k]);
        foundSelf |= name.find("crash_tests") != std::string::npos;
    }
    EXPECT_TRUE(foundSelf);

    // The run's seed, so the crash can be played again with --seed.
    const auto [noteRva, noteSize] = dump.stream(10);
    ASSERT_GT(noteSize, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dump.bytes.data() + noteRva)),
              "random seed " + std::to_string(crashtest::CHILD_SEED));
    EXPECT_EQ(dump.bytes[noteRva + noteSize - 1], 0) << "NUL-terminated";

    // A reader nobody here wrote must accept the file too, where the machine has one.
    const char* reader = "/usr/lib/llvm-14/bin/obj2yaml";
    if (!std::filesystem::exists(reader)) {
        std::printf("note: %s not installed, skipping the independent reader check\n", reader);
        return;
    }
    const std::string command = std::string(reader) + " '" + dumps[0] + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string yaml;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe.get()))
        yaml.append(buffer, n);
    EXPECT_NE(yaml.find("--- !minidump"), std::string::npos) << yaml.substr(0, 2000);
    EXPECT_NE(yaml.find("Type:            Exception"), std::string::npos) << yaml.substr(0, 2000);
    EXPECT_NE(yaml.find("Type:            ThreadList"), std::string::npos);
    EXPECT_NE(yaml.find("Type:            ModuleList"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashCapture,
                         testing::Values(CrashCase{"segv", SIGSEGV}, CrashCase{"abort", SIGABRT},
                                         CrashCase{"overflow", SIGSEGV}),
                         [](const auto& param) { return std::string(param.param.kind); });

TEST(CrashCaptureFolder, AFolderGivenAfterInstallGetsTheDumpAndWithoutOneTheProcessStillDies) {
    struct Case {
        const char* kind;
        size_t dumps;
        bool marker;
    };
    const Case cases[] = {
        {"segv-folder-later", 1, false},
        {"segv-no-folder", 0, false},
        {"segv-chained", 1, true}, // the dump first, then the handler that was there before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("gravok-crash-" + std::to_string(::getpid()) + "-" + c.kind);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto child = crashtest::runCrashingChild(c.kind, dir.string() + "/");
        EXPECT_TRUE(child.signalled);
        EXPECT_EQ(child.signal, SIGSEGV);
        EXPECT_EQ(crashtest::filesWithSuffix(dir.string(), ".dmp").size(), c.dumps);
        EXPECT_EQ(std::filesystem::exists(dir / "previous-handler-ran"), c.marker);
        std::filesystem::remove_all(dir);
    }
}

TEST(CrashCaptureNote, ARunBeingRecordedNamesItsReplayFileAfterTheSeed) {
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-crash-" + std::to_string(::getpid()) + "-rec");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string folder = dir.string() + "/";
    EXPECT_TRUE(crashtest::runCrashingChild("segv-recording", folder).signalled);
    const auto dumps = crashtest::filesWithSuffix(dir.string(), ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    Minidump dump{crashtest::readFile(dumps[0])};
    const auto [noteRva, noteSize] = dump.stream(10);
    ASSERT_GT(noteSize, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dump.bytes.data() + noteRva)),
              "random seed " + std::to_string(crashtest::CHILD_SEED) + ", replay " + folder + "run.rec");
    std::filesystem::remove_all(dir);
}

} // namespace
