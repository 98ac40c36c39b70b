/*
 * Makes jewels, rates them, draws battle drops and keeps the stock of each kind in the key-value
 * store. Type and grade index the tables and also form the store key, so most methods check them
 * with isValid() first. DeserializeJewels() fills the player's list at load time, and
 * increaseJewel() then changes a stock and saves it at once. Drops pick a type and a grade in two
 * separate draws, with the grade odds following the player's stage.
 */
#include "catalogue/Jewel.h"

#include "catalogue/Achievement.h"
#include "core/IntLimits.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The stage as the weights read it: a stage below 0 is never played and would make the
// weights negative, a huge one must not overflow the products.
int64_t weightStage() {
    return std::max<int64_t>(Player::getInstance()->Stage(), 0);
}

} // namespace

Jewel* Jewel::create() {
    return engine::createAutoreleased<Jewel>();
}

// Takes plain ints because a jewel from create() holds type -1, which must be caught before it
// indexes a table.
bool Jewel::isValid(int type, int level) {
    return type >= 0 && type < TYPE_COUNT && level >= 0 && level < LEVEL_COUNT;
}

// The new jewel's count is 0, not the saved stock. Run Deserialize() before increaseJewel(), which
// overwrites the one key shared by all jewels of this type and grade.
Jewel* Jewel::CreateJewel(JewelType type, JewelLevel level) {
    if (!isValid(type, level)) return nullptr;
    Jewel* jewel = create();
    if (!jewel) return nullptr;
    jewel->m_eJewelType = type;
    jewel->m_eJewelLevel = level;
    return jewel;
}

int Jewel::getPrice() const {
    // A jewel made by create() alone has no kind yet and nothing to read from the tables.
    if (!isValid(m_eJewelType, m_eJewelLevel)) return 0;
    const int price = PRICE[m_eJewelLevel];
    if (m_eJewelType == Jewel_HitBack || m_eJewelType == Jewel_Skull)
        return price * RARE_PRICE_NUMERATOR / RARE_PRICE_DENOMINATOR;
    return price;
}

int Jewel::getJewelEffect() const {
    if (!isValid(m_eJewelType, m_eJewelLevel)) return 0;
    // For Jewel_Life, grade 3 gives 4 * 4 = 16 and the top grade jumps to 6 * 4 = 24.
    // Jewel_HitBack runs from 20 + 80 = 100 to 200.
    const int multiplier = m_eJewelLevel == Jewel_Level_4 ? TOP_GRADE_MULTIPLIER : m_eJewelLevel + 1;
    return multiplier * EFFECT_PER_GRADE[m_eJewelType] + EFFECT_OFFSET[m_eJewelType];
}

int Jewel::getAppearWeight(JewelLevel level) {
    const int64_t stage = weightStage();
    // At stage 0 the weights are 950, 50, 10, 1 and 0; from stage 195 on they stay at 400, 400,
    // 400, 50 and 10. The top grade has no weight before stage 10.
    switch (level) {
    case Jewel_Level_0:
        return static_cast<int>(std::max<int64_t>(950 - 5 * stage, 400));
    case Jewel_Level_1:
        return static_cast<int>(std::min<int64_t>(5 * stage + 50, 400));
    case Jewel_Level_2:
        return static_cast<int>(std::min<int64_t>(2 * (stage + 5), 400));
    case Jewel_Level_3:
        return static_cast<int>(std::min<int64_t>(stage / 2 + 1, 50));
    case Jewel_Level_4:
        return static_cast<int>(std::min<int64_t>(stage / 10, 10));
    }
    return 0;
}

int Jewel::getTotalAppearWeight(JewelLevel level) {
    int total = 0;
    for (int grade = 0; grade <= level && grade < LEVEL_COUNT; ++grade)
        total += getAppearWeight(static_cast<JewelLevel>(grade));
    return total;
}

