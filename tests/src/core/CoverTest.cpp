/*
 * Runs the title screen in a headless game and checks its layout, language, sound switches, host
 * calls, back key and start button. Each test boots first, takes the title from cover() and then
 * acts through taps or key presses, as a player would. Results are read from the recording audio
 * device, the fake host, the stored profile and the director. A pointer to the title or its
 * widgets belongs to one boot, so tests that reset or restart the game fetch the title again
 * before using it.
 */
#include "ScreenFixture.h"

#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "menu/MainMenu.h"

namespace gravok::test {
namespace {

using Op = engine::RecordingAudioDevice::Op;

class CoverTest : public ScreenFixture {
protected:
    engine::RecordingAudioDevice& audio() { return game->platform().audio(); }
    size_t titleMusicPlays() { return audio().playCount(Cover::TITLE_MUSIC); }
    size_t buttonSounds() { return audio().playCount(Cover::BUTTON_SOUND); }
    // Compares the picture really displayed with the named frame in the cache. A missing view or
    // sprite counts as not showing it, so the test fails without a crash.
    static bool shows(const engine::ImageView* view, const char* frame) {
        return view && view->getSprite() &&
               view->getSprite()->isFrameDisplayed(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame));
    }
    static bool shows(engine::Button* button, const char* frame) {
        // The button's normal image is a general node, so it has to be cast to a sprite before its
        // frame can be asked for.
        auto* normal = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
        return normal && normal->isFrameDisplayed(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame));
    }
};

TEST_F(CoverTest, TheTitleIsTheFirstSceneWithItsWidgetsPlacedAndItsMusicPlaying) {
    bootAt(1);
    Cover* title = cover();
    ASSERT_NE(title, nullptr);
    // The widgets have different types, so they are turned into plain addresses to go through one
    // loop. A missing one means the layout no longer has a widget the title looks for.
    for (const void* field : {static_cast<const void*>(title->m_ptrCoverPicture), static_cast<const void*>(title->m_ptrMusicButton),
                              static_cast<const void*>(title->m_ptrSoundButton), static_cast<const void*>(title->m_ptrRateButton),
                              static_cast<const void*>(title->m_ptrMoreButton), static_cast<const void*>(title->m_ptrPlayButton),
                              static_cast<const void*>(title->m_ptrLogo), static_cast<const void*>(title->m_ptrStudioLogo)})
        EXPECT_NE(field, nullptr);
    // The harness's 1136 x 640 is wider than the title's 1024 x 614: its whole height shows.
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // The height is fixed at 614, and the width follows from the screen's shape: 1136 * 614 / 640
    // = 1089.85, rounded up to 1090. The positions below are measured from these edges, so the
    // logo is at (700, 509).
    EXPECT_EQ(visible, engine::Size(1090.f, 614.f));
    EXPECT_EQ(title->m_ptrLogo->getPosition(), engine::Vec2(visible.width - 390.f, visible.height - 105.f));
    // The picture hangs from the top and covers the screen it is wider than.
    const engine::Rect picture = title->m_ptrCoverPicture->getBoundingBox();
    EXPECT_FLOAT_EQ(picture.getMaxY(), visible.height);
    EXPECT_LE(picture.getMinX(), 0.f);
    EXPECT_GE(picture.getMaxX(), visible.width);
    EXPECT_LE(picture.getMinY(), 0.f);
    EXPECT_EQ(title->m_ptrSoundButton->getPosition(), engine::Vec2(visible.width - 40.f, visible.height - 210.f));
    EXPECT_EQ(title->m_ptrMusicButton->getPosition(), engine::Vec2(visible.width - 40.f, visible.height - 270.f));
    EXPECT_FLOAT_EQ(title->m_ptrPlayButton->getPosition().y, visible.height / 4.f);
    EXPECT_FLOAT_EQ(title->m_ptrStudioLogo->getPosition().y, -20.f);
    // The logo is placed by a share of its own width, so a picture of another size keeps its
    // proportion to the right edge.
    EXPECT_FLOAT_EQ(title->m_ptrStudioLogo->getPosition().x,
                    visible.width - 0.4f * title->m_ptrStudioLogo->getContentSize().width);
    // A negative order draws the picture behind siblings that have the default order of 0.
    EXPECT_EQ(title->m_ptrCoverPicture->getLocalZOrder(), -1);

    EXPECT_EQ(titleMusicPlays(), 1u);
    EXPECT_TRUE(audio().isMusicLooping());
    EXPECT_FALSE(title->m_ptrMoreButton->isVisible());
    // Hiding and disabling are separate states, and both are needed for a button that is neither
    // seen nor pressed.
    EXPECT_FALSE(title->m_ptrMoreButton->isTouchEnabled());
    EXPECT_FALSE(MainMenu::bChangeBgm);
}

