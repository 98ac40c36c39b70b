// The texture cache: synchronous loads, asynchronous loads through the task runner with
// callbacks on the main thread, one decode per picture, cancelling, and shutting down with work
// in flight.
#include <gtest/gtest.h>

#include <thread>

#include "engine/backend/TaskRunner.h"
#include "engine/director/Director.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

class TextureCacheTest : public DrawingTest {
protected:
    explicit TextureCacheTest(TaskRunner* tasks = nullptr) : DrawingTest(tasks) {
        writePng("bg.png", 1024, 614);
        writeFile("fake.png", "not a picture at all");
    }
    TextureCache& cache() { return TextureCache::getInstance(); }
    void step() { Director::getInstance().step(1.f / 60.f); }
};

TEST_F(TextureCacheTest, SynchronousLoadIsCachedAndKnowsItsSize) {
    Texture* texture = cache().addImage("bg.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 1024);
    EXPECT_EQ(texture->getPixelsHigh(), 614);
    EXPECT_EQ(cache().addImage("bg.png"), texture);
    EXPECT_EQ(cache().getTextureForKey("bg.png"), texture);
    EXPECT_EQ(decoder.decodes.load(), 1);

    for (const char* bad : {"absent.png", "fake.png"}) {
        warnings.clear();
        EXPECT_EQ(cache().addImage(bad), nullptr) << bad;
        EXPECT_EQ(warnings.size(), 1u) << bad;
    }
}

TEST_F(TextureCacheTest, TwoAsyncRequestsDecodeOnceAndBothCallBackOnTheNextStep) {
    std::vector<Texture*> results;
    auto callback = [&](Texture* texture) { results.push_back(texture); };
    cache().addImageAsync("bg.png", callback);
    cache().addImageAsync("bg.png", callback);
    EXPECT_EQ(cache().getPendingCount(), 2u);
    EXPECT_EQ(decoder.decodes.load(), 0);  // nothing inside the request
    step();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(decoder.decodes.load(), 1);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], cache().getTextureForKey("bg.png"));
    EXPECT_EQ(cache().getPendingCount(), 0u);

    // Already cached: answered on the next step too, without another decode.
    results.clear();
    cache().addImageAsync("bg.png", callback);
    EXPECT_TRUE(results.empty());
    step();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(decoder.decodes.load(), 1);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesCallBackWithNull) {
    std::vector<std::pair<std::string, Texture*>> results;
    for (const char* name : {"absent.png", "fake.png"})
        cache().addImageAsync(name, [&results, name](Texture* texture) { results.emplace_back(name, texture); });
    step();
    ASSERT_EQ(results.size(), 2u);
    for (const auto& [name, texture] : results) EXPECT_EQ(texture, nullptr) << name;
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(TextureCacheTest, ACancelledRequestNeverCallsBackWhileTheOthersDo) {
    writePng("other.png", 8, 8);
    std::vector<std::string> calls;
    // A second request for the same picture, a cached one and a missing one: each kind of answer.
    AsyncRequest first = cache().addImageAsync("bg.png", [&](Texture*) { calls.push_back("first"); });
    AsyncRequest second = cache().addImageAsync("bg.png", [&](Texture*) { calls.push_back("second"); });
    AsyncRequest missing = cache().addImageAsync("absent.png", [&](Texture*) { calls.push_back("missing"); });
    AsyncRequest kept = cache().addImageAsync("other.png", [&](Texture*) { calls.push_back("kept"); });
    first.cancel();
    missing.cancel();
    EXPECT_TRUE(first.isCancelled());
    EXPECT_EQ(cache().getPendingCount(), 2u);
    step();
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "kept"}));
    EXPECT_FALSE(second.isPending());
    EXPECT_NE(cache().getTextureForKey("bg.png"), nullptr);  // the work was not thrown away

    AsyncRequest cached = cache().addImageAsync("bg.png", [&](Texture*) { calls.push_back("cached"); });
    cached.cancel();
    second.cancel();  // after its answer: nothing happens
    step();
    step();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TextureCacheTest, SynchronousLoadDuringAnAsyncOneLeavesOneTexture) {
    Texture* fromCallback = nullptr;
    bool called = false;
    cache().addImageAsync("bg.png", [&](Texture* texture) {
        fromCallback = texture;
        called = true;
    });
    Texture* direct = cache().addImage("bg.png");
    step();
    ASSERT_TRUE(called);
    EXPECT_EQ(fromCallback, direct);
    EXPECT_EQ(cache().getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemovingTexturesKeepsThoseStillInUse) {
    RefPtr<Texture> held = cache().addImage("bg.png");
    writePng("other.png", 8, 8);
    cache().addImage("other.png");
    AutoreleasePool::current().clear();
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureCount(), 1u);
    EXPECT_EQ(cache().getTextureForKey("bg.png"), held.get());
    cache().removeTextureForKey("bg.png");
    EXPECT_EQ(cache().getTextureForKey("bg.png"), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 1024);  // the holder's texture lives on
}

TEST(TextureNameTest, RelativeNamesFoldWithinThePackOnly) {
    const struct {
        const char* owner;
        const char* name;
        const char* expected;
    } cases[] = {
        {"ui/menu.plist", "atlas.png", "ui/atlas.png"},
        {"ui/menu.plist", "./atlas.png", "ui/atlas.png"},
        {"ui/menu.plist", "../shared/atlas.png", "shared/atlas.png"},
        {"menu.plist", "atlas.png", "atlas.png"},
        {"ui/menu.plist", "../../atlas.png", ""},
        {"menu.plist", "../atlas.png", ""},
        {"ui/menu.plist", "/etc/passwd", ""},
        {"ui/menu.plist", "a\\b.png", ""},
        {"ui/menu.plist", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextureCache::resolveRelativeName(c.owner, c.name), c.expected) << c.name;
}

// The same cache over worker threads: answers on the main thread; shutting the engine down
// while a worker is busy waits for it and runs no callback late.
struct OneWorker {
    ThreadTaskRunner runner{ThreadTaskRunner::Options{1, /*lockstep=*/true, {}}};
};

class TextureCacheThreadTest : private OneWorker, public TextureCacheTest {
protected:
    TextureCacheThreadTest() : TextureCacheTest(&runner) {}
    using OneWorker::runner;
};

TEST_F(TextureCacheThreadTest, WorkersDecodeAndTheMainThreadHearsTheAnswer) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> heard;
    cache().addImageAsync("bg.png", [&](Texture* texture) {
        EXPECT_NE(texture, nullptr);
        heard.push_back(std::this_thread::get_id());
    });
    step();  // lockstep: the decode is waited for
    EXPECT_EQ(heard, std::vector<std::thread::id>{mainThread});
}

TEST_F(TextureCacheThreadTest, PendingWorkIsWaitedForAndItsCallbacksDropped) {
    int calls = 0;
    decoder.close();
    for (int i = 0; i < 3; ++i) {
        writePng("p" + std::to_string(i) + ".png", 4, 4);
        cache().addImageAsync("p" + std::to_string(i) + ".png", [&calls](Texture*) { ++calls; });
    }
    // The worker may be held at the gate or not have started: either way the shutdown waits for
    // what runs and drops the rest.
    std::thread opener([this] { decoder.open(); });
    shutDownEngine();
    opener.join();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace engine::test
