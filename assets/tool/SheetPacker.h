// Places rectangles into one texture with a shelf packer and fixed padding between them.
#pragma once

#include <optional>
#include <vector>

namespace assetgen {

struct PackedRect {
    int x = 0;
    int y = 0;
};

struct PackResult {
    int width = 0;
    int height = 0;
    std::vector<PackedRect> places; // in the order of the input sizes
};

class SheetPacker {
public:
    struct Item {
        int width = 0;
        int height = 0;
    };

    // Tries every power-of-two width (or, with bPowerOfTwo false, a few widths around the square
    // of the total area) up to maxSide and keeps the smallest texture; `padding` pixels separate the rectangles from each
    // other and from the texture's edges. Empty when the items do not fit in maxSide².
    static std::optional<PackResult> pack(const std::vector<Item>& items, int padding, bool bPowerOfTwo, int maxSide = 4096);
};

} // namespace assetgen
