/*
 * Turns a monster kind and a stage into battle numbers, picks kinds by weight, and works out frame
 * names and foot anchors. The methods keep no state: results follow from the arguments and the
 * constant tables, apart from the random draw in chooseKindByWeight(). The formulas pass the kind
 * through heldKind() before indexing, so an unknown kind counts as a zombie there, while
 * getAppearWeight() gives it no weight.
 */
#include "catalogue/MonsterCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/IntLimits.h"
#include "core/Util.h"

namespace {

MonsterCatalogue::MonsterType heldKind(MonsterCatalogue::MonsterType kind) {
    return MonsterCatalogue::isValidKind(kind) ? kind : MonsterCatalogue::MONSTER_ZOMBIE;
}

// The number of kinds a wave may choose from, held to the table.
int heldKindsAvailable(int kindsAvailable) {
    // The lower bound of 1 keeps available - 1 a real kind; a request for 0 kinds leaves just the
    // zombie.
    return std::clamp(kindsAvailable, 1, MonsterCatalogue::KIND_COUNT);
}

} // namespace

int MonsterCatalogue::hitPoints(MonsterType kind, int stage) {
    kind = heldKind(kind);
    const int base = IntLimits::truncateToInt(static_cast<float>(stage) * 7.5f + 72.5f);
    const float scaled = static_cast<float>(base) * HP_FACTOR[kind];
    // The base is truncated before the factor, and the doubling comes before the second cut. At
    // stage 2, 87.5 becomes 87, and a goblin gets 156.6 twice, so 313 and not 312.
    return IntLimits::truncateToInt(scaled + scaled);
}

int MonsterCatalogue::damage(MonsterType kind, bool boss, int stage, int playerStage) {
    kind = heldKind(kind);
    // The first stage is the tutorial: nothing may hurt more than a scratch there.
    if (stage == 1) return 1;
    int64_t base = IntLimits::truncateToInt(static_cast<float>(stage) * 0.6f + 5.0f);
    // The cap comes before the boss doubling, so a boss's base can reach 2000. At stage 12 the
    // base is 12; a zombie boss deals 24 * 1.1, cut to 26, or 31 once playerStage is above 10.
    if (base > DAMAGE_BASE_CAP) base = DAMAGE_BASE_CAP;
    // Only a stage below zero (never played) could take the doubled base out of int range.
    if (boss) base *= BOSS_DAMAGE_MULTIPLIER;
    const float multiplier = playerStage > HARD_DAMAGE_FROM_STAGE ? 1.3f : 1.1f;
    return IntLimits::truncateToInt(static_cast<float>(base) * DAMAGE_FACTOR[kind] * multiplier);
}

int MonsterCatalogue::attackRatePercent(MonsterType kind, bool boss) {
    const int rate = ATTACK_RATE[heldKind(kind)];
    return boss ? rate : rate - NORMAL_ATTACK_RATE_PENALTY;
}

int MonsterCatalogue::attackDistanceInPixelUnit(MonsterType kind) {
    return ATTACK_DISTANCE[heldKind(kind)] + ATTACK_DISTANCE_BODY;
}

// An unknown kind is not held to the zombie here; it counts as ranged.
bool MonsterCatalogue::isCloseCombatKind(MonsterType kind) {
    return kind == MONSTER_ZOMBIE || kind == MONSTER_GHOST || kind == MONSTER_DEMON;
}

int MonsterCatalogue::getAppearWeight(MonsterType kind) {
    return isValidKind(kind) ? APPEAR_WEIGHT[kind] : 0;
}

int MonsterCatalogue::getTotalAppearWeight(MonsterType kind) {
    int total = 0;
    // The bound on k stops at the table's end, and a negative kind sums to 0.
    for (int k = 0; k <= kind && k < KIND_COUNT; ++k) total += APPEAR_WEIGHT[k];
    return total;
}

