/*
 * Checks the static Util helpers by calling each with small, hand-computed inputs and comparing
 * the return value, or what arrived at the fake platform, with the expected result. Every test
 * starts from the fixture's SetUp, which plants one sound file, loads the Player singleton and
 * empties the host's call log. The sound tests meet in three pieces of shared state: the battle
 * query in Hooks, the counter Util::s_nSoundPlayingCount and the Player's sound setting. The
 * analytics tests read the ordered list of host calls, so each event and its position count.
 */
#include "core/Hooks.h"
#include "core/Util.h"

#include "CoreFixture.h"
#include "battle/Hero.h"
#include "catalogue/Weapon.h"
#include "core/Player.h"
#include "engine/action/RepeatForever.h"
#include "engine/animation/Animate.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"

#include <climits>
#include <set>

namespace gravok::test {
namespace {

class UtilTest : public CoreFixture {
protected:
    // The base fixture goes first because the asset, the Player and the host used here belong to
    // the environment it prepares. Clearing the host comes last, so calls recorded during set-up
    // cannot show up in the exact call lists the analytics tests compare.
    void SetUp() override {
        CoreFixture::SetUp();
        writeAsset("Audio/hit.ogg", "x");
        Player::getInstance()->Deserialize();
        host().clear();
    }
    // Static because the battle query is a lambda without captures and can read only static state.
    // Changing the flag changes the answer without registering the hook again.
    static bool s_bBattle;
};
bool UtilTest::s_bBattle = false;

TEST_F(UtilTest, RandomStaysInsideItsClosedRange) {
    // A range of one value leaves only that value; a modulo by max - min would divide by zero
    // here.
    EXPECT_EQ(Util::random(5, 5), 5);
    std::set<int> seen;
    // With a fair generator, 200 draws miss one of the two values with a chance of about 2 to the
    // power of -199, so the set shows in practice that both ends are included.
    for (int i = 0; i < 200; ++i)
        seen.insert(Util::random(0, 1));
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    // The eight values from -3 to 4 cross zero, which catches a range calculation that only works
    // for non-negative bounds.
    for (int i = 0; i < 200; ++i) {
        int value = Util::random(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 4);
    }
}

TEST_F(UtilTest, StringReplaceNeverSearchesWhatItInserted) {
    struct Case {
        std::string text, from, to, expected;
    };
    // The search resumes behind the inserted text: in "aaa" each of the three letters becomes
    // "aa", giving six, whereas rereading the insertion would find another "a" forever. An empty
    // search text leaves the string as it is, and an empty replacement deletes, so "abab" without
    // "ab" is empty.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"gun.png", ".png", ".plist", "gun.plist"},
        {"a.png.png", ".png", ".plist", "a.plist.plist"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        Util::StringReplace(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.from << "->" << c.to;
    }
}

TEST_F(UtilTest, SeperateStringKeepsInnerAndLeadingEmptyPiecesButNoTrailingOne) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // A piece is added at each separator, and what follows the last separator is added only when
    // it is not empty. So "1,," gives "1" and one empty piece, "," gives a single empty piece, and
    // an empty text gives none.
    const Case cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1,,3", {"1", "", "3"}},
        {",1", {"", "1"}},
        {"1,2,", {"1", "2"}},
        {"1,,", {"1", ""}},
        {",", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The vector starts with an entry to show that pieces are appended to what the caller
        // already holds and do not replace it.
        std::vector<std::string> out{"kept"};
        Util::SeperateString(c.text, ',', out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }
}

TEST_F(UtilTest, ABattleStartsThreeLimitedSoundsPerSecondAndUnlimitedOnesAlways) {
    s_bBattle = true;
    Hooks::setBattleQuery([] { return s_bBattle; });
    auto& audio = platform().audio();

    // The second pass shows that setting the counter back to zero opens the limit again. Each pass
    // makes five calls and starts four sounds: three limited ones and the unlimited one.
    for (int second = 0; second < 2; ++second) {
        SCOPED_TRACE(second);
        Util::s_nSoundPlayingCount = 0; // the battle's one-second timer
        // The play count keeps growing over both passes, so only the difference within a pass is
        // compared.
        const size_t before = audio.playCount("Audio/hit.ogg");
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(Util::playSound("Audio/hit.ogg", true, false), 0);
        // The fourth limited sound of the second is refused with -1, while the unlimited one right
        // after it still starts although the limit is used up.
        EXPECT_EQ(Util::playSound("Audio/hit.ogg", true, false), -1);
        EXPECT_GT(Util::playSound("Audio/hit.ogg", false, false), 0);
        EXPECT_EQ(audio.playCount("Audio/hit.ogg") - before, 4u);
    }

    s_bBattle = false; // outside a battle the limiter is not consulted
    // The counter is not reset here and the last pass left it used up, so five limited sounds in a
    // row can start only because the battle query now answers false.
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(Util::playSound("Audio/hit.ogg", true, false), 0);
}

TEST_F(UtilTest, WithSoundSwitchedOffNothingPlays) {
    Player::getInstance()->updateSoundEffect(false);
    // The query reports a battle so that the limiter would apply if the call got that far. The
    // counter must still be zero afterwards: a sound that is switched off uses up none of the
    // battle's limit.
    Hooks::setBattleQuery([] { return true; });
    EXPECT_EQ(Util::playSound("Audio/hit.ogg", true, false), -1);
    EXPECT_EQ(Util::playSound("Audio/hit.ogg", false, true), -1);
    EXPECT_EQ(platform().audio().playCount("Audio/hit.ogg"), 0u);
    EXPECT_EQ(Util::s_nSoundPlayingCount, 0);
}

TEST_F(UtilTest, AMissingSoundIsNotStarted) {
    // SetUp wrote only hit.ogg, so this path has no file behind it. The result is the same -1 that
    // a refused sound gives.
    EXPECT_EQ(Util::playSound("Audio/none.ogg", false, false), -1);
}

TEST_F(UtilTest, AnAnimationHoldsTheNumberedFramesTheCacheHasInOrder) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> added;
    // Each frame gets its own width, and its pointer is kept in numeric order so that the
    // animation can later be compared by identity.
    for (int i = 1; i <= 8; ++i) {
        auto* frame = engine::SpriteFrame::create(nullptr, engine::Rect(0.f, 0.f, float(i), 1.f), false, {},
                                                  engine::Size(float(i), 1.f));
        cache.addSpriteFrame(frame, "goblin_walk" + std::to_string(i) + ".png");
        added.push_back(frame);
    }
    // This name begins like frame 10 but does not match it exactly, so it must not be taken for
    // the tenth frame.
    cache.addSpriteFrame(engine::SpriteFrame::create(nullptr, engine::Rect(), false, {}, engine::Size()),
                         "goblin_walk10x.png");

    // Ten frames are asked for and the cache has 1 to 8. The numbers without a frame are skipped,
    // leaving eight entries and no null ones.
    auto* once = dynamic_cast<engine::Animate*>(Util::CreateAnimationAction(10, "goblin_walk", 0.1f, false));
    ASSERT_NE(once, nullptr);
    const auto& frames = once->getAnimation()->getFrames();
    ASSERT_EQ(frames.size(), 8u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].get(), added[i]);

