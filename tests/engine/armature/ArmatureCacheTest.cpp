/*
 * Checks how ArmatureCache loads, reports and forgets armature files, using real files in a
 * temporary folder. The fixture writes three small armatures and gives their folder to the engine
 * as an extra asset root; the tests then step frames by hand, so the step on which a report comes
 * can be counted. Requests made together form one batch, and callbacks receive the share of it
 * that has arrived. Armature data and sprite frames sit in two separate shared caches, so tests
 * empty one or both to force a reload.
 */
#include "engine/armature/ArmatureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/resource/SpriteFrameCache.h"
#include "tests/support/Harness.h"

using engine::ArmatureCache;
using engine::SpriteFrameCache;

namespace {

namespace fs = std::filesystem;

// A folder of armature files, each with its own one-frame sheet and a PNG header as texture.
class ArmatureFiles {
public:
    // The object's address and the clock's tick count go into the folder name to keep fixtures
    // apart. Hero must exist before write() is called, because opening an output stream does not
    // create folders.
    ArmatureFiles() {
        m_root = fs::temp_directory_path() /
                 ("armature-cache-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(m_root / "Hero");
    }
    // The error_code overloads report failure instead of throwing, which a destructor must not do.
    // Copies made by addOutside() lie beside m_root, so they have to be removed one by one.
    ~ArmatureFiles() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        for (const fs::path& file : m_outside) fs::remove(file, ignored);
    }

    // Hero/<name>.ExportJson drawing "<name>_body.png" from Hero/<name>.plist.
    void add(const std::string& name, bool named = true) {
        // With `named` false the name field is left out, so the armature's name has to come from
        // its path.
        write("Hero/" + name + ".ExportJson",
              std::string("{") + (named ? "\"name\": \"" + name + "\", " : "") + "\"sheets\": [\"" + name +
                  ".plist\"], \"bones\": [{\"name\": \"body\", \"displays\": [\"" + name + "_body.png\"]}]," +
                  "\"movements\": [{\"name\": \"stand\", \"duration\": 10}]}");
        write("Hero/" + name + ".plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
              "<key>" + name + "_body.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string>"
              "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              "<key>sourceSize</key><string>{16,16}</string></dict></dict>"
              "<key>metadata</key><dict><key>textureFileName</key><string>" + name + ".png</string></dict>"
              "</dict></plist>\n");
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0,    0,   0,   32,  0,    0,    0,    32,   8, 6, 0, 0,  0,   0,   0,   0};
        // The length is passed because the bytes contain zeros; built from the pointer alone, the
        // string would end at the first of them.
        write("Hero/" + name + ".png", std::string(reinterpret_cast<const char*>(png), sizeof png));
    }
    std::string root() const { return m_root.string(); }

    // A copy of <name>'s sheet and texture beside the pack's folder, outside it, and how a file
    // in Hero/ names it.
    std::string addOutside(const std::string& name) {
        const std::string stem = m_root.filename().string() + "-" + name;
        for (const char* ext : {".plist", ".png"}) {
            fs::copy_file(m_root / "Hero" / (name + ext), m_root.parent_path() / (stem + ext),
                          fs::copy_options::overwrite_existing);
            m_outside.push_back(m_root.parent_path() / (stem + ext));
        }
        // Seen from Hero/, the first .. is the root and the second the folder that holds it, where
        // the copies are.
        return "../../" + stem + ".plist";
    }

    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream out(m_root / relative, std::ios::binary);
        out << bytes;
    }

private:
    std::vector<fs::path> m_outside;
    fs::path m_root;
};

struct Report {
    float progress;
    std::thread::id thread;
};

} // namespace

class ArmatureCacheTest : public ::testing::Test {
protected:
    // options() runs while the fixture is still being built. That works because m_files is
    // declared before m_harness and so already exists. It also means the harness is destroyed
    // first, and the folder outlives the engine reading from it.
    ArmatureCacheTest() : m_harness(options()) {}

    gravok::test::HarnessOptions options() {
        m_files.add("daiji");
        m_files.add("pao");
        m_files.add("beiji", /*named=*/false);
        gravok::test::HarnessOptions o;
        o.extraAssetRoots.push_back(m_files.root());
        return o;
    }

    // Steps frames until `done` holds, at most `frames`; how many it took.
    template <class Done>
    int stepUntil(Done done, int frames = 10) {
        // The condition is tested before each step, so 0 means it held already. If it comes true
        // during the second step the result is 2; if it still fails after `frames` steps the
        // result is -1.
        int stepped = 0;
        for (; stepped < frames && !done(); ++stepped) m_harness.stepFrames(1);
        return done() ? stepped : -1;
    }