TEST_F(CoverTest, ChineseShowsTheCnPicturesAndEnglishKeepsTheLayoutsOwn) {
    bootAt(1);
    Cover* title = cover();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Cover::s_currentLanguage, Cover::LANGUAGE_CHINESE);
    EXPECT_TRUE(shows(title->m_ptrLogo, "logo_cn.png"));
    EXPECT_FLOAT_EQ(title->m_ptrLogo->getScale(), 0.97f);
    EXPECT_TRUE(shows(title->m_ptrPlayButton, "start_cn.png"));
    EXPECT_TRUE(shows(title->m_ptrRateButton, "rate_cn.png"));
    EXPECT_TRUE(shows(title->m_ptrMoreButton, "share_cn.png"));

    // The first game is torn down before the second boot, and with it the title the pointer refers
    // to.
    game.reset();
    // The language goes in through the callback because the title is already built when bootAt
    // returns.
    bootAt(1, [] { Cover::setStartLanguage(Cover::LANGUAGE_ENGLISH); });
    title = cover();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(Cover::isChinese());
    EXPECT_TRUE(shows(title->m_ptrLogo, "cover_logo.png"));
    EXPECT_TRUE(shows(title->m_ptrPlayButton, "cover_start.png"));
    EXPECT_FLOAT_EQ(title->m_ptrLogo->getScale(), 1.f);
}

TEST_F(CoverTest, TheMusicSwitchFollowsTheProfileAndStartsTheTitleMusicOnlyWhenNoneIsPlaying) {
    // Music has to be off before the title appears, since the title decides while it is being
    // built whether to start its track.
    bootAt(1, [] { engine::KeyValueStore::getInstance().setBoolForKey(Player::MUSIC, false); });
    Cover* title = cover();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(titleMusicPlays(), 0u) << "music off in the profile: the title is silent";
    EXPECT_FALSE(Cover::isSwitchOn(title->m_ptrMusicButton));
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.f);

    // Nothing was started at boot, so this first tap has to raise the volume and start the track
    // too. The later taps change only the volume.
    tapWidget("ButtonMusic");
    EXPECT_TRUE(Cover::isSwitchOn(title->m_ptrMusicButton));
    EXPECT_TRUE(Player::getInstance()->MusicEffect());
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.f);
    EXPECT_EQ(titleMusicPlays(), 1u);

    tapWidget("ButtonMusic");
    EXPECT_FALSE(Cover::isSwitchOn(title->m_ptrMusicButton));
    EXPECT_FALSE(Player::getInstance()->MusicEffect());
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.f);
    tapWidget("ButtonMusic");
    EXPECT_EQ(titleMusicPlays(), 1u) << "the music kept playing silently, so it is not started again";

    game->restart();
    // After the restart the title is fetched again through cover(), as the old pointer belongs to
    // the previous run.
    game->stepFrames(1);
    EXPECT_TRUE(Cover::isSwitchOn(cover()->m_ptrMusicButton)) << "the switch is stored at once";
}

TEST_F(CoverTest, TurningSoundOnPlaysTheButtonOnceAndTurningItOffPlaysNothing) {
    bootAt(1);
    Cover* title = cover();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(Cover::isSwitchOn(title->m_ptrSoundButton));
    // The new state decides about the click sound: this tap turns sound off and stays silent, the
    // next one turns it on and is heard.
    tapWidget("ButtonSound");
    EXPECT_EQ(buttonSounds(), 0u);
    EXPECT_FALSE(Player::getInstance()->SoundEffect());
    EXPECT_FALSE(Cover::isSwitchOn(title->m_ptrSoundButton));
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.f);
    tapWidget("ButtonSound");
    EXPECT_EQ(buttonSounds(), 1u);
    EXPECT_TRUE(Player::getInstance()->SoundEffect());
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 1.f);
}

