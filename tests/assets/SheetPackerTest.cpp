// The packer never overlaps frames, keeps its padding and stays inside the texture.
#include "SheetPacker.h"

#include <gtest/gtest.h>

#include <random>

namespace assetgen::test {
namespace {

// Packs random and hand-picked lists of items and checks the result by its geometry, so the packer
// may change its layout as long as its rules hold. Places are matched to items by index, so the
// result has to keep the input's order. expectSound checks the padding at all four borders and
// between every two items, and the power-of-two sizes when they were asked for.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void expectSound(const std::vector<SheetPacker::Item>& items, const PackResult& result, int padding, bool bPowerOfTwo) {
    ASSERT_EQ(result.places.size(), items.size());
    if (bPowerOfTwo) {
        EXPECT_TRUE(isPowerOfTwo(result.width)) << result.width;
        EXPECT_TRUE(isPowerOfTwo(result.height)) << result.height;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PackedRect& a = result.places[i];
        EXPECT_GE(a.x, padding);
        EXPECT_GE(a.y, padding);
        EXPECT_LE(a.x + items[i].width + padding, result.width);
        EXPECT_LE(a.y + items[i].height + padding, result.height);
        // Starting at i + 1 looks at each pair once, which is enough because the test below treats
        // both items alike.
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            const PackedRect& b = result.places[j];
            // Apart by at least the padding on one axis.
            bool bApart = a.x + items[i].width + padding <= b.x || b.x + items[j].width + padding <= a.x ||
                          a.y + items[i].height + padding <= b.y || b.y + items[j].height + padding <= a.y;
            EXPECT_TRUE(bApart) << "items " << i << " and " << j;
        }
    }
}

TEST(SheetPacker, RandomSheetsPackSoundly) {
    // The fixed seed gives the same sheets on every run, so a failing round can be repeated. Plain
    // remainders are used because the standard distributions may differ between libraries.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // One to 60 items with sides of 1 to 120; the padding below is 0 to 2, so touching frames
        // are covered too.
        std::vector<SheetPacker::Item> items(1 + random() % 60);
        for (auto& item : items) {
            item.width = 1 + static_cast<int>(random() % 120);
            item.height = 1 + static_cast<int>(random() % 120);
        }
        int padding = static_cast<int>(random() % 3);
        bool bPowerOfTwo = round % 2 == 0;
        auto result = SheetPacker::pack(items, padding, bPowerOfTwo);
        ASSERT_TRUE(result) << "round " << round;
        expectSound(items, *result, padding, bPowerOfTwo);
    }
}

TEST(SheetPacker, SixteenEqualSquaresFillASquareTexture) {
    std::vector<SheetPacker::Item> items(16, SheetPacker::Item{30, 30});
    auto result = SheetPacker::pack(items, 1, true);
    ASSERT_TRUE(result);
    // Each square needs 31 pixels with its padding, and four of them plus the last border take
    // 125, which fits in 128. Half that area is 8192 pixels, less than the 14400 the squares
    // cover.
    EXPECT_EQ(result->width * result->height, 128 * 128);
}

TEST(SheetPacker, RefusesWhatCannotFit) {
    EXPECT_FALSE(SheetPacker::pack({{5000, 10}}, 2, true));
    // An empty list gives no result, not a texture of size zero.
    EXPECT_FALSE(SheetPacker::pack({}, 2, true));
    // One such square may fit, but together they cover twenty million pixels.
    std::vector<SheetPacker::Item> many(20, SheetPacker::Item{1000, 1000});
    EXPECT_FALSE(SheetPacker::pack(many, 2, true));
}

} // namespace
} // namespace assetgen::test
