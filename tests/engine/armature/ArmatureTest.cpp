#include "engine/armature/Armature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/ArmatureCache.h"
#include "engine/node/MaskNode.h"
#include "engine/render/Renderer.h"
#include "tests/engine/armature/ArmatureFixture.h"

using engine::Armature;
using engine::BlendFunc;
using engine::Bone;
using engine::MovementEventType;
using armature_test::ArmatureFixture;

namespace {

// body carries gun (in front) and fx (behind). "shoot" moves the gun out and back and turns the
// body a quarter at frame 10 without tweening; "run" loops with a footstep on frames 0 and 6;
// "swap" switches the gun's display at frame 5.
const char* const RIG = R"({
  "name": "rig", "frameRate": 60, "contentSize": {"width": 100, "height": 100},
  "bones": [
    {"name": "body", "x": 50, "y": 50, "displays": ["frame0.png"]},
    {"name": "gun", "parent": "body", "x": 10, "z": 1, "displays": ["frame1.png", "frame2.png"]},
    {"name": "fx", "parent": "body", "z": -1, "displays": ["frame3.png"]}
  ],
  "movements": [
    {"name": "shoot", "duration": 20, "timelines": [
      {"bone": "gun", "frames": [{"frame": 0}, {"frame": 10, "x": 10}, {"frame": 20}],
       "events": [{"frame": 6, "name": "handgun1_fire"}]},
      {"bone": "body", "frames": [{"frame": 0, "easing": "hold"}, {"frame": 10, "rotation": 90}]}]},
    {"name": "run", "duration": 12, "loop": true, "timelines": [
      {"bone": "body", "events": [{"frame": 0, "name": "foot"}, {"frame": 6, "name": "foot2"}]}]},
    {"name": "swap", "duration": 10, "timelines": [
      {"bone": "gun", "frames": [{"frame": 0}, {"frame": 5, "display": 1}]}]}
  ]
})";

struct Heard {
    std::vector<std::string> log;
    void attach(Armature* armature) {
        armature->setFrameEventCallback([this](Bone* bone, const std::string& name, int origin, int current) {
            log.push_back(bone->getName() + ":" + name + "@" + std::to_string(origin) + "/" + std::to_string(current));
        });
        armature->setMovementEventCallback([this](Armature*, MovementEventType type, const std::string& movement) {
            const char* names[] = {"start", "complete", "loop"};
            log.push_back(std::string(names[static_cast<int>(type)]) + ":" + movement);
        });
    }
    size_t count(const std::string& entry) const {
        size_t n = 0;
        for (const auto& e : log)
            if (e.rfind(entry, 0) == 0) ++n;
        return n;
    }
};

// Keeps every vertex drawn, in order.
class RecordingDevice : public engine::RenderDevice {
public:
    const char* name() const override { return "recording"; }
    engine::TextureHandle createTexture(const engine::Image&) override { return 0; }
    void destroyTexture(engine::TextureHandle) override {}
    void beginFrame(const engine::FrameInfo&) override {}
    void draw(const engine::DrawBatch& batch) override {
        for (uint32_t i = 0; i < batch.vertexCount; ++i) {
            vertices.push_back(batch.vertices[i]);
            blends.push_back(batch.blend);
        }
    }
    void setStencil(engine::StencilPhase, int, float, bool) override {}
    void endFrame() override {}

    std::vector<engine::Vertex> vertices;
    std::vector<BlendFunc> blends;
};

struct Drawn {
    std::vector<int> frames;  // fixture frame index of each quad, in drawing order
    RecordingDevice device;
};

Drawn draw(Armature* armature) {
    Drawn drawn;
    engine::Renderer renderer(drawn.device);
    renderer.beginFrame({});
    armature->visit(renderer, engine::AffineTransform::identity());
    renderer.endFrame();
    for (size_t q = 0; q + 3 < drawn.device.vertices.size(); q += 4) {
        const auto& v = drawn.device.vertices;
        float u = std::min(std::min(v[q].u, v[q + 1].u), std::min(v[q + 2].u, v[q + 3].u));
        drawn.frames.push_back(static_cast<int>(u * 128.f / 16.f + 0.5f));
    }
    return drawn;
}

} // namespace