TEST_F(CoverTest, RateAsksTheHostAndTheHiddenShareButtonNeverReacts) {
    bootAt(1);
    // Forgets the calls made during start-up, so the counts below come from the taps alone.
    game->host().clear();
    tapWidget("ButtonRate");
    EXPECT_EQ(game->host().count("rate"), 1u);
    Cover* title = cover();
    // A widget's position is relative to its parent, so the parent converts it to the point on the
    // screen. The tap is sent to that point directly, as a player might touch the empty spot.
    const engine::Vec2 more = title->m_ptrMoreButton->getParent()->convertToWorldSpace(title->m_ptrMoreButton->getPosition());
    game->tap(more);
    game->stepFrames(1);
    EXPECT_EQ(game->host().count("share"), 0u);
    // The same title still being there shows that the tap did not lead to another scene.
    EXPECT_EQ(cover(), title);
}

TEST_F(CoverTest, TheBackKeyQuitsUnlessALoadingOverlayIsUp) {
    bootAt(1);
    tapWidget("ButtonPlay");
    ASSERT_NE(Loading::s_ptrLoading, nullptr);
    game->harness().pressBack();
    // With the overlay up, the back key does nothing: the game goes on and its music is kept.
    EXPECT_FALSE(engine::Director::getInstance().hasEnded());
    EXPECT_FALSE(audio().currentMusic().empty());

    // The second half needs a new game, because the overlay from the first half would block the
    // back key again.
    game.reset();
    bootAt(1);
    game->harness().pressBack();
    EXPECT_TRUE(engine::Director::getInstance().hasEnded());
    EXPECT_TRUE(audio().currentMusic().empty());
}

TEST_F(CoverTest, StartPressedTwiceLaysOneLoadingOverlay) {
    bootAt(1);
    Cover* title = cover();
    tapWidget("ButtonPlay");
    Loading* first = Loading::s_ptrLoading;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(title->m_ptrPlayButton->isTouchEnabled());
    const engine::Vec2 play = title->m_ptrPlayButton->getParent()->convertToWorldSpace(title->m_ptrPlayButton->getPosition());
    // Tries both ways to press twice. This tap is stopped by the disabled button; the direct call
    // below goes past the button, so the callback itself has to notice the overlay.
    game->tap(play);
    title->MenuStartCallback(nullptr, engine::Widget::TOUCH_ENDED);
    // The overlay is added as a direct child of the title, so counting the children finds a second
    // one even if s_ptrLoading still points to the first.
    size_t overlays = 0;
    for (engine::Node* child : title->getChildren())
        if (dynamic_cast<Loading*>(child)) ++overlays;
    EXPECT_EQ(overlays, 1u);
    EXPECT_EQ(Loading::s_ptrLoading, first);
    EXPECT_EQ(buttonSounds(), 1u);
    EXPECT_EQ(first->m_eKind, Loading::TITLE_TO_MAIN_MENU);
}

TEST_F(CoverTest, StartWithTheMenusHeroStillThereSlidesTheMenuInWithoutLoading) {
    bootAt(1);
    Hero* hero = Hero::create();
    ASSERT_NE(hero, nullptr);
    // The added reference keeps the hero alive while the tap and the half second below run frames.
    hero->retain();
    Player::getInstance()->m_ptrHero = hero;
    // Set beforehand so that the check after the tap can show that the start button clears it.
    Loading::s_bIsBattleFieldToMainMenu = true;
    tapWidget("ButtonPlay");
    EXPECT_EQ(Loading::s_ptrLoading, nullptr);
    EXPECT_FALSE(Loading::s_bIsBattleFieldToMainMenu);
    EXPECT_TRUE(engine::Director::getInstance().isInTransition());
    // Gives the slide time to bring in the menu before the running scene is searched for its
    // layer.
    game->stepSeconds(0.5f);
    EXPECT_NE(layerOf<MainMenu>(running()), nullptr);
}

TEST_F(CoverTest, TheTipsAreReadOnceHoweverOftenTheTitleIsBuilt) {
    bootAt(1);
    const size_t tips = Player::getInstance()->m_vTips.size();
    EXPECT_GT(tips, 0u);
    // The second title is built at once by createScene, but the scene change needs the following
    // frame. If the tips were read again, the list would hold twice as many.
    engine::Director::getInstance().replaceScene(Cover::createScene());
    game->stepFrames(1);
    EXPECT_EQ(Player::getInstance()->m_vTips.size(), tips);
}

} // namespace
} // namespace gravok::test