    ArmatureFiles m_files;
    gravok::test::Harness m_harness;
};

TEST_F(ArmatureCacheTest, ThreeFilesInOneBatchReportOneExactlyOnceOnTheMainThreadAfterAllThree) {
    std::vector<Report> reports;
    auto record = [&reports](float p) { reports.push_back({p, std::this_thread::get_id()}); };
    ArmatureCache& cache = ArmatureCache::getInstance();
    for (const char* file : {"Hero/daiji.ExportJson", "Hero/pao.ExportJson", "Hero/beiji.ExportJson"})
        cache.addArmatureFileAsync(file, record);
    EXPECT_TRUE(reports.empty());  // never inside the request

    // Read and parsed on the next step, sheets on the one after: the same frame every run.
    EXPECT_EQ(stepUntil([&] { return reports.size() >= 3; }), 2);
    // Spare frames give a surplus fourth report time to show up before the count is checked.
    m_harness.stepFrames(5);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FLOAT_EQ(reports[0].progress, 1.f / 3.f);
    EXPECT_FLOAT_EQ(reports[1].progress, 2.f / 3.f);
    // Compared exactly, unlike the thirds, so that a caller may test for progress == 1.
    EXPECT_EQ(reports[2].progress, 1.f);
    for (const Report& r : reports) EXPECT_EQ(r.thread, std::this_thread::get_id());

    // By the time 1.0 arrives, every armature and every sheet is there.
    for (const char* name : {"daiji", "pao", "beiji"}) {
        EXPECT_TRUE(cache.hasArmatureData(name)) << name;
        EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName(std::string(name) + "_body.png"), nullptr) << name;
    }
    engine::Armature* pao = engine::Armature::create("pao");
    EXPECT_NE(pao->getBone("body")->getShownFrame(), nullptr);
}

TEST_F(ArmatureCacheTest, AMissingFileStillArrivesAndTheNextBatchCountsAfresh) {
    std::vector<float> first, second;
    ArmatureCache& cache = ArmatureCache::getInstance();
    // The missing file counts in the batch like the other: two requests give 1/2 and 2/2, so a
    // caller waiting for 1 is not left hanging by a bad path.
    cache.addArmatureFileAsync("Hero/none.ExportJson", [&](float p) { first.push_back(p); });
    cache.addArmatureFileAsync("Hero/daiji.ExportJson", [&](float p) { first.push_back(p); });
    EXPECT_EQ(stepUntil([&] { return first.size() >= 2; }), 2);
    EXPECT_EQ(first, (std::vector<float>{0.5f, 1.f}));
    EXPECT_EQ(m_harness.countLog("Hero/none.ExportJson is missing"), 1u);

    // A file already loaded still arrives later, not inside the call, and makes its own batch;
    // its sheet, unloaded meanwhile, is back by then.
    SpriteFrameCache::getInstance().removeSpriteFramesFromFile("Hero/daiji.plist");
    cache.addArmatureFileAsync("Hero/daiji.ExportJson", [&](float p) {
        second.push_back(p);
        EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("daiji_body.png"), nullptr);
    });
    EXPECT_TRUE(second.empty());
    // The armature data is still cached, but the removed sheet has to be fetched again, which
    // takes the second step.
    EXPECT_EQ(stepUntil([&] { return !second.empty(); }), 2);
    EXPECT_EQ(second, (std::vector<float>{1.f}));
    EXPECT_EQ(first.size(), 2u);
}

TEST_F(ArmatureCacheTest, ACancelledRequestStillCompletesTheBatchButNeverCallsBack) {
    std::vector<std::string> calls;
    ArmatureCache& cache = ArmatureCache::getInstance();
    auto record = [&calls](const char* who) {
        return [&calls, who](float p) { calls.push_back(std::string(who) + " " + std::to_string(p)); };
    };
    cache.addArmatureFileAsync("Hero/daiji.ExportJson", record("daiji"));
    engine::AsyncRequest pao = cache.addArmatureFileAsync("Hero/pao.ExportJson", record("pao"));
    cache.addArmatureFileAsync("Hero/beiji.ExportJson", record("beiji"));
    pao.cancel();
    m_harness.stepFrames(3);
    // pao would have reported 2/3. beiji still gets 3/3 because the cancelled request stays in the
    // count. std::to_string writes six decimals, hence 0.333333.
    EXPECT_EQ(calls, (std::vector<std::string>{"daiji 0.333333", "beiji 1.000000"}));
    EXPECT_TRUE(cache.hasArmatureData("pao"));  // loaded all the same

    // A request cancelled while its sheets are on their way stays silent too.
    calls.clear();
    // Both caches are emptied, so the next request must fetch the file and then the sheet, with a
    // step between the two.
    cache.removeAll();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::AsyncRequest daiji = cache.addArmatureFileAsync("Hero/daiji.ExportJson", record("daiji"));
    // After one step the request is still waiting for its sheet, which is the moment this cancel
    // is meant to hit.
    m_harness.stepFrames(1);
    EXPECT_TRUE(daiji.isPending());
    daiji.cancel();
    m_harness.stepFrames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("daiji_body.png"), nullptr);
}

