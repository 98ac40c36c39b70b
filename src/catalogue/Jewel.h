// Jewel: one kind and grade of gem: its stock, price, effect, picture and the drop draw of won battles.
#pragma once

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

#include <string>

// The profile keeps 30 of these (type x 5 + grade) and counts the stock on them. A gun's inlaid
// jewel is either one of those or a jewel of its own made when the gun was loaded (then a
// child node of the gun); only its type and grade matter there.
class Jewel : public engine::Node {
public:
    enum JewelType : int {
        Jewel_Life = 0,
        Jewel_Mana = 1,
        Jewel_Strength = 2,
        Jewel_Critic = 3,
        Jewel_HitBack = 4,
        Jewel_Skull = 5,
    };
    enum JewelLevel : int { Jewel_Level_0 = 0, Jewel_Level_1, Jewel_Level_2, Jewel_Level_3, Jewel_Level_4 };
    static constexpr int TYPE_COUNT = 6;
    static constexpr int LEVEL_COUNT = 5;
    static constexpr int MAX_LEVEL = Jewel_Level_4;
    // Stock of a kind the player has never owned.
    static constexpr int NEVER_OWNED = -1;
    // Three of a grade evolve into one of the next.
    static constexpr int EVOLVE_COUNT = 3;

    static constexpr const char* NAME_PREFIX[TYPE_COUNT] = {"Jewel_Life_lv",     "Jewel_Mana_lv",
                                                            "Jewel_Strength_lv", "Jewel_Critic_lv",
                                                            "Jewel_HitBack_lv",  "Jewel_Skull_lv"};
    // Frame names take the grade + 1.
    static constexpr const char* FRAME_PREFIX[TYPE_COUNT] = {"jewel_sm", "jewel_fl", "jewel_ll",
                                                             "jewel_bj", "jewel_jt", "jewel_xx"};
    static constexpr int PRICE[LEVEL_COUNT] = {2, 5, 12, 30, 60}; // crystals
    // Hit-back and skull jewels cost 1.5 times as much (truncated): PRICE * 3 / 2.
    static constexpr int RARE_PRICE_NUMERATOR = 3;
    static constexpr int RARE_PRICE_DENOMINATOR = 2;
    static constexpr int EFFECT_PER_GRADE[TYPE_COUNT] = {4, 20, 5, 2, 20, 1};
    static constexpr int EFFECT_OFFSET[TYPE_COUNT] = {0, 0, 0, 0, 80, 3};
    // The effect multiplier is grade + 1, except for the top grade.
    static constexpr int TOP_GRADE_MULTIPLIER = 6;

    // The drop draw's type: 0..9, 9 is a skull, the rest pair up into the first five types.
    static constexpr int DROP_TYPE_DRAW_MAX = 9;

    static Jewel* create();
    // A jewel of that type and grade; none for a type or grade outside the tables.
    static Jewel* CreateJewel(JewelType type, JewelLevel level);
    static bool isValid(int type, int level);

    JewelType getJewelType() const { return m_eJewelType; }
    JewelLevel getJewelLevel() const { return m_eJewelLevel; }
    // Both 0 for a jewel without a type and grade (one made by create() alone).
    int getPrice() const;
    int getJewelEffect() const;

    // Weight of a dropped jewel's grade at the player's stage, and the sum of grades 0..level.
    static int getAppearWeight(JewelLevel level);
    static int getTotalAppearWeight(JewelLevel level);
    static JewelType getDropType();
    // A new (autoreleased) jewel for a won battle; the caller adds it to the matching stock.
    static Jewel* DropAJewel();

    // The persisted key and the analytics name: prefix + grade ("Jewel_Mana_lv2").
    std::string getJewelName() const;
    // The sprite frame of this type and grade ("jewel_fl3.png").
    std::string getFrameName() const;

    // Reads the stock (absent: never owned). A stored stock below -1 reads as 0 with a log line.
    void Deserialize();
    // Creates, loads and keeps the 30 jewels in the profile's list, type x 5 + grade.
    static void DeserializeJewels();

    int getJewelCount() const { return m_nJewelCount; }
    // Changes the stock by n (negative to spend), writes and flushes it. The first gain of a
    // never-owned kind counts one kind for the achievements. The sum stops at the int limits.
    // A jewel without a type and grade has no stock: nothing changes, one log line.
    void increaseJewel(int n);

    // A new sprite of this jewel's frame, remembered as the last one made; none when the frame
    // is not loaded.
    engine::Sprite* createJewelSprite();
    engine::Sprite* getLastSprite() const { return m_ptrSprite.get(); }

private:
    JewelType m_eJewelType = static_cast<JewelType>(-1);
    int m_nJewelCount = 0;
    JewelLevel m_eJewelLevel = Jewel_Level_0;
    engine::RefPtr<engine::Sprite> m_ptrSprite;
};
