/*
 * Finds a small texture for a set of rectangles by trying several widths. Each try lays the items
 * on shelves in one shared order, tallest first, and the smallest resulting area wins. Places are
 * stored by input index, so sorting does not disturb the caller's order.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace assetgen {

namespace {

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Shelves at a fixed width: tallest items first, each shelf as high as its first item.
std::optional<PackResult> packAtWidth(const std::vector<SheetPacker::Item>& items, const std::vector<std::size_t>& order,
                                      int width, int padding) {
    // Example with width 64 and padding 2: 30 x 20 goes to (2,2), 28 x 10 to (34,2) and ends
    // exactly at 64 with its padding, so 10 x 8 opens a shelf at y = 2 + 20 + 2 = 24. The height
    // is then 24 + 8 + 2 = 34.
    PackResult result;
    result.places.resize(items.size());
    int x = padding;
    int y = padding;
    int shelfHeight = 0;
    int usedWidth = 0;
    for (std::size_t index : order) {
        const SheetPacker::Item& item = items[index];
        // An item too wide for an empty shelf is the one failure here; the height is left for the
        // caller to check.
        if (item.width + 2 * padding > width) {
            return std::nullopt;
        }
        if (x + item.width + padding > width) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        result.places[index] = PackedRect{x, y};
        x += item.width + padding;
        usedWidth = std::max(usedWidth, x);
        shelfHeight = std::max(shelfHeight, item.height);
    }
    // x already includes the padding after the last item, so this is a full width and may be less
    // than the one tried.
    result.width = usedWidth;
    result.height = y + shelfHeight + padding;
    return result;
}

} // namespace

std::optional<PackResult> SheetPacker::pack(const std::vector<Item>& items, int padding, bool bPowerOfTwo, int maxSide) {
    if (items.empty()) {
        return std::nullopt;
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Items of the same size keep their input order, so equal input gives an equal layout.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return items[a].height != items[b].height ? items[a].height > items[b].height : items[a].width > items[b].width;
    });
    int widest = 0;
    long long area = 0;
    for (const Item& item : items) {
        widest = std::max(widest, item.width + 2 * padding);
        // Widened before multiplying, so that large sums do not overflow an int.
        area += static_cast<long long>(item.width + padding) * (item.height + padding);
    }
    std::optional<PackResult> best;
    long long bestArea = 0;
    auto consider = [&](int width) {
        std::optional<PackResult> candidate = packAtWidth(items, order, width, padding);
        if (!candidate) return;
        if (bPowerOfTwo) {
            candidate->width = nextPowerOfTwo(width);
            candidate->height = nextPowerOfTwo(candidate->height);
        }
        if (candidate->width > maxSide || candidate->height > maxSide) return;
        long long candidateArea = static_cast<long long>(candidate->width) * candidate->height;
        // On equal area prefer the squarer texture.
        if (!best || candidateArea < bestArea ||
            (candidateArea == bestArea && std::abs(candidate->width - candidate->height) < std::abs(best->width - best->height))) {
            best = std::move(candidate);
            bestArea = candidateArea;
        }
    };
    if (bPowerOfTwo) {
        for (int width = nextPowerOfTwo(std::max(widest, 16)); width <= maxSide; width <<= 1) {
            consider(width);
        }
    } else {
        // Tight sheets: a handful of widths around the square root of the area is plenty.
        int side = std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area))));
        // Steps run from half of `side` to one and a half times it: a side of 200 tries 100, 112
        // and so on up to 300, held between the widest item and maxSide.
        for (int step = 0; step <= 16; ++step) {
            consider(std::min(maxSide, std::max(widest, side * (8 + step) / 16)));
        }
        consider(std::min(maxSide, widest));
    }
    return best;
}

} // namespace assetgen
