// Start-up handling of earlier runs' dumps: find by suffix, compress, announce, keep on failure.
#include "core/CrashDump.h"

#include "CrashChild.h"
#include "core/JniUtil.h"
#include "engine/resource/Files.h"
#include "tests/support/game/GameHarness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

// Gives an empty result if the file can't be opened. A read error makes gzread return -1, which
// ends the loop and keeps the bytes read so far.
std::vector<unsigned char> gunzip(const std::string& path) {
    std::vector<unsigned char> out;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return out;
    unsigned char buffer[4096];
    int n;
    while ((n = gzread(in, buffer, sizeof(buffer))) > 0)
        out.insert(out.end(), buffer, buffer + n);
    gzclose(in);
    return out;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // test goes on to startUp.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The game harness before launch: its writable folder is the dump folder, its fake host hears
// the announcements, and every start below is the start of a new process.
class CrashDumpStartup : public testing::Test {
protected:
    void SetUp() override {
        gravok::test::GameHarnessOptions options;
        options.boot = false;
        m_game = std::make_unique<gravok::test::GameHarness>(options);
        m_dir = m_game->writableDir();
    }
    void TearDown() override {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        m_game.reset();
    }
    // The file lists are statics that outlive a start, so they are reset first to imitate a fresh
    // process. A test may call this several times over the same folder.
    void startUp() {
        CrashDump::resetStatics();
        CrashDump::InitCrashDump();
    }
    std::string dir() const { return engine::Files::getInstance().getWritablePath(); }
    // Counts since the harness was built, so the number adds up over several starts in one test.
    size_t sendCalls() const { return m_game->host().count(JniUtil::SEND_DUMP_FILE_METHOD_NAME); }

    std::unique_ptr<gravok::test::GameHarness> m_game;
    fs::path m_dir;
};

TEST_F(CrashDumpStartup, EmptyFolderCompressesNothingAndStaysQuiet) {
    startUp();
    EXPECT_TRUE(CrashDump::s_CrashDumpFileNames.empty());
    EXPECT_TRUE(CrashDump::s_ZipedCrashDumpFileNames.empty());
    EXPECT_EQ(sendCalls(), 0u);
}

TEST_F(CrashDumpStartup, OldDumpBecomesAGzipOfTheSameBytesAndIsAnnouncedOnce) {
    const std::string bytes = std::string("MDMP") + std::string(5000, '\x7f') + "tail";
    writeFile(m_dir / "a1b2.dmp", bytes);
    writeFile(m_dir / "notes.dmp.txt", "not a dump"); // only the suffix counts
    startUp();
    EXPECT_FALSE(fs::exists(m_dir / "a1b2.dmp"));
    ASSERT_TRUE(fs::exists(m_dir / "a1b2.gz"));
    EXPECT_FALSE(fs::exists(m_dir / "a1b2.gz.tmp"));
    const auto restored = gunzip((m_dir / "a1b2.gz").string());
    EXPECT_EQ(std::string(restored.begin(), restored.end()), bytes);
    EXPECT_TRUE(fs::exists(m_dir / "notes.dmp.txt"));
    EXPECT_EQ(CrashDump::s_ZipedCrashDumpFileNames, std::vector<std::string>{dir() + "a1b2.gz"});
    EXPECT_EQ(sendCalls(), 1u);
}

TEST_F(CrashDumpStartup, OnlyOldArchivesAreAnnouncedWithoutCompressing) {
    // ".zip" is what earlier versions called their gzip streams: still there, still sent.
    writeFile(m_dir / "old.zip", "gz");
    writeFile(m_dir / "newer.gz", "gz");
    startUp();
    EXPECT_TRUE(CrashDump::s_CrashDumpFileNames.empty());
    EXPECT_EQ(CrashDump::s_ZipedCrashDumpFileNames,
              (std::vector<std::string>{dir() + "newer.gz", dir() + "old.zip"}));
    EXPECT_TRUE(fs::exists(m_dir / "old.zip"));
    EXPECT_EQ(sendCalls(), 1u);
}

// A dump is read without following links and only up to a size: a link named like a dump could
// make the host send any file the game can read, and a huge one would take all the memory.
TEST_F(CrashDumpStartup, LinksAndOversizedDumpsAreLeftAloneUnread) {
    const fs::path secret = m_dir / "secret.txt";
    writeFile(secret, "not for upload");
    fs::create_symlink(secret, m_dir / "linked.dmp");
    fs::create_symlink(secret, m_dir / "linked.gz");
    writeFile(m_dir / "huge.dmp", "MDMP");
    fs::resize_file(m_dir / "huge.dmp", CrashDump::MAX_DUMP_BYTES + 1); // sparse: no disk taken
    // A link where the archive's temporary file goes is replaced, never written through.
    writeFile(m_dir / "real.dmp", "MDMP-real");
    fs::create_symlink(secret, m_dir / "real.gz.tmp");

    startUp();
    EXPECT_TRUE(fs::is_symlink(m_dir / "linked.dmp"));
    EXPECT_FALSE(fs::exists(m_dir / "linked.gz.tmp"));
    EXPECT_TRUE(fs::exists(m_dir / "huge.dmp"));
    EXPECT_FALSE(fs::exists(m_dir / "huge.gz"));
    const auto kept = crashtest::readFile(secret.string());
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not for upload");
    EXPECT_EQ(CrashDump::s_ZipedCrashDumpFileNames, std::vector<std::string>{dir() + "real.gz"});
    EXPECT_EQ(gunzip((m_dir / "real.gz").string()).size(), std::string("MDMP-real").size());
    EXPECT_EQ(m_game->warningsWith("not a regular file"), 2u);
    EXPECT_EQ(m_game->warningsWith("larger than"), 1u);
}

TEST_F(CrashDumpStartup, DumpThatCannotBeCompressedStaysAndIsRetriedNextStart) {
    writeFile(m_dir / "stuck.dmp", "MDMP-bytes");
    fs::create_directories(m_dir / "stuck.gz"); // the archive's path is taken by a folder
    startUp();
    EXPECT_TRUE(fs::exists(m_dir / "stuck.dmp"));
    EXPECT_TRUE(fs::is_directory(m_dir / "stuck.gz"));
    EXPECT_FALSE(fs::exists(m_dir / "stuck.gz.tmp"));
    EXPECT_EQ(sendCalls(), 0u);

    fs::remove(m_dir / "stuck.gz");
    startUp();
    EXPECT_FALSE(fs::exists(m_dir / "stuck.dmp"));
    EXPECT_EQ(gunzip((m_dir / "stuck.gz").string()).size(), std::string("MDMP-bytes").size());
    EXPECT_EQ(sendCalls(), 1u);
}

TEST_F(CrashDumpStartup, RealCrashOfAChildIsCompressedAtTheNextStart) {
    // Passes dir() and not m_dir, because the child appends file names directly and needs the
    // trailing separator.
    const auto child = crashtest::runCrashingChild("segv", dir());
    ASSERT_TRUE(child.signalled);
    const auto dumps = crashtest::filesWithSuffix(m_dir.string(), ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    // Read before startUp, which removes the dump once it is compressed.
    const auto original = crashtest::readFile(dumps[0]);
    startUp();
    ASSERT_EQ(CrashDump::s_ZipedCrashDumpFileNames.size(), 1u);
    EXPECT_EQ(gunzip(CrashDump::s_ZipedCrashDumpFileNames[0]), original);
    EXPECT_EQ(sendCalls(), 1u);
}

// The two calls differ only in the last argument, so the result can come from nothing else.
TEST(CrashDumpCallback, OnlyReportsTheHandlersFlag) {
    EXPECT_TRUE(CrashDump::dumpCallback("/tmp/x.dmp", nullptr, true));
    EXPECT_FALSE(CrashDump::dumpCallback("/tmp/x.dmp", nullptr, false));
}

} // namespace