class ArmatureTest : public ArmatureFixture {};

TEST_F(ArmatureTest, FrameEventFiresOnceAtItsFrameAndAOnceMovementCompletesOnce) {
    Armature* armature = make(RIG);
    Heard heard;
    heard.attach(armature);
    armature->play("shoot");
    for (int step = 1; step <= 60; ++step) {
        m_harness.stepFrames(1);
        if (step == 6) {
            EXPECT_EQ(heard.log, (std::vector<std::string>{"start:shoot", "gun:handgun1_fire@6/6"}));
        }
    }
    EXPECT_EQ(heard.log, (std::vector<std::string>{"start:shoot", "gun:handgun1_fire@6/6", "complete:shoot"}));
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_EQ(armature->getCurrentFrame(), 20);

    // One long frame jumps from frame 0 to 15: the event still comes once, telling both frames.
    heard.log.clear();
    armature->play("shoot");
    m_harness.stepFrames(1, 15.f / 60.f);
    m_harness.stepFrames(1, 15.f / 60.f);
    EXPECT_EQ(heard.log, (std::vector<std::string>{"start:shoot", "gun:handgun1_fire@6/15", "complete:shoot"}));
}

TEST_F(ArmatureTest, LoopingMovementReportsEachPassAndSpeedScaleStretchesTime) {
    struct Case {
        float speedScale;
        int framesPerPass;
    };
    for (const Case c : {Case{1.f, 12}, Case{0.5f, 24}, Case{2.f, 6}, Case{3.f, 4}}) {
        SCOPED_TRACE(c.speedScale);
        Armature* armature = make(RIG);
        Heard heard;
        heard.attach(armature);
        armature->setSpeedScale(c.speedScale);
        armature->play("run");
        m_harness.stepFrames(c.framesPerPass - 1);
        EXPECT_EQ(heard.count("loop:run"), 0u);
        m_harness.stepFrames(1);
        EXPECT_EQ(heard.count("loop:run"), 1u);
        m_harness.stepFrames(2 * c.framesPerPass);
        EXPECT_EQ(heard.count("loop:run"), 3u);
        // Each completed pass also begins the next one, whose frame 0 has then been reached.
        EXPECT_EQ(heard.count("body:foot@"), 4u);
        EXPECT_EQ(heard.count("body:foot2@"), 3u);
        EXPECT_EQ(heard.count("complete"), 0u);
        EXPECT_TRUE(armature->isPlaying());
        armature->removeFromParent();
    }
}

TEST_F(ArmatureTest, CallbacksMayRemoveTheArmatureTheyComeFrom) {
    struct Case {
        const char* removeOn;  // the entry of Heard's log whose callback removes the armature
        float dt;
    };
    // A long step delivers more events after the removal; a Complete may remove it too.
    for (const Case c : {Case{"body:foot@", 20.f / 60.f}, Case{"loop:run", 30.f / 60.f}, Case{"complete:shoot", 1.f}}) {
        SCOPED_TRACE(c.removeOn);
        engine::Armature* armature = make(RIG);  // only the scene owns it
        int heard = 0;
        const std::string removeOn = c.removeOn;
        auto maybeRemove = [&heard, removeOn](Armature* a, const std::string& entry) {
            ++heard;
            if (entry.rfind(removeOn, 0) == 0 && a->getParent()) {
                a->removeFromParent();
                a->setFrameEventCallback(nullptr);  // a callback replacing itself mid-call
            }
        };
        armature->setFrameEventCallback([armature, maybeRemove](Bone* bone, const std::string& name, int, int) {
            maybeRemove(armature, bone->getName() + ":" + name + "@");
        });
        armature->setMovementEventCallback([maybeRemove](Armature* a, MovementEventType type, const std::string& m) {
            maybeRemove(a, std::string(type == MovementEventType::Complete ? "complete:" : "loop:") + m);
        });
        armature->play(std::string(c.removeOn).find("shoot") != std::string::npos ? "shoot" : "run");
        m_harness.stepFrames(3, c.dt);
        EXPECT_GT(heard, 0);
        EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    }
}