Jewel::JewelType Jewel::getDropType() {
    const int draw = Util::random(0, DROP_TYPE_DRAW_MAX);
    if (draw == DROP_TYPE_DRAW_MAX) return Jewel_Skull;
    // Halving sends 0 and 1 to Jewel_Life and so on up to 6 and 7 for Jewel_Critic; 8 alone gives
    // Jewel_HitBack.
    return static_cast<JewelType>(draw / 2);
}

Jewel* Jewel::DropAJewel() {
    const JewelType type = getDropType();
    const int draw = Util::random(0, getTotalAppearWeight(Jewel_Level_4));
    JewelLevel grade = Jewel_Level_4;
    // Takes the first grade whose running sum reaches the draw. At stage 0 the sums are 950, 1000,
    // 1010, 1011 and 1011, so 1005 gives grade 2, and the weightless top grade is passed over even
    // at 1011.
    for (int g = 0; g < LEVEL_COUNT; ++g) {
        if (getTotalAppearWeight(static_cast<JewelLevel>(g)) >= draw) {
            grade = static_cast<JewelLevel>(g);
            break;
        }
    }
    return CreateJewel(type, grade);
}

// Changing a prefix or the grade numbering would make Deserialize() look under another key and
// read owned kinds as never owned.
std::string Jewel::getJewelName() const {
    if (!isValid(m_eJewelType, m_eJewelLevel)) return std::string();
    return NAME_PREFIX[m_eJewelType] + std::to_string(m_eJewelLevel);
}

std::string Jewel::getFrameName() const {
    if (!isValid(m_eJewelType, m_eJewelLevel)) return std::string();
    return FRAME_PREFIX[m_eJewelType] + std::to_string(m_eJewelLevel + 1) + ".png";
}

void Jewel::Deserialize() {
    const int stored = engine::KeyValueStore::getInstance().getIntegerForKey(getJewelName(), NEVER_OWNED);
    m_nJewelCount = stored;
    // The stock only ever leaves -1 for 0 and up, so anything lower means a damaged value of a
    // kind that was owned.
    if (stored < NEVER_OWNED) {
        // Using 0 rather than -1 keeps increaseJewel() from counting the kind for the achievements
        // a second time.
        m_nJewelCount = 0;
        engine::logWarning("Jewel: stored stock " + std::to_string(stored) + " of " + getJewelName() +
                           " is below -1; read as 0");
    }
}

void Jewel::DeserializeJewels() {
    Player* player = Player::getInstance();
    for (int type = 0; type < TYPE_COUNT; ++type) {
        for (int level = 0; level < LEVEL_COUNT; ++level) {
            Jewel* jewel = CreateJewel(static_cast<JewelType>(type), static_cast<JewelLevel>(level));
            jewel->Deserialize();
            // This reference outlasts the autorelease from create(). The list must start empty for
            // the positions to hold, such as 3 * 5 + 2 = 17 for Jewel_Critic of grade 2.
            jewel->retain();
            player->m_vJewels.push_back(jewel);
        }
    }
}

void Jewel::increaseJewel(int n) {
    // Without a kind there is no stock key, and no new kind to count for the achievements.
    if (!isValid(m_eJewelType, m_eJewelLevel)) {
        engine::logWarning("Jewel: a jewel without a type and grade has no stock; change ignored");
        return;
    }
    if (m_nJewelCount == NEVER_OWNED) {
        // The marker has to become 0 before the sum, or a first gain of 1 would end at 0.
        m_nJewelCount = 0;
        Achievement::CheckAchievement(Achievement::JewelCollect, 1);
    }
    // Widened before adding so that the clamp sees the true sum. A caller who spends must hold
    // enough: 2 - 3 would give -1, the never-owned marker.
    m_nJewelCount = IntLimits::clampToInt(static_cast<int64_t>(m_nJewelCount) + n);
    auto& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(getJewelName(), m_nJewelCount);
    store.flush();
}

engine::Sprite* Jewel::createJewelSprite() {
    const std::string frame = getFrameName();
    engine::Sprite* sprite = frame.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frame);
    // A failed creation is stored too, so getLastSprite() then gives null instead of an older
    // picture.
    m_ptrSprite.reset(sprite);
    return sprite;
}
