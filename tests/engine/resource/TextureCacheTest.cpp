// The texture cache: synchronous loads, asynchronous loads on the worker with callbacks on the
// main thread, one decode per picture, and shutting down with work in flight.
#include <gtest/gtest.h>

#include <thread>

#include "engine/director/Director.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

class TextureCacheTest : public DrawingTest {
protected:
    TextureCacheTest() {
        writePng("bg.png", 1024, 614);
        writeFile("fake.png", "not a picture at all");
    }
    TextureCache& cache() { return TextureCache::getInstance(); }
    // Steps the director until `done` holds (the worker runs on its own schedule).
    template <class Pred>
    bool stepUntil(Pred done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            Director::getInstance().step(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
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

TEST_F(TextureCacheTest, TwoAsyncRequestsDecodeOnceAndBothCallBackOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<Texture*> results;
    bool allOnMain = true;
    auto callback = [&](Texture* texture) {
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        results.push_back(texture);
    };
    decoder.close();  // both requests are in before the worker decodes anything
    cache().addImageAsync("bg.png", callback);
    cache().addImageAsync("bg.png", callback);
    EXPECT_EQ(cache().getPendingCount(), 2u);
    decoder.open();
    ASSERT_TRUE(stepUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(decoder.decodes.load(), 1);
    ASSERT_NE(results[0], nullptr);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], cache().getTextureForKey("bg.png"));
    EXPECT_EQ(cache().getPendingCount(), 0u);

    // Already cached: answered on the next step, without another decode.
    results.clear();
    cache().addImageAsync("bg.png", callback);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(stepUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(decoder.decodes.load(), 1);
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesCallBackWithNull) {
    std::vector<std::pair<std::string, Texture*>> results;
    for (const char* name : {"absent.png", "fake.png"})
        cache().addImageAsync(name, [&results, name](Texture* texture) { results.emplace_back(name, texture); });
    ASSERT_TRUE(stepUntil([&] { return results.size() == 2; }));
    for (const auto& [name, texture] : results) EXPECT_EQ(texture, nullptr) << name;
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(TextureCacheTest, SynchronousLoadDuringAnAsyncOneLeavesOneTexture) {
    Texture* fromCallback = nullptr;
    bool called = false;
    decoder.close();
    cache().addImageAsync("bg.png", [&](Texture* texture) {
        fromCallback = texture;
        called = true;
    });
    decoder.open();
    Texture* direct = cache().addImage("bg.png");
    ASSERT_TRUE(stepUntil([&] { return called; }));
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

// Shutting the engine down while the worker is busy must join it and run no callback late.
class TextureCacheShutdownTest : public TextureCacheTest {};

TEST_F(TextureCacheShutdownTest, PendingWorkIsJoinedAndItsCallbacksDropped) {
    int calls = 0;
    decoder.close();
    for (int i = 0; i < 3; ++i) {
        writePng("p" + std::to_string(i) + ".png", 4, 4);
        cache().addImageAsync("p" + std::to_string(i) + ".png", [&calls](Texture*) { ++calls; });
    }
    // Let the worker through only once the cache is about to shut down.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        decoder.open();
    });
    shutDownEngine();
    opener.join();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace engine::test