    // A looping request wraps the same kind of Animate in a RepeatForever. The count is also an
    // upper limit: three frames are used although eight are cached.
    auto* forever =
        dynamic_cast<engine::RepeatForever*>(Util::CreateAnimationAction(3, "goblin_walk", 0.1f, true));
    ASSERT_NE(forever, nullptr);
    auto* inner = dynamic_cast<engine::Animate*>(forever->getInnerAction());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getAnimation()->getFrames().size(), 3u);

    auto* none = dynamic_cast<engine::Animate*>(Util::CreateAnimationAction(5, "dragon_fly", 0.1f, false));
    ASSERT_NE(none, nullptr) << "an animation without frames is still an action the caller can run";
    EXPECT_TRUE(none->getAnimation()->getFrames().empty());
}

TEST_F(UtilTest, APressedLookIsForcedAndRemovedOnlyByTheTwoModes) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    for (const char* name : {"tab_normal.png", "tab_pressed.png"})
        cache.addSpriteFrame(engine::SpriteFrame::create(nullptr, engine::Rect(0.f, 0.f, 8.f, 8.f), false, {},
                                                         engine::Size(8.f, 8.f)),
                             name);
    engine::Button* button =
        engine::Button::create("tab_normal.png", "tab_pressed.png", "", engine::Widget::ImageSource::Frame);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getNormalImage(), nullptr);
    ASSERT_NE(button->getPressedImage(), nullptr);
    // Both images are checked in each helper, so a state with both or neither visible counts as
    // neither pressed nor normal.
    auto pressedShown = [&] {
        return button->getPressedImage()->isVisible() && !button->getNormalImage()->isVisible();
    };
    auto normalShown = [&] {
        return !button->getPressedImage()->isVisible() && button->getNormalImage()->isVisible();
    };
    EXPECT_TRUE(normalShown());
    Util::setPressButtonRender(button, Util::SET);
    EXPECT_TRUE(pressedShown());
    // The button is in its pressed look at this point, so treating an unknown mode like RESET
    // would be noticed.
    Util::setPressButtonRender(button, static_cast<Util::SetOrReset>(7));
    EXPECT_TRUE(pressedShown()) << "an unknown mode changes nothing";
    Util::setPressButtonRender(button, Util::RESET);
    EXPECT_TRUE(normalShown());
    // A null button must be accepted; there is nothing to compare, and the test passes by getting
    // through the call.
    Util::setPressButtonRender(nullptr, Util::SET);
}

