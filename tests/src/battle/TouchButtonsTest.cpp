// The battle's push buttons and the analog stick on their own: press marks, touch areas, stick maths.
#include "battle/SneakyJoystick.h"
#include "battle/TouchableSprite.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "tests/src/catalogue/CatalogueFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace gravok::test {
namespace {

// The game booted, a plain scene running and the controls' sheet loaded.
class ControlsSceneTest : public CatalogueFixture {
protected:
    // The base SetUp builds the harness without booting it, so load() has to run before the
    // director is given a scene. One frame then runs with the new scene in place before a test
    // adds anything to it.
    void SetUp() override {
        CatalogueFixture::SetUp();
        load();
        m_scene = engine::Scene::create();
        harness().director().replaceScene(m_scene);
        harness().stepFrames(1);
    }
    engine::Scene* m_scene = nullptr;
};

// Adds a square button to the controls' sheet, so that touch areas and edges can be worked out by
// hand: 100 wide and high, with its centre at 50,50.
class TouchButtonsTest : public ControlsSceneTest {
protected:
    void SetUp() override {
        ControlsSceneTest::SetUp();
        auto& frames = engine::SpriteFrameCache::getInstance();
        frames.addSpriteFramesWithFile("ControlButton/HeroControl.plist");
        // A square button of 100 x 100, cut from the controls' sheet.
        engine::SpriteFrame* shoot = frames.getSpriteFrameByName("ShootButton_Normal.png");
        // Reuses the texture of a frame from the sheet, so the sheet has to be added first. Zero
        // offset and equal sizes mean nothing is trimmed, and the sprite measures exactly 100 x
        // 100.
        frames.addSpriteFrame(engine::SpriteFrame::create(shoot->getTexture(), engine::Rect{0, 0, 100, 100},
                                                          false, engine::Vec2{}, engine::Size{100, 100}),
                              "square100.png");
    }

    // A button at the scene's origin, so scene and button coordinates agree.
    TouchableSprite* addButton(float touchScale, const char* pressed = nullptr) {
        // With the anchor at the lower left corner the button covers 0 to 100 on both axes, which
        // press() relies on when it touches 50,50.
        TouchableSprite* button = TouchableSprite::create("square100.png", pressed, touchScale);
        button->setAnchorPoint(engine::Vec2{0.f, 0.f});
        m_scene->addChild(button);
        return button;
    }

