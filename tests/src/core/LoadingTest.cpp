/*
 * Exercises the loading overlay that carries the game between title, main menu and battle, and the
 * lists of textures and armatures that the battle pass asks for. Tests boot a game at a given
 * stage, start a pass by a tap, by a scene's own switch method or by Loading directly, and then
 * step frames until the next scene stands. They watch Loading's static pointer and its way-back
 * flag, which outlive a single scene, together with the sprite frame cache, the audio device and
 * the frame trace. Stepping matters: a pass, its scene change and its transition complete over
 * several frames, so checks are placed between steps.
 */
#include "ScreenFixture.h"

#include "battle/BattleField.h"
#include "catalogue/Achievement.h"
#include "catalogue/Skill.h"
#include "engine/audio/MixingAudioDevice.h"
#include "engine/backend/Clock.h"
#include "engine/base/FrameTrace.h"
#include "engine/resource/Files.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace gravok::test {
namespace {

// Helpers that turn Loading's lists and node tree into values a test can compare. Those that ask
// for battle lists need a booted game, because the answer depends on the player's stage and
// equipped skills.
class LoadingTest : public ScreenFixture {
protected:
    // The profile's hero, as the menu would have made it.
    Hero* giveHero() {
        // The hero is retained before the profile gets it, so it outlives this call. When creation
        // fails the profile is left as it was and the caller gets null, which a test has to assert
        // on.
        Hero* hero = Hero::create();
        if (!hero) return nullptr;
        hero->retain();
        Player::getInstance()->m_ptrHero = hero;
        return hero;
    }
    static bool has(const std::vector<std::string>& files, const std::string& file) {
        return std::find(files.begin(), files.end(), file) != files.end();
    }
    // The monster groups whose every texture the battle pass asks for.
    static std::set<int> groupsAsked() {
        // A group counts only when all of its files are in the list, so a half-requested group is
        // missing from the set and the comparison fails. At stage 1 the result is {0, 1}.
        const std::vector<std::string> textures = Loading::battleTextures();
        std::set<int> groups;
        for (int g = 0; g < Loading::MONSTER_GROUPS; ++g) {
            const auto& group = Loading::s_vBattleFieldMonsterResource[static_cast<size_t>(g)];
            if (std::all_of(group.begin(), group.end(), [&](const std::string& f) { return has(textures, f); }))
                groups.insert(g);
        }
        return groups;
    }
    // Both ends are included: range(0, 1) is {0, 1}.
    static std::set<int> range(int first, int last) {
        std::set<int> out;
        for (int i = first; i <= last; ++i) out.insert(i);
        return out;
    }
    // Looks exactly two levels down, at the children of the overlay's children, and returns the
    // first text found there. Null means that no tip is shown, which one test expects.
    static const engine::Text* tipOf(const Loading* overlay) {
        for (const engine::Node* child : overlay->getChildren())
            for (const engine::Node* inner : child->getChildren())
                if (auto* text = dynamic_cast<const engine::Text*>(inner)) return text;
        return nullptr;
    }
};

TEST_F(LoadingTest, TheBattlePassAsksForTheMonsterGroupsAndAnimationsTheStageBrings) {
    // The rows sit on both sides of a threshold where something is added: 20 and 21 for the laser
    // and group 5, 29 and 30 for the demon, 30 and 31 for group 6.
    struct Case {
        int stage;
        std::set<int> groups;
        bool demon;
        bool laser;
    };
    const Case cases[] = {
        {1, range(0, 1), false, false},    // one kind: groups 0 and 1
        {20, range(0, 4), false, false},
        {21, range(0, 5), false, true},    // the laser beam from stage 21
        {29, range(0, 5), false, true},
        {30, range(0, 5), true, true},     // the demon's effect from stage 30
        {31, range(0, 6), true, true},
        {51, range(0, 8), true, true},     // eight kinds: every group
        {61, range(0, 8), true, true},     // nine kinds: still groups 0 to 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        bootAt(c.stage);
        EXPECT_EQ(groupsAsked(), c.groups);
        const std::vector<std::string> armatures = Loading::battleArmatures();
        EXPECT_EQ(has(armatures, Loading::DEMON_EFFECT_ARMATURE), c.demon);
        EXPECT_EQ(has(armatures, Loading::LASER_ARMATURE), c.laser);
        // The two flags add as 0 or 1, so stage 30 must give the fixed armatures plus two. The
        // exact size also catches a duplicate or an unexpected extra, which the two lookups above
        // would miss.
        EXPECT_EQ(armatures.size(), Loading::s_vBattleFieldArmatures.size() + c.demon + c.laser);
        const std::vector<std::string> textures = Loading::battleTextures();
        // Comparing from the back checks only the tail of the list, whatever number of monster
        // textures precedes it. The list must be at least as long as the battle's own.
        EXPECT_TRUE(std::equal(Loading::s_vBattleFieldResource.rbegin(), Loading::s_vBattleFieldResource.rend(),
                               textures.rbegin()))
            << "the battle's own textures come last";
        // The game is torn down by hand so that the next row can boot at another stage. The test
        // framework calls TearDown once more after the last row, when the game is already gone.
        TearDown();
        game.reset();
    }
}

// Stage 1 is below the stage that brings the laser by itself, so its armature can come only from
// the equipped skill. The check before the loop proves that starting point.
TEST_F(LoadingTest, EitherCannonEquippedBringsTheLaserBeamAtAnyStage) {
    bootAt(1);
    Hero* hero = giveHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(has(Loading::battleArmatures(), Loading::LASER_ARMATURE));
    for (int skill : {Loading::SKILL_LASER_CANNON, Loading::SKILL_POWER_CANNON}) {
        hero->equipSkill(0, 0, Player::getInstance()->m_vSkills[static_cast<size_t>(skill)]);
        EXPECT_TRUE(has(Loading::battleArmatures(), Loading::LASER_ARMATURE)) << skill;
        // The slot is emptied again so that the second cannon is judged alone and not helped by
        // the first.
        hero->unEquipSkill(0, 0);
    }
}

TEST_F(LoadingTest, TheTitlePassBuildsTheOverlayAndReachesTheMenuWithTheSheetsLoaded) {
    bootAt(1);
    Cover* title = cover();
    ASSERT_NE(title, nullptr);
    tapWidget("ButtonPlay");
    Loading* overlay = Loading::s_ptrLoading;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), title);
    EXPECT_EQ(overlay->getLocalZOrder(), Loading::OVERLAY_Z);
    EXPECT_EQ(overlay->getOpacity(), Loading::OVERLAY_OPACITY);
    EXPECT_FALSE(Loading::s_bIsBattleFieldToMainMenu);
    // Backdrops are recognised by their z-order among the title's direct children, not by name.
    size_t backdrops = 0;
    for (engine::Node* child : title->getChildren())
        if (child->getLocalZOrder() == Loading::BACKDROP_Z) ++backdrops;
    EXPECT_EQ(backdrops, 2u) << "the cover picture and the studio logo";

    const engine::Text* tip = tipOf(overlay);
    ASSERT_NE(tip, nullptr);
    // A reverse search limited to position 0 is a prefix test. The prefix is five characters long,
    // so substr(5) leaves the bare tip to be found in the player's list.
    EXPECT_EQ(tip->getText().rfind("Tip: ", 0), 0u);
    const auto& tips = Player::getInstance()->m_vTips;
    EXPECT_NE(std::find(tips.begin(), tips.end(), tip->getText().substr(5)), tips.end());

    // The menu is already the running scene's layer while the slide is under way, so arrival and
    // the end of the transition are awaited separately. The overlay must survive the first and be
    // gone after the second.
    ASSERT_TRUE(stepUntil([] { return layerOf<MainMenu>(running()) != nullptr; }, 120));
    EXPECT_TRUE(engine::Director::getInstance().isInTransition()) << "the menu slides in";
    EXPECT_NE(Loading::s_ptrLoading, nullptr) << "the overlay stays with the title until the slide ends";
    ASSERT_TRUE(stepUntil([] { return !engine::Director::getInstance().isInTransition(); }, 60));
    EXPECT_EQ(Loading::s_ptrLoading, nullptr);
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"Weapon/Weapon.plist", "MainMenu/MainMenu0.plist", "Hero/Buff/BuffEffect.plist"})
        EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded(sheet)) << sheet;
}

