/*
 * Checks how names given to the file lookup become paths, contents and folder listings. The
 * fixture fills a scratch folder, starts an engine with two of its subfolders as search roots, and
 * the tests then ask the shared Files instance that this engine provides. Two tests stand outside
 * the fixture: one reads a system file through a static call, the other starts an engine with no
 * roots and no writable path.
 */
#include "engine/resource/Files.h"

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "tests/engine/storage/LogCapture.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using test::LogCapture;
using test::ScratchDir;

// Two asset roots, where "both.txt" shadows and "Sound/" exists in each.
class FilesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the engine starts while the roots are still
    // empty. The lookups therefore depend on the disk being asked later, not on a listing taken at
    // start-up.
    FilesTest() {
        m_dir.write("first/both.txt", std::string("from first"));
        m_dir.write("first/Sound/fire.ogg", std::string("f"));
        m_dir.write("first/empty.bin", std::string());
        m_dir.write("second/both.txt", std::string("from second"));
        m_dir.write("second/only.txt", std::string("only second"));
        m_dir.write("second/Sound/ice.ogg", std::string("i"));
        m_dir.write("second/Sound/fire.ogg", std::string("f2"));
        // A folder with a picture's name: a lookup that accepted whatever exists at the path would
        // take it for a file.
        m_dir.write("second/Folder.png/inner", std::string("x"));
        m_dir.write("third/late.txt", std::string("late"));
    }

    // The order of these three counts: the engine's config is built from the scratch folder, and
    // the Files instance is fetched once the engine exists. Destruction runs backwards, so the
    // folder outlives the engine.
    ScratchDir m_dir;
    Engine m_engine{EngineConfig{{m_dir / "first", m_dir / "second/"}, m_dir / "writable/deeper"}, Backends{}};
    Files& m_files = Files::getInstance();
};

TEST_F(FilesTest, SearchPathsAreTriedInOrder) {
    EXPECT_EQ(m_files.fullPathForFilename("both.txt"), m_dir / "first/both.txt");
    EXPECT_EQ(m_files.fullPathForFilename("only.txt"), m_dir / "second/only.txt");
    EXPECT_EQ(m_files.getStringFromFile("both.txt"), "from first");
    EXPECT_EQ(m_files.getStringFromFile("only.txt"), "only second");

    // The engine got this root as "second/" with a slash; without one it must still count as the
    // same root, and `true` puts it ahead of "first".
    m_files.addSearchPath(m_dir / "second", true);
    EXPECT_EQ(m_files.getStringFromFile("both.txt"), "from second");
    EXPECT_EQ(m_files.getSearchPaths().size(), 2u) << "a root given twice is kept once";

    // The miss comes first on purpose: it must not be remembered once the new root holds the file.
    EXPECT_FALSE(m_files.isFileExist("late.txt"));
    m_files.addSearchPath(m_dir / "third");
    EXPECT_TRUE(m_files.isFileExist("late.txt"));
}

TEST_F(FilesTest, MissingFilesAreEmptyAnswersNotErrors) {
    for (const std::string name : {"missing.txt", "", "Sound", "Folder.png", "first/both.txt", "Sound/"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_files.fullPathForFilename(name), "");
        EXPECT_FALSE(m_files.isFileExist(name));
        EXPECT_FALSE(m_files.getDataFromFile(name).has_value());
        EXPECT_FALSE(m_files.getStringFromFile(name).has_value());
    }
    // An empty file is there, with nothing in it.
    ASSERT_TRUE(m_files.getDataFromFile("empty.bin").has_value());
    EXPECT_TRUE(m_files.getDataFromFile("empty.bin")->empty());
}

TEST_F(FilesTest, AnExistingAbsolutePathIsReturnedAsItIs) {
    const std::string absolute = m_dir / "third/late.txt";
    EXPECT_EQ(m_files.fullPathForFilename(absolute), absolute);
    EXPECT_EQ(m_files.getStringFromFile(absolute), "late");
    EXPECT_EQ(m_files.fullPathForFilename(m_dir / "third/nothing.txt"), "");
}

TEST_F(FilesTest, BinaryContentIsReadWhole) {
    // The length is given because the literal holds zero bytes; built from the pointer alone, the
    // string would end after the first 8 bytes.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    m_dir.write("first/pic.png", bytes);
    const auto data = m_files.getDataFromFile("pic.png");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), bytes);

    // Larger than one piece of a read in pieces, and every byte value.
    std::string big(300 * 1024 + 7, '\0');
    // The pattern repeats every 251 bytes, which divides no power of two. Losing a 4096-byte piece
    // would shift it by 80 places and the comparison would fail.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    m_dir.write("first/big.bin", big);
    EXPECT_EQ(m_files.getStringFromFile("big.bin"), big);
    const auto bigData = m_files.getDataFromFile("big.bin");
    ASSERT_TRUE(bigData.has_value());
    EXPECT_TRUE(std::string(bigData->begin(), bigData->end()) == big);
}

TEST(Files, AFileThatTellsNoSizeIsReadToItsEnd) {
    // The kernel makes this file as it is read, and its size says 0.
    const auto status = Files::readFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    const std::string text(status->begin(), status->end());
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with "Name:".
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
    EXPECT_NE(text.find("nonvoluntary_ctxt_switches"), std::string::npos) << "read to its last line";
}

TEST_F(FilesTest, TheWritablePathIsCreatedAndEndsWithASlash) {
    EXPECT_EQ(m_files.getWritablePath(), m_dir / "writable/deeper/");
    EXPECT_TRUE(m_dir.exists("writable/deeper"));
}

TEST_F(FilesTest, ListingMergesTheRootsSorted) {
    // "fire.ogg" lies in both roots and is listed once.
    EXPECT_EQ(m_files.listDirectory("Sound"), (std::vector<std::string>{"fire.ogg", "ice.ogg"}));
    EXPECT_EQ(m_files.listDirectory(m_dir / "first/Sound"), (std::vector<std::string>{"fire.ogg"}));
    EXPECT_TRUE(m_files.listDirectory("NoSuchFolder").empty());
    EXPECT_TRUE(m_files.listDirectory(m_dir / "first/both.txt").empty());
}

TEST(Files, NoWritableDirectoryConfiguredFallsBackToTheCurrentOneWithAWarning) {
    LogCapture log;
    // The capture stands before the engine, so a warning given during start-up is counted too.
    Engine engine(EngineConfig{{}, ""}, Backends{});
    EXPECT_EQ(Files::getInstance().getWritablePath(), "./");
    EXPECT_EQ(log.countContaining("writable"), 1u) << log.all();
}

} // namespace
} // namespace engine