TEST_F(UtilTest, TickDifferencesStayRightAcrossTheThirtyTwoBitWrap) {
    auto& clock = platform().clock();
    // Two to the power of 32 milliseconds, in seconds: the point at which a 32-bit millisecond
    // count starts again at zero.
    const double wrapSeconds = 4294967.296;
    clock.set(wrapSeconds - 0.25);
    const uint32_t before = Util::getTickCount();
    // A quarter of a second before the wrap the reading is 4294967296 - 250 = 4294967046. Half a
    // second later it is 250, and the unsigned subtraction 250 - 4294967046 wraps around to
    // exactly 500.
    EXPECT_EQ(before, 4294967046u);
    clock.advance(0.5);
    const uint32_t after = Util::getTickCount();
    EXPECT_LT(after, before) << "the reading wrapped";
    EXPECT_EQ(after - before, 500u);
    // This is 2592001500 ms, more than a signed 32-bit integer holds. Single-precision seconds
    // would also be too coarse here, with steps of 0.25 s, to show the 120 ms that follow.
    clock.set(30 * 24 * 3600.0 + 1.5); // a month of uptime
    const uint32_t later = Util::getTickCount();
    clock.advance(0.120);
    EXPECT_EQ(Util::getTickCount() - later, 120u);
}

TEST_F(UtilTest, LeadingIntegerReadsLikeTheCLibraryWithoutOverflow) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading spaces and one sign are accepted, reading stops at the first character that is not a
    // digit, and a text without a number gives 0. Values out of range stop at the limits of int,
    // where a plain multiply-and-add loop would overflow.
    const Case cases[] = {
        {"15", 15},
        {"  7 tips", 7},
        {"-3", -3},
        {"+4x", 4},
        {"", 0},
        {"abc", 0},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::leadingInteger(c.text), c.value) << c.text;
}