// Reading and decoding a file is what made a screen's first frame late on the desktop: the menu
// and the battle are built from what their pass fetched. The frame trace notes every file read
// on the main thread (a picture decoded, a sheet read, a sound decoded); the frames that build
// the menu and that start the battle must note none.
TEST_F(LoadingTest, TheScreensAPassLeadsToAreBuiltWithoutReadingAFile) {
    bootAt(1);
    game->platform().audio().startRendering(engine::MixingAudioDevice::SAMPLE_RATE, {});  // sounds decode too
    engine::ManualClock clock;
    engine::FrameTrace::start(&clock);
    // What each frame read, from the frame the condition first holds on, for `frames` frames.
    auto readsFrom = [this](const std::function<bool()>& reached, int frames) {
        std::vector<std::string> reads;
        bool started = false;
        // The 600 frames bound the wait, so a condition that never holds fails the check after the
        // loop instead of hanging. Counting starts on the very frame where the condition first
        // holds, since that frame did the building. If it holds at i = 100 with 60 frames asked,
        // frames 100 to 159 are judged.
        for (int i = 0; i < 600 && frames > 0; ++i) {
            game->stepFrames(1);
            // The trace is taken on every frame, including those before the start, so the reads
            // the pass itself makes are dropped and not charged to the new screen.
            const auto entries = engine::FrameTrace::take();
            // Once set, this stays set: a condition that stops holding later does not interrupt
            // the count.
            started = started || reached();
            if (!started) continue;
            --frames;
            for (const auto& entry : entries)
                if (entry.what.rfind("decode", 0) == 0 || entry.what.rfind("sheet", 0) == 0) reads.push_back(entry.what);
        }
        EXPECT_TRUE(started);
        return reads;
    };
    game->stepFrames(1);  // the title shows for a frame before anyone can tap it
    tapWidget("ButtonPlay");
    EXPECT_EQ(readsFrom([] { return MainMenu::s_ptrMainMenu != nullptr; }, 60), std::vector<std::string>{})
        << "the menu's construction and its slide-in";
    ASSERT_NE(MainMenu::s_ptrMainMenu, nullptr);
    MainMenu::s_ptrMainMenu->toBattleFieldScene();
    EXPECT_EQ(readsFrom([] { return BattleField::s_ptrBattleField != nullptr; }, 300), std::vector<std::string>{})
        << "the battle's construction and its first five seconds";
    // What a battle may show later without a pass: the achievement prompt, its sound.
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded(Achievement::PROMPT_SHEET));
    EXPECT_TRUE(game->platform().audio().mix()->isLoaded(engine::Files::getInstance().fullPathForFilename(Achievement::PROMPT_SOUND)));
    engine::FrameTrace::stop();
}