TEST_F(ArmatureTest, ACallbackDroppingTheLastOwnerDuringADirectUpdateIsSafe) {
    // Not in a scene: whoever drives update() holds no reference, so the armature itself must
    // survive the callback that lets it go.
    engine::RefPtr<Armature> owner(make(RIG, false));
    Armature* armature = owner.get();
    int events = 0;
    armature->setFrameEventCallback([&](Bone*, const std::string&, int, int) {
        ++events;
        owner.reset();
    });
    armature->setMovementEventCallback([&](Armature*, MovementEventType, const std::string&) { ++events; });
    armature->play("run");
    engine::AutoreleasePool::current().clear();  // only `owner` holds it now
    // 30 frames of a 12-frame loop: start, then (foot, foot2, loop) twice, foot, foot2, all
    // delivered after the first callback dropped the last owner.
    armature->update(30.f / 60.f);
    EXPECT_EQ(events, 9);
    EXPECT_FALSE(owner);
    engine::AutoreleasePool::current().clear();
}

TEST_F(ArmatureTest, HideShowAndSwitchToSlotElevenAfterAddingIt) {
    Armature* armature = make(RIG);
    Bone* gun = armature->getBone("gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(draw(armature).frames, (std::vector<int>{3, 0, 1}));  // fx behind, body, gun in front

    gun->setDisplayVisible(false);
    EXPECT_EQ(gun->getShownFrame(), nullptr);
    EXPECT_EQ(draw(armature).frames, (std::vector<int>{3, 0}));
    armature->setBoneDisplayVisible("gun", true);
    EXPECT_EQ(gun->getShownFrame(), frame(1));

    EXPECT_EQ(gun->addDisplay(frame(4), BlendFunc::ALPHA_NON_PREMULTIPLIED, 11), 11);
    EXPECT_EQ(gun->getDisplayCount(), 12);
    EXPECT_EQ(gun->getDisplayIndex(), 0);  // adding does not switch
    gun->changeDisplayIndex(11);
    EXPECT_EQ(gun->getShownFrame(), frame(4));
    Drawn drawn = draw(armature);
    EXPECT_EQ(drawn.frames, (std::vector<int>{3, 0, 4}));
    EXPECT_EQ(drawn.device.blends.back(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(drawn.device.blends.front(), BlendFunc::ALPHA_PREMULTIPLIED);

    // Empty slots in between show nothing; slots past the list are refused.
    gun->changeDisplayIndex(5);
    EXPECT_EQ(gun->getShownFrame(), nullptr);
    m_harness.clearLog();
    gun->changeDisplayIndex(12);
    EXPECT_EQ(gun->getDisplayIndex(), 5);
    EXPECT_EQ(m_harness.countLog("no display 12"), 1u);
    EXPECT_EQ(gun->addDisplay(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, 2), -1);
    // Replacing a slot and appending.
    EXPECT_EQ(armature->addBoneDisplay("gun", frame(5), BlendFunc::ADDITIVE, 1), 1);
    EXPECT_EQ(armature->addBoneDisplay("gun", frame(6), BlendFunc::ADDITIVE, -1), 12);
    armature->changeBoneDisplayIndex("gun", 1);
    EXPECT_EQ(gun->getShownFrame(), frame(5));

    m_harness.clearLog();
    armature->setBoneDisplayVisible("nobody", false);
    armature->changeBoneDisplayIndex("nobody", 1);
    EXPECT_EQ(armature->addBoneDisplay("nobody", frame(1), BlendFunc::ADDITIVE, 0), -1);
    EXPECT_EQ(m_harness.countLog("no bone \"nobody\""), 3u);
}

TEST_F(ArmatureTest, MovementsSwitchDisplaysOnlyAtTheirKeyFrames) {
    Armature* armature = make(RIG);
    Bone* gun = armature->getBone("gun");
    gun->addDisplay(frame(4), BlendFunc::ALPHA_NON_PREMULTIPLIED, 11);
    gun->changeDisplayIndex(11);
    armature->play("swap");
    m_harness.stepFrames(4);
    EXPECT_EQ(gun->getDisplayIndex(), 11);  // frame 0's key frame says nothing about displays
    m_harness.stepFrames(1);
    EXPECT_EQ(gun->getDisplayIndex(), 1);
    gun->changeDisplayIndex(11);  // the game's choice holds for the rest of the movement
    m_harness.stepFrames(10);
    EXPECT_EQ(gun->getDisplayIndex(), 11);
    // A long step over the key frame switches as well.
    armature->play("swap");
    m_harness.stepFrames(1, 8.f / 60.f);
    EXPECT_EQ(gun->getDisplayIndex(), 1);
}

// A frame nobody draws (a sweep's battles) leaves an armature as a drawn one does: the pose of a
// shown armature is worked out every frame, so a display the game picks after a key frame has
// switched holds; a hidden one takes the switch up only when it is next looked at. A mask's
// stencil hangs below no scene by its parents, yet it is drawn too.
class ArmatureUndrawnTest : public ArmatureFixture, public ::testing::WithParamInterface<bool> {
protected:
    ArmatureUndrawnTest() : ArmatureFixture(options()) {}
    static gravok::test::HarnessOptions options() {
        gravok::test::HarnessOptions options;
        options.drawFrames = GetParam();
        return options;
    }
};

TEST_P(ArmatureUndrawnTest, AGameChoiceAfterAKeyFrameFaresAsWhenDrawn) {
    Armature* shown = make(RIG);
    Armature* hidden = make(RIG);
    hidden->setVisible(false);
    Armature* stencil = make(RIG, false);
    m_scene->addChild(engine::MaskNode::create(stencil));
    for (Armature* armature : {shown, hidden, stencil}) {
        armature->getBone("gun")->addDisplay(frame(4), BlendFunc::ALPHA_NON_PREMULTIPLIED, 11);
        armature->play("swap");
    }
    m_harness.stepFrames(5);  // past the switch at frame 5; nothing has asked for a pose
    for (Armature* armature : {shown, hidden, stencil}) armature->getBone("gun")->changeDisplayIndex(11);
    m_harness.stepFrames(1);
    for (Armature* armature : {shown, hidden, stencil}) armature->refreshPose();  // the game looks
    EXPECT_EQ(shown->getBone("gun")->getDisplayIndex(), 11);
    EXPECT_EQ(hidden->getBone("gun")->getDisplayIndex(), 1);
    EXPECT_EQ(stencil->getBone("gun")->getDisplayIndex(), 11);
}

INSTANTIATE_TEST_SUITE_P(DrawnAndUndrawn, ArmatureUndrawnTest, ::testing::Bool(),
                         [](const auto& drawn) { return drawn.param ? "Drawn" : "Undrawn"; });

TEST_F(ArmatureTest, BonesFollowKeyFramesThroughTheirParents) {
    Armature* armature = make(RIG);
    Bone* gun = armature->getBone("gun");
    EXPECT_EQ(gun->getPositionInArmature(), engine::Vec2(60.f, 50.f));
    armature->play("shoot");
    m_harness.stepFrames(5);  // gun half way out, body not turned yet (held)
    EXPECT_NEAR(gun->getPositionInArmature().x, 65.f, 1e-3f);
    EXPECT_NEAR(gun->getPositionInArmature().y, 50.f, 1e-3f);
    m_harness.stepFrames(5);  // body a quarter turn clockwise: the gun now hangs below it
    const engine::Vec2 at = gun->getPositionInArmature();
    EXPECT_NEAR(at.x, 50.f, 1e-3f);
    EXPECT_NEAR(at.y, 30.f, 1e-3f);
    const engine::Rect box = gun->getDisplayBoundingBox();
    EXPECT_NEAR(box.origin.x, 42.f, 1e-3f);
    EXPECT_NEAR(box.origin.y, 22.f, 1e-3f);
    EXPECT_EQ(gun->getDisplaySize(), engine::Size(16.f, 16.f));
    // In the world: the armature's anchor (0.5, 0.5) of 100 x 100 sits at its position.
    armature->setPosition(300.f, 200.f);
    EXPECT_NEAR(gun->getWorldPosition().x, 300.f, 1e-3f);
    EXPECT_NEAR(gun->getWorldPosition().y, 180.f, 1e-3f);

    // The game may move a bone's rest position; the movement's offsets add to it.
    armature->stop();
    gun->setPosition({20.f, 0.f});
    EXPECT_NEAR(gun->getPositionInArmature().y, 20.f, 1e-3f);  // (20 + 10) below the body's centre
}

TEST_F(ArmatureTest, TintAndFadeOfTheArmatureReachEveryBone) {
    Armature* armature = make(RIG);
    armature->setColor(engine::Color3B::RED);
    armature->setOpacity(128);
    Drawn drawn = draw(armature);
    ASSERT_EQ(drawn.device.vertices.size(), 12u);
    for (const auto& v : drawn.device.vertices) EXPECT_EQ(v.color, engine::Color4B(255, 0, 0, 128));

    // A bone's own opacity multiplies the armature's.
    armature->getBone("gun")->setDisplayOpacity(216);
    drawn = draw(armature);
    EXPECT_EQ(drawn.device.vertices.back().color.a, 128 * 216 / 255);
    EXPECT_EQ(drawn.device.vertices.front().color.a, 128);

    // Position and anchor place the content box: anchor (0.5, 0.5) of 100 x 100 at (200, 100).
    armature->setPosition(200.f, 100.f);
    drawn = draw(armature);
    const auto& body = drawn.device.vertices[4];  // bottom-left corner of the body's quad
    EXPECT_NEAR(body.x, 200.f - 50.f + 50.f - 8.f, 1e-3f);
    EXPECT_NEAR(body.y, 100.f - 50.f + 50.f - 8.f, 1e-3f);
}

TEST_F(ArmatureTest, UnknownNamesAreLoggedAndHarmless) {
    m_harness.clearLog();
    Armature* empty = Armature::create("nobody");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->hasData());
    EXPECT_EQ(m_harness.countLog("\"nobody\" is not loaded"), 1u);
    empty->play("run");
    empty->playByIndex(0);
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(draw(empty).frames.empty());

    Armature* armature = make(RIG);
    m_harness.clearLog();
    armature->play("walk");
    armature->playByIndex(7);
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_EQ(m_harness.countLog("no movement"), 2u);
    armature->playByIndex(1);
    EXPECT_EQ(armature->getCurrentMovementName(), "run");
    EXPECT_TRUE(armature->isPlaying());
}

TEST_F(ArmatureTest, ArmaturesCreatedByNameShareTheCachedData) {
    auto data = engine::ArmatureReader::read(RIG, "rig", "rig");
    engine::ArmatureCache::getInstance().addArmatureData(data);
    Armature* a = Armature::create("rig");
    Armature* b = Armature::create("rig");
    EXPECT_EQ(&a->getData(), &b->getData());
    // Bones are per armature: hiding one gun leaves the other.
    a->setBoneDisplayVisible("gun", false);
    EXPECT_TRUE(b->getBone("gun")->isDisplayVisible());
    // Forgetting the data leaves armatures already made intact.
    engine::ArmatureCache::getInstance().removeAll();
    EXPECT_EQ(b->getBone("gun")->getShownFrame(), frame(1));
    EXPECT_FALSE(Armature::create("rig")->hasData());
}