MonsterCatalogue::MonsterType MonsterCatalogue::kindForDraw(int kindsAvailable, int draw) {
    const int available = heldKindsAvailable(kindsAvailable);
    // The running sums start 200, 300, 340, 406, so a draw of 350 gives the vampire. With three
    // kinds available no sum reaches 350 and the ghost is returned.
    for (int k = 0; k < available; ++k)
        if (getTotalAppearWeight(static_cast<MonsterType>(k)) >= draw) return static_cast<MonsterType>(k);
    return static_cast<MonsterType>(available - 1);
}

MonsterCatalogue::MonsterType MonsterCatalogue::chooseKindByWeight(int kindsAvailable) {
    const int available = heldKindsAvailable(kindsAvailable);
    // The range must end at the sum for the same kinds that kindForDraw() searches; a larger one
    // would favour the last kind.
    const int draw = Util::random(0, getTotalAppearWeight(static_cast<MonsterType>(available - 1)));
    return kindForDraw(available, draw);
}

std::string MonsterCatalogue::frameName(const char* pattern, int number) {
    // Patterns come from the tables above, but they are filled by hand anyway: only %d and %0Nd
    // are meaningful in a frame name, and nothing else should ever be read from the arguments.
    std::string out;
    if (!pattern) return out;
    bool filled = false;
    for (const char* p = pattern; *p; ++p) {
        // Once the number is in, later percent signs are copied as plain text.
        if (*p != '%' || filled) {
            out += *p;
            continue;
        }
        const char* q = p + 1;
        int width = 0;
        const bool zeroPad = *q == '0';
        while (*q >= '0' && *q <= '9') width = width * 10 + (*q++ - '0');
        // Just the percent sign is copied and the scan resumes right behind it, so an unknown
        // specifier appears unchanged.
        if (*q != 'd') {
            out += *p;
            continue;
        }
        // Widened before negating because the lowest int has no positive counterpart. The sign
        // goes in after the padding, so -3 under %02d becomes -03.
        std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
        if (zeroPad && static_cast<int>(digits.size()) < width)
            digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
        if (number < 0) digits.insert(0, 1, '-');
        out += digits;
        filled = true;
        // Leaves p on the 'd', which the loop's own step then passes.
        p = q;
    }
    return out;
}

int MonsterCatalogue::frameNumberAt(const char* pattern, int frameCount, int i) {
    // The count matters as well as the pattern: the laser's eight-frame attack shares its pattern
    // and must run straight through. With four frames the laser shows 1, 6, 7, 8 and the splash 3,
    // 4, 5, 6.
    if (frameCount == SKIPPING_FRAME_COUNT && pattern) {
        if (std::strcmp(pattern, LASER_HURT_PATTERN) == 0) return i == 1 ? 1 : i + 4;
        if (std::strcmp(pattern, EXPLODE_SPLASH_PATTERN) == 0) return i + 2;
    }
    return i;
}

engine::Vec2 MonsterCatalogue::footAnchor(MonsterType kind, AnchorColumn column, const engine::Size& untrimmedSize,
                                          bool facingRight) {
    kind = heldKind(kind);
    if (column < 0 || column >= ANCHOR_COLUMNS) column = ANCHOR_WALK;
    // Each kind has a row of five columns: a goblin attacking reads cell 1 * 5 + 2 = 7, which is x
    // 116 and y 162.
    const int cell = kind * ANCHOR_COLUMNS + column;
    float ax = 0.5f;
    float ay = 0.f;
    if (untrimmedSize.width > 0.f) {
        ax = m_fMonsterAnchorX[cell] / untrimmedSize.width;
        if (kind == MONSTER_DRAGON || kind == MONSTER_ICE_DRAGON) ax *= DRAGON_ANCHOR_X_SCALE;
        else if (kind == MONSTER_GHOST) ax *= GHOST_ANCHOR_X_SCALE;
    }
    // Mirroring follows the scaling, which applies to the distance from the left edge. For x 116
    // in a frame 290 wide, 0.4 becomes 0.6.
    if (!facingRight) ax = 1.f - ax;
    // The table measures y from the top and the anchor from the bottom, hence the subtraction from
    // 1.
    if (untrimmedSize.height > 0.f) ay = 1.f - m_fMonsterAnchorY[cell] / untrimmedSize.height;
    return {ax, ay};
}