// Both taps must land on a node and yet do nothing: no rate call reaches the host and the sound
// setting stays on. The host's record is cleared first so that the count covers these taps alone.
TEST_F(LoadingTest, TouchesDuringLoadingEndOnTheOverlay) {
    bootAt(1);
    tapWidget("ButtonPlay");
    ASSERT_NE(Loading::s_ptrLoading, nullptr);
    game->host().clear();
    // Headless, the pass ends within a few frames: the taps come before the next step.
    ASSERT_TRUE(game->tapNode("ButtonRate"));
    ASSERT_TRUE(game->tapNode("ButtonSound"));
    EXPECT_EQ(game->host().count("rate"), 0u);
    EXPECT_TRUE(Player::getInstance()->SoundEffect());
}

// The overlay's callbacks are called by hand. With an extra full report, a pass waiting for an
// exact total would overshoot and hang; with one texture short and three reports, a pass counting
// reports as textures would finish early. The first two rows must reach the menu, the last must
// not.
TEST_F(LoadingTest, EveryAnswerCountsOnceSoAnExtraFullReportNeitherHangsNorHurries) {
    bootAt(1);
    const int textures = static_cast<int>(Loading::s_vMainMenuResource.size());
    struct Case {
        int texturesArrived;
        int fullReports;
        bool done;
    };
    for (const Case& c : {Case{textures, 1, true}, Case{textures, 2, true}, Case{textures - 1, 3, false}}) {
        SCOPED_TRACE(std::to_string(c.texturesArrived) + " textures, " + std::to_string(c.fullReports) + " reports");
        // Each row starts on an empty scene, so a menu reached by the previous row cannot satisfy
        // this row's check. The step lets the replacement take effect.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        game->stepFrames(1);
        engine::Layer* layer = engine::Layer::create();
        running()->addChild(layer);
        Loading* overlay = Loading::create();
        layer->addChild(overlay);
        for (int i = 0; i < c.fullReports; ++i) overlay->armatureInMainMenuLoaded(1.f);
        // A partial report arriving after the full one must neither count as an answer nor take
        // the full one back.
        overlay->armatureInMainMenuLoaded(0.5f);
        // Null is passed for the texture, and it still has to count as an arrival.
        for (int i = 0; i < c.texturesArrived; ++i) overlay->mainmenuResourceLoaded(nullptr);
        game->stepFrames(2);  // the menu is built on one frame and slides in on the next
        EXPECT_EQ(layerOf<MainMenu>(running()) != nullptr || engine::Director::getInstance().isInTransition(), c.done);
        game->stepSeconds(0.5f);
    }
}