    // Holds the button for an exact time by moving the clock by hand, with no frames stepped
    // between down and up. A failed ASSERT leaves only this helper; the calling test goes on.
    void press(TouchableSprite* button, double seconds, int finger = 0) {
        const engine::Vec2 centre{50.f, 50.f};
        harness().platform().touchDown(centre, finger);
        ASSERT_TRUE(button->m_bPressed);
        harness().clock().advance(seconds);
        harness().platform().touchUp(centre, finger);
    }
};

// The limits are checked from both sides: 1000 ms is not yet long but 1001 is, and 149 ms is still
// quick but 150 is not. Between them lies a press that sets neither mark.
TEST_F(TouchButtonsTest, APressLongerThanASecondIsLongAndOneWithinFortyNineMillisecondsAfterAHundredIsQuick) {
    const struct {
        int ms;
        bool longPress, quickTap;
    } cases[] = {
        {1001, true, false}, {1000, false, false}, {150, false, false}, {149, false, true}, {0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        TouchableSprite* button = addButton(1.f);
        // Dividing by 1000.0 keeps the fraction: 149 ms becomes 0.149 s, where integer division
        // would give 0.
        press(button, c.ms / 1000.0);
        EXPECT_FALSE(button->m_bPressed);
        EXPECT_TRUE(button->m_bReleased);
        EXPECT_TRUE(button->isButtonUp());
        EXPECT_EQ(button->m_bLongPress, c.longPress);
        EXPECT_EQ(button->m_bQuickTap, c.quickTap);
        // Takes the button away so that the next case's button, at the same place, is the one to
        // get the touch and starts with clear marks.
        button->removeFromParent();
    }
}

// Uses one button for several presses, because the marks are meant to outlive the press that set
// them.
TEST_F(TouchButtonsTest, TheMarksStayUntilTheirUserClearsThemAndTheTickWrapDoesNotBreakThePressLength) {
    TouchableSprite* button = addButton(1.f);
    press(button, 0.1);
    ASSERT_TRUE(button->m_bQuickTap);
    // A slow second press neither clears the first one's mark nor sets the other.
    press(button, 0.5);
    EXPECT_TRUE(button->m_bQuickTap);
    EXPECT_FALSE(button->m_bLongPress);

    // Just before the millisecond count wraps at 2^32.
    harness().clock().set(4294967.296 - 0.5);
    // Cleared by hand, since the mark from the first press would otherwise still be set and hide
    // what this press does.
    button->m_bQuickTap = false;
    // The press starts at 4294966796 ms and ends 700 ms after the wrap. Unsigned 32-bit
    // subtraction, 700 - 4294966796, still gives 1200, which is over the 1000 ms limit; a signed
    // or wider difference would come out negative.
    press(button, 1.2);
    EXPECT_TRUE(button->m_bLongPress);
    EXPECT_FALSE(button->m_bQuickTap);
}

// A scale of 1.13 on 100 units adds 13 on each side, so -12.9 is taken while -13 and 113 are not.
// At scale 1 nothing is added and the button's own corners, 0,0 and 100,100, do count. The points
// go straight to isInTouchArea, so the two buttons may overlap.
TEST_F(TouchButtonsTest, AnEnlargedTouchAreaGrowsByTheScaleMinusOneOnEverySideEdgesExcluded) {
    TouchableSprite* wide = addButton(1.13f);
    TouchableSprite* exact = addButton(1.f);
    const struct {
        TouchableSprite* button;
        engine::Vec2 at;
        bool taken;
    } cases[] = {
        {wide, {-12.f, 50.f}, true},   {wide, {-13.f, 50.f}, false},  {wide, {112.f, 50.f}, true},
        {wide, {113.f, 50.f}, false},  {wide, {50.f, -12.9f}, true},  {wide, {50.f, 113.f}, false},
        {exact, {0.f, 0.f}, true},     {exact, {100.f, 100.f}, true}, {exact, {100.5f, 50.f}, false},
        {exact, {-0.5f, 50.f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.button == wide ? "wide " : "exact ") << c.at.x << "," << c.at.y);
        EXPECT_EQ(c.button->isInTouchArea(c.at), c.taken);
    }
}

TEST_F(TouchButtonsTest, ADisabledButtonLetsTheTouchThroughAndACancelledTouchReleasesIt) {
    TouchableSprite* button = addButton(1.f, "ShootButton_Pressed.png");
    ASSERT_NE(button->m_ptrPressedSprite, nullptr);
    button->m_bTouchEnabled = false;
    // Sent through the dispatcher rather than the platform to read its answer: false means that no
    // listener took the touch, so it stays free for whatever lies below.
    EXPECT_FALSE(engine::EventDispatcher::getInstance().dispatchTouchDown(0, {50.f, 50.f}));
    EXPECT_FALSE(button->m_bPressed);

    // Enabling works on the same button at once, with no need to create or register it again.
    button->m_bTouchEnabled = true;
    harness().platform().touchDown({50.f, 50.f});
    EXPECT_TRUE(button->isButtonDown());
    EXPECT_TRUE(button->m_ptrPressedSprite->isVisible());
    // The platform took the finger away: the button must not stay held (the shoot button
    // would fire on by itself).
    harness().platform().touchCancel();
    EXPECT_FALSE(button->m_bPressed);
    EXPECT_TRUE(button->m_bReleased);
    EXPECT_FALSE(button->m_ptrPressedSprite->isVisible());
}

// The second button covers 200 to 300, so 250,50 is its centre. Lifting finger 0 must release the
// left button alone, which needs each button to remember the finger that pressed it.
TEST_F(TouchButtonsTest, TwoButtonsHeldByTwoFingersEachKeepTheirOwnPress) {
    TouchableSprite* left = addButton(1.f);
    TouchableSprite* right = addButton(1.f);
    right->setPosition(200.f, 0.f);
    auto& platform = harness().platform();
    platform.touchDown({50.f, 50.f}, 0);
    platform.touchDown({250.f, 50.f}, 1);
    EXPECT_TRUE(left->isButtonDown());
    EXPECT_TRUE(right->isButtonDown());
    platform.touchUp({50.f, 50.f}, 0);
    EXPECT_TRUE(left->isButtonUp());
    EXPECT_TRUE(right->isButtonDown());
    platform.touchUp({250.f, 50.f}, 1);
    EXPECT_TRUE(right->isButtonUp());
}

// --- the stick ----------------------------------------------------------------------------------

using SneakyJoystickTest = ControlsSceneTest;

// The rect's side is twice the radius. The stick is not added to the scene, as the tests call its
// maths directly.
SneakyJoystick* stick(float radius) {
    SneakyJoystick* s = SneakyJoystick::create(engine::Rect{0.f, 0.f, 2.f * radius, 2.f * radius});
    return s;
}

// A side of 120 gives a radius of 60 and a stored square of 3600, while the rect's origin becomes
// the position. These are the defaults the other stick tests start from.
TEST_F(SneakyJoystickTest, StartsCentredWithTheRadiiOfItsRect) {
    SneakyJoystick* s = SneakyJoystick::create(engine::Rect{30.f, 40.f, 120.f, 120.f});
    EXPECT_EQ(s->getJoystickRadius(), 60.f);
    EXPECT_EQ(s->joystickRadiusSq, 3600.f);
    EXPECT_EQ(s->getThumbRadius(), 32.f);
    EXPECT_EQ(s->getDeadRadius(), 0.f);
    EXPECT_TRUE(s->getAutoCenter());
    EXPECT_FALSE(s->getIsDPad());
    EXPECT_EQ(s->getNumberOfDirections(), 4);
    EXPECT_EQ(s->getPosition(), (engine::Vec2{30.f, 40.f}));
    EXPECT_EQ(s->getVelocity(), engine::Vec2{});
}

// Velocity is the thumb's offset over the radius: -30,40 lies exactly on the rim and gives
// -0.6,0.8. The dead zone only silences the output and does not rescale it: 6,8 has length 10 and
// gives zero while the thumb still moves there, and 6,8.1 gives 6 / 50 = 0.12 at once. Degrees run
// counterclockwise from the right, so down is 270.
TEST_F(SneakyJoystickTest, APushBeyondTheRimPutsTheThumbOnItAndTheDeadZoneKeepsItStill) {
    struct Case {
        const char* what;
        float dead;
        engine::Vec2 touch, stickAt, velocity;
        float degrees;
    };
    const Case cases[] = {
        {"twice the radius to the right", 0.f, {100.f, 0.f}, {50.f, 0.f}, {1.f, 0.f}, 0.f},
        {"twice the radius down", 0.f, {0.f, -100.f}, {0.f, -50.f}, {0.f, -1.f}, 270.f},
        {"inside, up and left", 0.f, {-30.f, 40.f}, {-30.f, 40.f}, {-0.6f, 0.8f}, 126.8699f},
        {"on the dead zone's edge", 10.f, {6.f, 8.f}, {6.f, 8.f}, {0.f, 0.f}, 0.f},
        {"just outside the dead zone", 10.f, {6.f, 8.1f}, {6.f, 8.1f}, {0.12f, 0.162f}, 53.47f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stick for each case, so the zero degrees expected on the dead zone's edge cannot
        // depend on the angle of the case before.
        SneakyJoystick* s = stick(50.f);
        s->setDeadRadius(c.dead);
        s->updateVelocity(c.touch);
        EXPECT_NEAR(s->getStickPosition().x, c.stickAt.x, 1e-3);
        EXPECT_NEAR(s->getStickPosition().y, c.stickAt.y, 1e-3);
        EXPECT_NEAR(s->getVelocity().x, c.velocity.x, 1e-3);
        EXPECT_NEAR(s->getVelocity().y, c.velocity.y, 1e-3);
        EXPECT_NEAR(s->getDegrees(), c.degrees, 1e-2);
        EXPECT_LE(std::hypot(s->getVelocity().x, s->getVelocity().y), 1.f + 1e-6f);
    }
}

// Four directions make sectors of 90 degrees centred on the axes, so the borders lie at 45, 135,
// 225 and 315: 44 snaps to 0, 46 to 90, 314 to 270 and 316 back to 0.
TEST_F(SneakyJoystickTest, TheDPadSnapsToItsSectorsAndPullsTheStickToTheRim) {
    SneakyJoystick* s = stick(50.f);
    s->setIsDPad(true);
    EXPECT_TRUE(s->getHasDeadzone());
    EXPECT_EQ(s->getDeadRadius(), 10.f);
    const struct {
        float degrees, snapped;
    } cases[] = {{44.f, 0.f}, {46.f, 90.f}, {200.f, 180.f}, {316.f, 0.f}, {314.f, 270.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float rad = c.degrees * SneakyJoystick::SJ_DEG2RAD;
        // A touch 20 from the centre is outside the dead radius of 10 and well inside the rim, so
        // a stick found at 50 was pulled there by the snapping.
        s->updateVelocity({20.f * std::cos(rad), 20.f * std::sin(rad)});
        // Rounding can turn a snapped 0 into 359.9999. The shift folds that to -0.0001, close to
        // 0, and leaves 90, 180 and 270 as they are.
        const float snapped = std::fmod(s->getDegrees() + 0.5f, 360.f) - 0.5f;
        EXPECT_NEAR(snapped, c.snapped, 1e-3);
        EXPECT_NEAR(std::hypot(s->getStickPosition().x, s->getStickPosition().y), 50.f, 1e-3);
    }
    // Length 5 is inside the dead radius, so the stick gives no direction at all instead of a
    // snapped one.
    s->updateVelocity({3.f, 4.f});
    EXPECT_EQ(s->getVelocity(), engine::Vec2{});
}

// Points are measured from the stick's centre. 30,40 has length 50 and lies on the circle, so it
// is out; 29.9,39.9 is just inside. 40,40 would fit the surrounding square but has length 56.6.
TEST_F(SneakyJoystickTest, OnlyTouchesStrictlyInsideTheCircleAreTheSticks) {
    SneakyJoystick* s = stick(50.f);
    EXPECT_FALSE(s->containsPoint({50.f, 0.f}));
    EXPECT_FALSE(s->containsPoint({30.f, 40.f}));
    EXPECT_TRUE(s->containsPoint({49.9f, 0.f}));
    EXPECT_TRUE(s->containsPoint({29.9f, 39.9f}));
    EXPECT_FALSE(s->containsPoint({40.f, 40.f}));
    EXPECT_TRUE(s->containsPoint({0.f, 0.f}));
}

} // namespace
} // namespace gravok::test