TEST_F(UtilTest, FormatNumberPutsOneIntegerIntoALocalisedText) {
    struct Case {
        const char* format;
        int value;
        const char* expected;
    };
    // Only the first %d or %i takes the value, and its flags and width are dropped, so "%+3d" with
    // 7 gives "7". A later %d and other specifiers stay as literal text, which means a translated
    // string cannot make the formatter read an argument that was not passed. "%%" becomes one
    // percent sign.
    const Case cases[] = {
        {"Attack +%d", 12, "Attack +12"}, {"%d%% crit", 5, "5% crit"},   {"%+3d and %d", 7, "7 and %d"},
        {"%s %n %x", 1, "%s %n %x"},      {"no number", 3, "no number"}, {"trailing %", 3, "trailing %"},
        {"%i/%u", -2, "-2/%u"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::formatNumber(c.format, c.value), c.expected) << c.format;
}

TEST_F(UtilTest, AnalyticsEventsReachTheHostWithTheirTexts) {
    Player::getInstance()->upgradeStage(); // stage 2
    Util::logHpMpRecover(true);
    Util::logHpMpRecover(false);
    Util::logJewelInlay(3, 4);
    Util::logJewelBuy(17);
    Util::logLoginAward(6);
    Util::logThrowGrenade();
    Util::logEquippedWeapon(1, 10);
    Util::logEquippedWeapon(7, 2);
    Util::rate();
    // The JNI signature of a method that takes three strings and returns nothing. The host log
    // joins method name, signature and arguments with spaces.
    const std::string sig = " (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V ";
    // The jewel arguments 3 and 4 are reported as the single number 19. Weapon type 7 has no name,
    // so its middle argument is empty and two spaces remain before the 2.
    EXPECT_EQ(host().calls(), (std::vector<std::string>{
                                "flurryLogEvent" + sig + "HP-Recover Stage 2",
                                "flurryLogEvent" + sig + "MP-Recover Stage 2",
                                "flurryLogEvent" + sig + "JewelInlay Jewel 19",
                                "flurryLogEvent" + sig + "JewelBuy Jewel 17",
                                "flurryLogEvent" + sig + "LoginAward Jewel 6",
                                "flurryLogEvent" + sig + "ThrowGrenade Stage 2",
                                "flurryLogEvent" + sig + "Weapon ShotGun 10",
                                "flurryLogEvent" + sig + "Weapon  2",
                                "rate ()V",
                            }));
}

TEST_F(UtilTest, TheEquippedWeaponEventNamesTheHerosCurrentGun) {
    Util::logEquippedWeapon(); // no hero yet: nothing to report
    engine::RefPtr<Hero> hero(Hero::create());
    // The local reference owns the hero and the Player is only pointed at it, so hero has to
    // outlive every call that reads the Player.
    Player::getInstance()->m_ptrHero = hero.get();
    hero->m_ptrWeapon = nullptr;
    Util::logEquippedWeapon(); // a hero without a gun
    engine::RefPtr<Weapon> gun(Weapon::CreateWeapon(Weapon::Rocket_Launcher, 4));
    hero->m_ptrWeapon = gun.get();
    Util::logEquippedWeapon();
    // The Player outlives this test's locals, so it is detached from the hero before they are
    // released.
    Player::getInstance()->m_ptrHero = nullptr;
    // Three calls were made and one event is expected: a missing hero and a missing gun both end
    // the call without an event.
    EXPECT_EQ(host().calls(), std::vector<std::string>{
                                "flurryLogEvent (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V "
                                "Weapon RocketLauncher 4"});
}

TEST_F(UtilTest, WinStageIsSentForTheFirstTwentyStagesAndEveryTenth) {
    // 20 and 21 sit on either side of the first limit, and 30 passes as a multiple of ten. 0 and
    // -10 are also multiples of ten and below 20, so their absence shows that a stage must be
    // positive.
    for (int stage : {1, 20, 21, 25, 30, 0, -10})
        Util::logWinStage(stage);
    const std::string sig = " (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V ";
    EXPECT_EQ(host().calls(), (std::vector<std::string>{"flurryLogEvent" + sig + "WinStage Win 1",
                                                      "flurryLogEvent" + sig + "WinStage Win 20",
                                                      "flurryLogEvent" + sig + "WinStage Win 30"}));
}

TEST_F(UtilTest, EquippedSkillsSendOneEventPerGroupThatHoldsASkill) {
    // The middle group holds three empty names and sends nothing. In the other groups an empty
    // slot is written as "None" and keeps its place, and each name is followed by a plus sign,
    // including the last.
    Util::logEquippedSkill({{"Gatling", "Ice", ""}, {"", "", ""}, {"", "", "Laser"}});
    const std::string sig = " (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V ";
    EXPECT_EQ(host().calls(),
              (std::vector<std::string>{"flurryLogEvent" + sig + "Group-Skills 123 Gatling+Ice+None+",
                                        "flurryLogEvent" + sig + "Group-Skills 123 None+None+Laser+"}));
}

} // namespace
} // namespace gravok::test