TEST_F(ArmatureCacheTest, SynchronousLoadingRemovalAndDestroyingTheCache) {
    ArmatureCache& cache = ArmatureCache::getInstance();
    EXPECT_TRUE(cache.addArmatureFile("Hero/beiji.ExportJson"));
    EXPECT_TRUE(cache.hasArmatureData("beiji"));  // named after the file
    EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("beiji_body.png"), nullptr);
    EXPECT_FALSE(cache.addArmatureFile("Hero/none.ExportJson"));
    EXPECT_TRUE(cache.addArmatureFile("Hero/daiji.ExportJson"));

    cache.removeArmatureFile("Hero/beiji.ExportJson");
    EXPECT_FALSE(cache.hasArmatureData("beiji"));
    EXPECT_TRUE(cache.hasArmatureData("daiji"));
    EXPECT_TRUE(cache.addArmatureFile("Hero/beiji.ExportJson"));  // loads again after removal
    // Sheets unloaded by someone else come back when the file is asked for again.
    SpriteFrameCache::getInstance().removeSpriteFramesFromFile("Hero/daiji.plist");
    // Shows that the sheet is really gone, so the lookup after reloading proves a reload and not a
    // leftover.
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("daiji_body.png"), nullptr);
    EXPECT_TRUE(cache.addArmatureFile("Hero/daiji.ExportJson"));
    EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("daiji_body.png"), nullptr);
    cache.removeArmatureData("daiji");
    EXPECT_FALSE(cache.hasArmatureData("daiji"));
    cache.removeAll();
    EXPECT_FALSE(cache.hasArmatureData("beiji"));
}

TEST_F(ArmatureCacheTest, ASheetNamedOutsideThePackIsNotRead) {
    // The sheet exists, but beside the pack: the armature loads without it, sync or async.
    const std::string outside = m_files.addOutside("pao");
    // The outside sheet comes first and a good one second, so giving up at the first refused sheet
    // would leave daiji_body.png unloaded and fail the test.
    m_files.write("Hero/stray.ExportJson", "{\"sheets\": [\"" + outside + "\", \"daiji.plist\"], "
                                           "\"bones\": [{\"name\": \"body\", \"displays\": [\"pao_body.png\"]}]}");
    ArmatureCache& cache = ArmatureCache::getInstance();
    EXPECT_TRUE(cache.addArmatureFile("Hero/stray.ExportJson"));
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("pao_body.png"), nullptr);
    EXPECT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("daiji_body.png"), nullptr);
    EXPECT_EQ(m_harness.countLog("lies outside the pack"), 1u);

    // Forgets the armature but leaves the sprite frames, so the request below reads the file again
    // and needs one step instead of two.
    cache.removeAll();
    std::vector<float> reports;
    cache.addArmatureFileAsync("Hero/stray.ExportJson", [&](float p) { reports.push_back(p); });
    EXPECT_EQ(stepUntil([&] { return !reports.empty(); }), 1);  // its one good sheet is still loaded
    EXPECT_EQ(reports, (std::vector<float>{1.f}));
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("pao_body.png"), nullptr);
    // The count runs on from the synchronous load: one refusal there and one here make 2.
    EXPECT_EQ(m_harness.countLog("lies outside the pack"), 2u);
}

TEST(ArmatureCacheNames, NameFromPathIsTheFileNameUpToItsFirstDot) {
    EXPECT_EQ(ArmatureCache::nameFromPath("Hero/StandBy/daiji.ExportJson"), "daiji");
    EXPECT_EQ(ArmatureCache::nameFromPath("victory.ExportJson"), "victory");
    // Two dots: the cut is at the first, giving dyem_gj and not dyem_gj.v2.
    EXPECT_EQ(ArmatureCache::nameFromPath("Monster/boss/dyem_gj.v2.ExportJson"), "dyem_gj");
    EXPECT_EQ(ArmatureCache::nameFromPath("plain"), "plain");
}
