/*
 * Checks the monster figures and pictures: hit points, damage, appearance weights, frame numbering
 * and the foot anchors that stand a figure on its position. Most rules are tested twice, first as
 * plain functions of MonsterCatalogue with the inputs passed in, then through a created Monster
 * that supplies kind, boss flag, state and facing itself. The picture tests load the real sprite
 * sheets into the shared frame cache first, so they also fail when the packed art and the tables
 * drift apart. Expected values are written out as case tables, with rows at the limits of int.
 */
#include <climits>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "battle/Monster.h"
#include "catalogue/MonsterCatalogue.h"
#include "engine/animation/Animation.h"
#include "engine/resource/SpriteFrameCache.h"

namespace gravok::test {
namespace {

using Kind = Monster::MonsterType;

// Adds sheet loading and access to the sprite frame cache to the shared catalogue fixture. The
// cache is a single shared instance, so frames loaded here are the ones Monster finds when it
// builds its pictures.
class MonsterTest : public CatalogueFixture {
protected:
    void useScriptedRandom() { game().useScriptedRandom(); }
    static engine::SpriteFrameCache& frames() { return engine::SpriteFrameCache::getInstance(); }
    // Returns void because the fatal assertion inside it needs a function without a result. A
    // sheet that fails to load is named in the message and ends the loading there.
    void loadSheets(const std::vector<std::string>& plists) {
        for (const auto& plist : plists) ASSERT_TRUE(frames().addSpriteFramesWithFile(plist)) << plist;
    }
    // The monster sheets of the pack: every kind, the projectile bursts and the blood splashes.
    void loadAllMonsterSheets() {
        // A kind or effect drawn from a new sheet needs that sheet added here, or the tests that
        // look up frames by name fail for it.
        loadSheets({"Monster/zombie/zombie.plist", "Monster/goblin/goblin.plist", "Monster/ghost/monster_ghost.plist",
                    "Monster/vampire/monster_vampire.plist", "Monster/naga/monster_naga.plist",
                    "Monster/naga/naga_effect.plist", "Monster/laser/monster_laser1.plist",
                    "Monster/laser/monster_laser2.plist", "Monster/boss/monster_boss1.plist",
                    "Monster/boss/monster_boss2.plist", "Monster/dragon/monster_dragon1.plist",
                    "Monster/dragon/monster_dragon2.plist", "Monster/dragon/dragon_effect.plist",
                    "Monster/iceDragon/ice_effect.plist", "Battle/bleeding.plist"});
    }
};

// Pins exact whole numbers, so a change in the precision or order of the arithmetic can fail a row
// even when the formula stays the same.
TEST_F(MonsterTest, HitPointsGrowWithTheStageInSinglePrecision) {
    struct Case {
        Kind kind;
        int stage, hp;
    };
    // The goblin rows show the growth, 288 at stage 1 and 529 at stage 10. The last two show that
    // a result outside int ends at INT_MAX or INT_MIN.
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, 1, 160},  {Monster::MONSTER_GOBLIN, 1, 288},
        {Monster::MONSTER_GOBLIN, 10, 529}, {Monster::MONSTER_DEMON, 100, 9864},
        // Stored stages far out of range give the limits, never undefined behaviour.
        {Monster::MONSTER_DRAGON, 2000000000, INT_MAX}, {Monster::MONSTER_ZOMBIE, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(MonsterCatalogue::hitPoints(c.kind, c.stage), c.hp) << c.kind << "@" << c.stage;
}

// Damage takes two stages: the one asked about and the one the player has reached. They differ in
// a few rows, to show which part of the result follows which.
TEST_F(MonsterTest, DamageByStageBossAndThePlayersStage) {
    struct Case {
        Kind kind;
        bool boss;
        int stage, playerStage, damage;
    };
    // Rounding to a whole number comes after the doubling for a boss: the dragon at stage 11 does
    // 28, but as a boss 57, not 56. At the cap, the zombie's 1300 becomes 5200 for a boss demon,
    // twice for the kind and twice for the boss.
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, false, 2, 2, 6},
        {Monster::MONSTER_DEMON, false, 2, 2, 13},
        {Monster::MONSTER_DRAGON, false, 10, 10, 24},
        {Monster::MONSTER_DRAGON, false, 11, 11, 28},
        {Monster::MONSTER_DRAGON, true, 11, 11, 57},
        {Monster::MONSTER_GHOST, false, 100, 100, 152},
        // The late-game multiplier follows the player's stage, not the argument.
        {Monster::MONSTER_ZOMBIE, false, 5, 20, 10},
        {Monster::MONSTER_ZOMBIE, false, 5, 5, 8},
        // The base stops at 1000 from stage 1659; a boss doubles it after the cap.
        {Monster::MONSTER_ZOMBIE, false, 1658, 1658, 1298},
        {Monster::MONSTER_ZOMBIE, false, 1659, 1659, 1300},
        {Monster::MONSTER_ZOMBIE, false, 2000000000, 2000000000, 1300},
        {Monster::MONSTER_DEMON, true, 100000, 100000, 5200},
        {Monster::MONSTER_DEMON, true, INT_MIN, 20, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonsterCatalogue::damage(c.kind, c.boss, c.stage, c.playerStage), c.damage)
            << c.kind << (c.boss ? " boss" : "") << "@" << c.stage;
    // The first stage hurts by 1, boss or not, whatever the kind.
    for (int kind = 0; kind < Monster::KIND_COUNT; ++kind)
        for (bool boss : {false, true}) EXPECT_EQ(MonsterCatalogue::damage(static_cast<Kind>(kind), boss, 1, 1), 1);
}

TEST_F(MonsterTest, AMonsterReadsItsKindsRowAndItsBossFlag) {
    // Set before the monsters are made, so that the boss dragon's damage at stage 11 matches the
    // row for stage 11 and player stage 11 in the damage test, 57.
    atStage(11);
    Monster* zombie = Monster::create(Monster::MONSTER_ZOMBIE, false);
    // The same kind with and without the flag, so the difference in attack rate, 80 against 90,
    // can come from the flag alone.
    Monster* bossZombie = Monster::create(Monster::MONSTER_ZOMBIE, true);
    Monster* dragon = Monster::create(Monster::MONSTER_DRAGON, true);
    ASSERT_TRUE(zombie && bossZombie && dragon);
    EXPECT_EQ(zombie->getAttackRatePercent(), 80);
    EXPECT_EQ(bossZombie->getAttackRatePercent(), 90);
    EXPECT_EQ(dragon->getDamage(11), 57);
    EXPECT_EQ(dragon->getHP(1), 960);
    EXPECT_EQ(dragon->getAttackDistanceInPixelUnit(), 410);
    EXPECT_EQ(dragon->getMoveSpeedInPixelUnit(), 180);
    EXPECT_EQ(dragon->getUnlockGameStage(), 40);
    EXPECT_EQ(dragon->getKeepAwayDistance(), 100);
    // A kind past the end of the tables gives null instead of reading beyond a row.
    EXPECT_EQ(Monster::create(static_cast<Kind>(9), false), nullptr);
    // Collects the digits of the close-combat kinds, so one comparison covers both those that are
    // and those that are not: kinds 0, 2 and 6. It relies on kind numbers having one digit.
    std::string closeCombat;
    for (int kind = 0; kind < Monster::KIND_COUNT; ++kind)
        if (MonsterCatalogue::isCloseCombatKind(static_cast<Kind>(kind))) closeCombat += std::to_string(kind);
    EXPECT_EQ(closeCombat, "026");
}

TEST_F(MonsterTest, WeightsAndTheWeightedChoiceOfAKind) {
    // Running sums of the weights in kind order. Neighbours differ by one kind's weight: 406 - 340
    // = 66 is the vampire's, checked below.
    const int cumulative[] = {200, 300, 340, 406, 461, 473, 478, 482, 486};
    for (int kind = 0; kind < Monster::KIND_COUNT; ++kind)
        EXPECT_EQ(Monster::getTotalAppearWeight(static_cast<Kind>(kind)), cumulative[kind]) << kind;
    EXPECT_EQ(Monster::getAppearWeight(Monster::MONSTER_VAMPIRE), 66);

    struct Case {
        int kinds, draw;
        Kind chosen;
    };
    // The first number is how many kinds may appear, counted from the start of the list, and the
    // second is the draw. A draw equal to a running sum still belongs to that kind: 200 is a
    // zombie and 201 a goblin, 473 a laser and 474 a demon.
    const Case cases[] = {
        {1, 0, Monster::MONSTER_ZOMBIE},   {1, 200, Monster::MONSTER_ZOMBIE},
        {2, 200, Monster::MONSTER_ZOMBIE}, {2, 201, Monster::MONSTER_GOBLIN},
        {9, 473, Monster::MONSTER_LASER},  {9, 474, Monster::MONSTER_DEMON},
        {9, 486, Monster::MONSTER_ICE_DRAGON},
    };
    for (const Case& c : cases) EXPECT_EQ(MonsterCatalogue::kindForDraw(c.kinds, c.draw), c.chosen) << c.kinds << "/" << c.draw;

    // The draw spans 0 to the total inclusive: the scripted source's numbers land on the ends.
    load();
    // The numbers are used in the order they are pushed, one for each choice below: 0 and 300 are
    // the two ends for two kinds, and 486 is the top end for nine.
    useScriptedRandom();
    game().scripted().push(0);
    game().scripted().push(300);
    game().scripted().push(486);
    EXPECT_EQ(Monster::chooseKindByWeight(2), Monster::MONSTER_ZOMBIE);
    EXPECT_EQ(Monster::chooseKindByWeight(2), Monster::MONSTER_GOBLIN);
    EXPECT_EQ(Monster::chooseKindByWeight(9), Monster::MONSTER_ICE_DRAGON);
}

// Most sequences number their frames 1, 2, 3 and so on. Two four-frame sequences do not, and the
// exception depends on both the pattern and the count, so both are passed to frameNumberAt.
TEST_F(MonsterTest, FrameNumbersAndTheTwoFourFrameExceptions) {
    struct Case {
        const char* pattern;
        int frameCount;
        std::vector<std::string> names;
    };
    // The first row picks 1, 6, 7 and 8, the second starts at 3. The others count from 1 and cover
    // zero padding and a space in the name; in the blood row the 1 before the conversion is plain
    // text, so frame 1 ends in 10001.
    const Case cases[] = {
        {"jiguangxiaoboss_gongji_0000_%d.png", 4,
         {"jiguangxiaoboss_gongji_0000_1.png", "jiguangxiaoboss_gongji_0000_6.png",
          "jiguangxiaoboss_gongji_0000_7.png", "jiguangxiaoboss_gongji_0000_8.png"}},
        {"explode1-000%d.png", 4, {"explode1-0003.png", "explode1-0004.png", "explode1-0005.png", "explode1-0006.png"}},
        {"luodi_baozha00%02d.png", 3, {"luodi_baozha0001.png", "luodi_baozha0002.png", "luodi_baozha0003.png"}},
        {"monster_xue3_1%04d.png", 2, {"monster_xue3_10001.png", "monster_xue3_10002.png"}},
        {"gebulin_beiji xuanfu_0000_%d.png", 4,
         {"gebulin_beiji xuanfu_0000_1.png", "gebulin_beiji xuanfu_0000_2.png", "gebulin_beiji xuanfu_0000_3.png",
          "gebulin_beiji xuanfu_0000_4.png"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // Positions count from 1, not 0, and frameNumberAt turns a position into the number used
        // in the file name.
        for (int i = 1; i <= c.frameCount; ++i)
            names.push_back(MonsterCatalogue::frameName(c.pattern, MonsterCatalogue::frameNumberAt(c.pattern, c.frameCount, i)));
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    // Only the first conversion is filled, and nothing else in a name is read as one.
    EXPECT_EQ(MonsterCatalogue::frameName("a%s%d%d.png", 7), "a%s7%d.png");

    // The laser's attack uses all eight of the frames its hurt sequence picks from.
    loadSheets({"Monster/laser/monster_laser1.plist", "Monster/laser/monster_laser2.plist", "Battle/bleeding.plist"});
    struct AnimationCase {
        const char* pattern;
        int frameCount;
        std::vector<int> numbers;
    };
    // The same laser pattern appears with four and with eight frames: four gives the picked
    // numbers, eight the plain run from 1 to 8.
    const AnimationCase animations[] = {
        {"jiguangxiaoboss_gongji_0000_%d.png", 4, {1, 6, 7, 8}},
        {"jiguangxiaoboss_gongji_0000_%d.png", 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"explode1-000%d.png", 4, {3, 4, 5, 6}},
    };
    for (const AnimationCase& a : animations) {
        engine::Animation* animation = Monster::createAnimation(a.frameCount, a.pattern);
        ASSERT_NE(animation, nullptr);
        // Fatal, because the loop below indexes the frames by the expected count.
        ASSERT_EQ(animation->getFrameCount(), a.numbers.size()) << a.pattern;
        for (size_t i = 0; i < a.numbers.size(); ++i)
            EXPECT_EQ(animation->getFrames()[i].get(), frames().getSpriteFrameByName(MonsterCatalogue::frameName(a.pattern, a.numbers[i])))
                << a.pattern << " " << i;
        // A twelfth of a second a frame, about 12 frames a second.
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.083f);
    }
}

// Gathers the sequences from the tables first and then looks up each frame by name, using the same
// numbering as the animations. A wrong count, a misspelt pattern or a picture missing from the
// pack is reported with the name that was not found.
TEST_F(MonsterTest, EveryFrameTheCatalogueNamesIsInTheMonsterSheets) {
    loadAllMonsterSheets();
    std::vector<MonsterCatalogue::FramePattern> patterns;
    for (int kind = 0; kind < Monster::KIND_COUNT; ++kind) {
        const auto& a = Monster::ANIMATIONS[kind];
        // Walk, idle and attack carry their own frame counts, while hurt, die and fall keep
        // pattern and count in two parallel arrays. Both arrays must be indexed with the same
        // kind, or a pattern is checked against another kind's count.
        patterns.insert(patterns.end(), {a.walk, a.idle, a.attack,
                                         {Monster::m_pMonsterBeAttackedPic[kind], Monster::m_beAttackedFrameNum[kind]},
                                         {Monster::m_pMonsterDiePic[kind], Monster::m_dieFrameNum[kind]},
                                         {Monster::m_pMonsterFallPic[kind], Monster::m_fallFrameNum[kind]}});
        // A null pattern marks a kind without a projectile burst. It has to be skipped, as there
        // is no name to build from it.
        if (Monster::PROJECTILE_EXPLOSION[kind].pattern) patterns.push_back(Monster::PROJECTILE_EXPLOSION[kind]);
        // The single picture of the kind is a complete file name, not a pattern, so it is looked
        // up as it stands.
        EXPECT_NE(frames().getSpriteFrameByName(Monster::m_pMonsterPic[kind]), nullptr) << Monster::m_pMonsterPic[kind];
    }
    for (const auto& splash : Monster::BLOOD_SPLASH) patterns.push_back(splash);
    for (const auto& p : patterns)
        for (int i = 1; i <= p.frames; ++i) {
            const std::string name = MonsterCatalogue::frameName(p.pattern, MonsterCatalogue::frameNumberAt(p.pattern, p.frames, i));
            EXPECT_NE(frames().getSpriteFrameByName(name), nullptr) << name;
        }
}

// The tables hold foot points in pixels from the left and top edges, while an anchor is a fraction
// from the left and bottom. On a frame of 200 by 250, the zombie's walk point 51, 138 becomes 51 /
// 200 = 0.255 and 1 - 138 / 250 = 0.448; facing left, x becomes 0.745 and y stays.
TEST_F(MonsterTest, FootAnchorsFromTheTablesMirroredForAMonsterFacingLeft) {
    const engine::Size frame{200.f, 250.f};
    struct Case {
        Kind kind;
        Monster::AnchorColumn column;
        float ax, ay;
    };
    // Anchors are not held to the range 0 to 1: the vampire's dying x is 202 / 200 = 1.01, and the
    // ice dragon's hurt y is 1 - 279 / 250 = -0.116, just below the frame. The factors 0.83 and
    // 0.98 scale x before it is mirrored.
    const Case cases[] = {
        {Monster::MONSTER_ZOMBIE, Monster::ANCHOR_WALK, 51.f / 200.f, 1.f - 138.f / 250.f},
        {Monster::MONSTER_VAMPIRE, Monster::ANCHOR_DIE, 202.f / 200.f, 1.f - 181.f / 250.f},
        {Monster::MONSTER_GHOST, Monster::ANCHOR_ATTACK, 115.f / 200.f * 0.83f, 1.f - 233.f / 250.f},
        {Monster::MONSTER_ICE_DRAGON, Monster::ANCHOR_HURT, 165.f / 200.f * 0.98f, 1.f - 279.f / 250.f},
    };
    for (const Case& c : cases) {
        const engine::Vec2 right = MonsterCatalogue::footAnchor(c.kind, c.column, frame, true);
        const engine::Vec2 left = MonsterCatalogue::footAnchor(c.kind, c.column, frame, false);
        EXPECT_FLOAT_EQ(right.x, c.ax) << c.kind;
        EXPECT_FLOAT_EQ(right.y, c.ay) << c.kind;
        EXPECT_FLOAT_EQ(left.x, 1.f - c.ax) << c.kind;
        EXPECT_FLOAT_EQ(left.y, c.ay) << c.kind;
    }
    // A frame without a size (a missing picture) stands on its bottom middle.
    const engine::Vec2 none = MonsterCatalogue::footAnchor(Monster::MONSTER_DRAGON, Monster::ANCHOR_IDLE, {}, false);
    EXPECT_FLOAT_EQ(none.x, 0.5f);
    EXPECT_FLOAT_EQ(none.y, 0.f);
}

// Each figure in the pack is trimmed to itself: it must stand, centred, with its lowest pixel
// on the point the anchoring puts on the monster's position (the ghost's and the dragons'
// scaled anchors included), or the monster floats beside its shadow.
TEST_F(MonsterTest, EveryPackedFigureStandsOnTheAnchorItIsDrawnAt) {
    loadAllMonsterSheets();
    for (int k = 0; k < Monster::KIND_COUNT; ++k) {
        const auto kind = static_cast<Kind>(k);
        const auto& a = Monster::ANIMATIONS[k];
        // Must keep the order of AnchorColumn, since the index is cast to a column below. Two
        // entries swapped would compare a figure with the foot point of another state.
        const char* patterns[Monster::ANCHOR_COLUMNS] = {a.idle.pattern, a.walk.pattern, a.attack.pattern,
                                                         Monster::m_pMonsterBeAttackedPic[k],
                                                         Monster::m_pMonsterDiePic[k]};
        for (int column = 0; column < Monster::ANCHOR_COLUMNS; ++column) {
            const std::string name = MonsterCatalogue::frameName(patterns[column], 1);
            SCOPED_TRACE(name);
            engine::SpriteFrame* frame = frames().getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr);
            const engine::Size full = frame->getOriginalSize();
            // A frame packed on its side has the width and height of its rectangle exchanged;
            // swapping them back gives the size of the upright figure. Without this the lowest
            // pixel of a rotated frame would be worked out from its width.
            const engine::Size trimmed = frame->isRotated()
                                             ? engine::Size{frame->getRect().size.height, frame->getRect().size.width}
                                             : frame->getRect().size;
            const engine::Vec2 anchor =
                MonsterCatalogue::footAnchor(kind, static_cast<Monster::AnchorColumn>(column), full, true);
            // In frame pixels: x from the left edge, y from the top edge.
            const float figureMiddle = full.width / 2.f + frame->getOffset().x;
            // The offset runs from the middle of the full frame to the middle of the trimmed
            // figure, with y pointing up, so it is subtracted here. In a frame 250 high, a figure
            // 200 high with offset -10 ends at 125 + 10 + 100 = 235 from the top.
            const float figureBottom = full.height / 2.f - frame->getOffset().y + trimmed.height / 2.f;
            // One pixel of slack allows for figures whose trimmed width or height is odd, where
            // the middle falls on half a pixel.
            EXPECT_NEAR(figureMiddle, anchor.x * full.width, 1.f);
            EXPECT_NEAR(figureBottom, (1.f - anchor.y) * full.height, 1.f);
        }
    }
}

// Multiplying an anchor by the size of the frame shown turns it back into table pixels, so the
// checks hold whatever size the packed frame has. The monster is taken through attack and dying in
// turn, because each state picks its own foot point.
TEST_F(MonsterTest, SetFirstFrameStandsThePacksFramesOnTheirFootPoints) {
    load();
    loadSheets({"Monster/zombie/zombie.plist", "Monster/ghost/monster_ghost.plist"});
    Monster* zombie = Monster::create(Monster::MONSTER_ZOMBIE, false);
    ASSERT_NE(zombie, nullptr);
    // At creation: the first walk frame on the walk foot point.
    engine::Sprite* sprite = zombie->getSprite();
    const engine::Size walk = sprite->getContentSize();
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x * walk.width, 51.f);
    EXPECT_FLOAT_EQ((1.f - sprite->getAnchorPoint().y) * walk.height, 138.f);

    engine::Node* shadow = zombie->getShadow();
    ASSERT_NE(shadow, nullptr);
    zombie->setPosition(300.f, 120.f);
    // An offset that no reset would produce, so it shows below whether setFirstFrame moved the
    // sprite.
    sprite->setPosition(4.f, 9.f);
    // setFirstFrame is given a pattern and a frame number but neither state nor facing. Both have
    // to be set on the monster beforehand, or the frame is anchored for the old ones.
    zombie->setState(Monster::STATE_ATTACK);
    zombie->setFacingRight(false);
    zombie->setFirstFrame(Monster::ANIMATIONS[Monster::MONSTER_ZOMBIE].attack.pattern, 3);
    const engine::Size attack = sprite->getContentSize();
    // The monster takes over the size of the frame its sprite shows, so the two stay equal after a
    // change of picture.
    EXPECT_EQ(zombie->getContentSize(), attack);
    // Facing left, the foot point is measured from the right edge, hence 1 minus the anchor: 97
    // pixels from the right and 157 from the top.
    EXPECT_FLOAT_EQ((1.f - sprite->getAnchorPoint().x) * attack.width, 97.f);
    EXPECT_FLOAT_EQ((1.f - sprite->getAnchorPoint().y) * attack.height, 157.f);
    // Only the first frame puts the sprite back on the feet and brings the shadow along.
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(4.f, 9.f));
    zombie->setState(Monster::STATE_DYING);
    zombie->setFirstFrame(Monster::m_pMonsterDiePic[Monster::MONSTER_ZOMBIE], 1);
    // The sprite's position is relative to the monster, so zero puts it back on the feet; the
    // shadow is given the monster's own position, 300, 120.
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(0.f, 0.f));
    EXPECT_EQ(shadow->getPosition(), engine::Vec2(300.f, 120.f));
    EXPECT_FLOAT_EQ((1.f - sprite->getAnchorPoint().x) * sprite->getContentSize().width, 69.f);
    EXPECT_FLOAT_EQ((1.f - sprite->getAnchorPoint().y) * sprite->getContentSize().height, 158.f);

    // A floating ghost falls through its hurt frames on the hurt column, and stays where the
    // knock-up has thrown its sprite.
    Monster* ghost = Monster::create(Monster::MONSTER_GHOST, false);
    ASSERT_NE(ghost, nullptr);
    ghost->getSprite()->setPosition(0.f, 40.f);
    ghost->setFacingRight(true);
    // Floating is the exception to the reset: this is frame 1, yet the sprite must keep its height
    // of 40. Otherwise a monster thrown into the air would drop to the ground as its fall sequence
    // begins.
    ghost->setState(Monster::STATE_FLOATING);
    ghost->setFirstFrame(Monster::m_pMonsterFallPic[Monster::MONSTER_GHOST], 1);
    const engine::Size hurt = ghost->getSprite()->getContentSize();
    // The ghost's factor of 0.83 applies to x alone, so x is compared as a scaled fraction while y
    // still converts straight back to 190 pixels.
    EXPECT_FLOAT_EQ(ghost->getSprite()->getAnchorPoint().x, 84.f / hurt.width * 0.83f);
    EXPECT_FLOAT_EQ((1.f - ghost->getSprite()->getAnchorPoint().y) * hurt.height, 190.f);
    EXPECT_EQ(ghost->getSprite()->getPosition(), engine::Vec2(0.f, 40.f));
}

} // namespace
} // namespace gravok::test