// An empty tip list must still produce an overlay, only without a text in it; picking a tip has to
// cope with having none.
TEST_F(LoadingTest, WithoutTipsTheOverlayShowsNone) {
    bootAt(1);
    Player::getInstance()->m_vTips.clear();
    Loading::loading(Loading::TITLE_TO_MAIN_MENU, cover());
    ASSERT_NE(Loading::s_ptrLoading, nullptr);
    EXPECT_EQ(tipOf(Loading::s_ptrLoading), nullptr);
}

// Makes the round trip from menu to battle and back in one game, because the way-back flag is
// about the order of passes: false after entering the battle, true as soon as the battle is left,
// and still true once the menu stands.
TEST_F(LoadingTest, TheMenuPassReachesTheBattleWithItsSheetsAndTheBattlePassMarksTheWayBack) {
    bootAt(1);
    engine::Director::getInstance().replaceScene(MainMenu::createScene());
    game->stepSeconds(0.5f);
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    ASSERT_NE(menu, nullptr);
    menu->toBattleFieldScene();
    ASSERT_NE(Loading::s_ptrLoading, nullptr);
    EXPECT_EQ(Loading::s_ptrLoading->getParent(), menu);
    EXPECT_EQ(Loading::s_ptrLoading->m_eKind, Loading::MAIN_MENU_TO_BATTLE);
    EXPECT_EQ(Loading::s_ptrLoading->m_nMonsterTextures, 2) << "stage 1: the zombie's and the goblin's";
    ASSERT_TRUE(stepUntil([] { return BattleField::s_ptrBattleField != nullptr; }, 120));
    EXPECT_FALSE(engine::Director::getInstance().isInTransition()) << "no transition into the battle";
    EXPECT_EQ(Loading::s_ptrLoading, nullptr);
    EXPECT_FALSE(Loading::s_bIsBattleFieldToMainMenu);
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"ControlButton/HeroControl.plist", "Monster/zombie/zombie.plist", "Monster/goblin/goblin.plist"})
        EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded(sheet)) << sheet;
    // The ghost's sheet shows that the pass loads by stage: at stage 1 only the two monster kinds
    // named above are fetched.
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded("Monster/ghost/monster_ghost.plist"));
    EXPECT_GE(game->platform().audio().count(engine::RecordingAudioDevice::Op::PreloadEffect), 1u);

    BattleField::s_ptrBattleField->leaveBattle();
    ASSERT_NE(Loading::s_ptrLoading, nullptr);
    EXPECT_EQ(Loading::s_ptrLoading->m_eKind, Loading::BATTLE_TO_MAIN_MENU);
    EXPECT_TRUE(Loading::s_bIsBattleFieldToMainMenu);
    ASSERT_TRUE(stepUntil([] { return MainMenu::s_ptrMainMenu != nullptr && !engine::Director::getInstance().isInTransition(); }, 180));
    EXPECT_TRUE(Loading::s_bIsBattleFieldToMainMenu) << "until the next switch sets it again";
}

} // namespace
} // namespace gravok::test
