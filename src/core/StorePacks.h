// StorePacks: the coin and crystal packs sold for real money, by store product index.
#pragma once

#include <array>

// One table for both sides of a purchase: the shop shows these amounts and the store result
// credits them, so they can never disagree.
struct StorePacks {
    static constexpr int PACK_COUNT = 6;
    static constexpr int FIRST_CRYSTAL_PACK = 3; // 0-2 coins, 3-5 crystals
    // Product indices above the packs that the store may report: 11 revive, 12-14 offered guns,
    // 15 a grenade pack.
    static constexpr int FIRST_ADDITIONAL_PRODUCT = 11;
    static constexpr int LAST_ADDITIONAL_PRODUCT = 15;

    static constexpr std::array<int, PACK_COUNT> AMOUNT = {20000, 50000, 120000, 20, 50, 120};
    // Weekend factors in tenths (x1.2, x1.3, x1.4): integer arithmetic so that 50000 x 1.3 is
    // exactly 65000.
    static constexpr std::array<int, PACK_COUNT> WEEKEND_FACTOR_TENTHS = {12, 13, 14, 12, 13, 14};

    static constexpr bool isPack(int index) { return index >= 0 && index < PACK_COUNT; }
    static constexpr bool isCoinPack(int index) { return index >= 0 && index < FIRST_CRYSTAL_PACK; }
    static constexpr bool isAdditionalProduct(int index) {
        return index >= FIRST_ADDITIONAL_PRODUCT && index <= LAST_ADDITIONAL_PRODUCT;
    }
    // What a pack credits; the caller checks isPack first.
    static constexpr int creditedAmount(int index, bool weekend) {
        return weekend ? AMOUNT[index] * WEEKEND_FACTOR_TENTHS[index] / 10 : AMOUNT[index];
    }
};
