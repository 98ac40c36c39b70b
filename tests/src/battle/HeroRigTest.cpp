// The hero's armatures: bones by gun kind, anchors, frame events, unloading and the menu's previews.
#include "battle/Bullet.h"
#include "battle/HeroArmatureUtil.h"
#include "catalogue/Weapon.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/node/Layer.h"
#include "engine/resource/SpriteFrameCache.h"
#include "menu/MainMenu.h"
#include "tests/src/battle/HeroFixture.h"

#include <map>
#include <set>
#include <vector>

namespace gravok::test {
namespace {

class HeroRigTest : public HeroFixture {
protected:
    // A missing bone fails the test by itself and then counts as hidden. Without that check a
    // misspelt name in a list of hidden bones would pass unnoticed.
    static bool shows(Hero* hero, int state, const char* bone) {
        engine::Bone* b = hero->getArmature(state)->getBone(bone);
        EXPECT_NE(b, nullptr) << state << " " << bone;
        return b && b->isDisplayVisible();
    }
};

TEST_F(HeroRigTest, TheShootPosesShowTheBonesOfTheGunKindHeld) {
    struct Case {
        int gun, state;
        std::vector<const char*> shown, hidden;
    };
    // Each row is a gun position, an armature index, and the bones expected to show and to be
    // hidden. Hand guns (0 to 9) use gun2 and gun3, while shot guns and launchers share gun1. In
    // pose 1 the two long kinds differ by sdq and shoupaotexiao; in pose 9 the launcher shows sdq
    // as well, so it is not a mark of the shot gun there.
    const Case cases[] = {
        {0, 1, {"gun2", "gun3", "hero2", "texiao1_1", "TEXIAO"}, {"gun1", "hero1", "sdq", "shoupaotexiao"}},
        {10, 1, {"gun1", "hero1", "sdq"}, {"gun2", "gun3", "hero2", "texiao1_1", "TEXIAO", "shoupaotexiao"}},
        {20, 1, {"gun1", "hero1", "shoupaotexiao"}, {"gun2", "gun3", "hero2", "texiao1_1", "TEXIAO", "sdq"}},
        {0,
         9,
         {"gun2", "gun3", "hero2", "shouqiang1", "shouqiang2"},
         {"gun1", "hero1", "sdq", "xiashen2", "shoupaotexiao"}},
        {10,
         9,
         {"gun1", "hero1", "sdq"},
         {"gun2", "gun3", "hero2", "shouqiang1", "shouqiang2", "xiashen2", "shoupaotexiao"}},
        {25, 9, {"gun1", "hero1", "sdq"}, {"gun2", "gun3", "xiashen2", "shoupaotexiao"}},
        {3, 10, {"gun2", "gun3", "r_shouqiangshangshen"}, {"gun1", "r_shoupaoshangshen"}},
        {12, 11, {"gun1", "pao"}, {"gun2", "gun3", "shou"}},
        {29, 12, {"gun1"}, {"gun2", "gun3"}},
        {0, 0, {"gun2", "gun3"}, {"gun1"}},
    };
    for (const Case& c : cases) {
        // A new battle per row, since changing the gun on an existing hero would leave the battle
        // poses dressed for the former one.
        Hero* hero = battleHero(c.gun);
        for (const char* bone : c.shown)
            EXPECT_TRUE(shows(hero, c.state, bone)) << c.gun << "/" << c.state << " " << bone;
        for (const char* bone : c.hidden)
            EXPECT_FALSE(shows(hero, c.state, bone)) << c.gun << "/" << c.state << " " << bone;
    }
}

// A gun changed in the menu re-dresses the menu poses only; the battle poses keep the gun they
// were built for.
TEST_F(HeroRigTest, ChangingTheGunReDressesOnlyTheMenuPoses) {
    // The battle starts with a hand gun, so the later change to a shot gun must turn poses 0 and 1
    // over to gun1 and leave pose 9 with gun2.
    Hero* hero = battleHero(0);
    hero->change2Weapon(gun(10));
    EXPECT_TRUE(shows(hero, 1, "gun1"));
    EXPECT_TRUE(shows(hero, 1, "sdq"));
    EXPECT_FALSE(shows(hero, 0, "gun2"));
    EXPECT_TRUE(shows(hero, 9, "gun2"));
    EXPECT_FALSE(shows(hero, 9, "sdq"));
    // Compares pointers: the bone has to show the very frame held in the cache, here that of the
    // first shot gun, position 10.
    EXPECT_EQ(hero->getArmature(1)->getBone("gun1")->getShownFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("ShotGun1.png"));
}

TEST_F(HeroRigTest, EveryPoseHasItsAnimationAnchorAndTheCannonStartsHidden) {
    Hero* hero = battleHero();
    // ARMATURE_NAMES and ARMATURE_ANCHORS are indexed by state, so a pose added or moved in the
    // enumeration needs its entries at the same index in both tables.
    for (int state = 0; state < Hero::ARMATURE_COUNT; ++state) {
        engine::Armature* armature = hero->getArmature(state);
        ASSERT_NE(armature, nullptr) << state;
        EXPECT_EQ(armature->getArmatureName(), HeroArmatureUtil::ARMATURE_NAMES[state]);
        EXPECT_TRUE(armature->hasData()) << state;
        EXPECT_EQ(armature->getAnchorPoint(), HeroArmatureUtil::ARMATURE_ANCHORS[state]) << state;
        EXPECT_EQ(armature->getParent(), hero);
    }
    EXPECT_FALSE(hero->getArmature(Hero::ARMATURE_CANNON)->isVisible());
    // An empty movement name means the cannon has not been started, so it is idle as well as
    // hidden.
    EXPECT_EQ(hero->getArmature(Hero::ARMATURE_CANNON)->getCurrentMovementName(), "");
    const engine::MovementData& cannon =
        hero->getArmature(Hero::ARMATURE_CANNON)->getData().movements.front();
    EXPECT_EQ(cannon.name, "zhaohuan");
}

// Counts the key frames that reach it instead of acting on them.
class CountingHero : public Hero {
public:
    void frameEvent(engine::Bone* bone, const std::string& name, int, int) override {
        // The key pairs the armature's name with the event's, so the same event name in two
        // armatures is counted apart. An event without a bone goes under an empty armature name
        // and cannot match an expected entry.
        ++counts[{bone ? bone->getArmature().getArmatureName() : "", name}];
    }
    // Movement events are swallowed, so the end of a movement does not make this hero change pose
    // while its key frames are being counted.
    void animationEvent(engine::Armature*, engine::MovementEventType, const std::string&) override {}
    std::map<std::pair<std::string, std::string>, int> counts;
};

TEST_F(HeroRigTest, EveryFrameEventOfEveryArmatureReachesTheHeroOncePerPass) {
    engine::RefPtr<CountingHero> hero(engine::createAutoreleased<CountingHero>());
    adopt(hero.get());
    // Builds the battle armatures directly, without a field; the test then drives each armature by
    // hand.
    hero->initHeroArmatureInBattle();
    const std::set<int> reporting = {Hero::ARMATURE_SHOOT,     Hero::ARMATURE_GUN_SKILL,
                                     Hero::ARMATURE_BBQ,       Hero::ARMATURE_CANNON,
                                     Hero::ARMATURE_RUN_SHOOT, Hero::ARMATURE_THROW_GRENADE};
    for (int state = 0; state < Hero::ARMATURE_COUNT; ++state) {
        engine::Armature* armature = hero->getArmature(state);
        ASSERT_NE(armature, nullptr);
        std::map<std::pair<std::string, std::string>, int> expected;
        // The expected counts come from the loaded data, through every movement, while the passes
        // below play movement 0 alone. Equality therefore also requires that later movements carry
        // no events of their own.
        for (const auto& movement : armature->getData().movements)
            for (const auto& timeline : movement.timelines)
                for (const auto& event : timeline.events)
                    ++expected[{armature->getArmatureName(), event.name}];
        // Only the armatures that fire, throw or cast carry events: nothing is lost elsewhere.
        EXPECT_EQ(!expected.empty(), reporting.count(state) == 1) << armature->getArmatureName();
        // The second pass shows that a replay reports each event again, neither losing one at the
        // start nor carrying one over from the first pass.
        for (int pass = 1; pass <= 2; ++pass) {
            hero->counts.clear();
            armature->playByIndex(0);
            // At most 400 steps of 1/60 s, about 6.7 s of animation. A movement that loops or
            // hangs then fails the isPlaying() check below instead of blocking the run.
            for (int step = 0; step < 400 && armature->isPlaying(); ++step)
                armature->update(1.f / 60.f);
            EXPECT_FALSE(armature->isPlaying()) << armature->getArmatureName();
            EXPECT_EQ(hero->counts, expected) << armature->getArmatureName() << " pass " << pass;
        }
    }
}

TEST_F(HeroRigTest, TheNamedKeyFramesAreWhereTheirPosesNeedThem) {
    Hero* hero = battleHero();
    // Looks through the timelines of the first movement. Key frames are matched by their text, so
    // an event renamed in the data would raise no error in play, and the action tied to it would
    // simply not happen.
    auto has = [&](int state, const char* event) {
        for (const auto& timeline : hero->getArmature(state)->getData().movements.front().timelines)
            for (const auto& e : timeline.events)
                if (e.name == event) return true;
        return false;
    };
    const std::pair<int, const char*> cases[] = {
        {1, "handgun1_fire"},           {1, "handgun2_fire"},      {1, "not_handgun_fire"},
        {1, "continue_shoot_keyframe"}, {1, "spark_begin"},        {1, "spark_end"},
        {9, "handgun1_run_fire"},       {9, "handgun2_run_fire"},  {9, "not_handgun_fire"},
        {9, "continue_shoot_keyframe"}, {6, "BBQ_kick_monster"},   {6, "BBQ_fire"},
        {7, "machine_gun_fire_start"},  {7, "machine_gun_fire"},   {7, "one_shot_gun_fire"},
        {7, "one_shoot_finish"},        {7, "machine_gun_finish"}, {7, "black_hole_finish"},
        {7, "swing_smash_monster"},     {8, "cannon_fire"},        {14, "throw_grenade"},
    };
    for (auto [state, event] : cases)
        EXPECT_TRUE(has(state, event)) << state << " " << event;
}

TEST_F(HeroRigTest, ClearingAPoseDropsItsFramesAndReleaseDropsEveryArmature) {
    Hero* hero = battleHero();
    auto& cache = engine::SpriteFrameCache::getInstance();
    // The frame must be loaded at this point, or finding it gone after the clear would prove
    // nothing.
    ASSERT_NE(cache.getSpriteFrameByName("ui1_head.png"), nullptr);
    // This pose has one sheet, so the second sheet is null; the BBQ pose below has two, and a
    // frame from each is looked up. Clearing takes away the armature together with its pictures.
    HeroArmatureUtil::clear(Hero::ARMATURE_UI_1, "Hero/UI/ui10.plist", nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("ui1_head.png"), nullptr);
    EXPECT_EQ(hero->getArmature(Hero::ARMATURE_UI_1), nullptr);
    HeroArmatureUtil::clear(Hero::ARMATURE_BBQ, "Hero/BBQ/bbq0.plist", "Hero/BBQ/bbq1.plist");
    EXPECT_EQ(cache.getSpriteFrameByName("bbq_flame1.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("bbq_body.png"), nullptr);
    EXPECT_NE(hero->getArmature(Hero::ARMATURE_STAND), nullptr);

    // Goes further than clear(): the hero loses the armature of every state, and the cached
    // armature data goes too, as the "daiji" lookup shows.
    HeroArmatureUtil::release();
    for (int state = 0; state < Hero::ARMATURE_COUNT; ++state)
        EXPECT_EQ(hero->getArmature(state), nullptr);
    EXPECT_FALSE(engine::ArmatureCache::getInstance().hasArmatureData("daiji"));
    // A pose without its armature is a quiet no-op.
    hero->setHeroState(Hero::ARMATURE_RUN);
    frames(2);
}

// The previews place the hero over the tab's picture, above the text under it.
TEST_F(HeroRigTest, PreviewPositionsClimbAboveATallLabel) {
    Hero* hero = menuHero();
    engine::Node* panel = hero->getParent();
    // The anchor is at the lower left corner, so a node's position is its bottom and position plus
    // height is its top, which keeps the sums in the table simple.
    auto node = [&](engine::Vec2 at, engine::Size size) {
        engine::Node* n = engine::Node::create();
        n->setContentSize(size);
        n->setAnchorPoint({0.f, 0.f});
        n->setPosition(at);
        panel->addChild(n);
        return n;
    };
    const float standHeight = hero->getArmature(Hero::ARMATURE_STAND)->getContentSize().height;
    // The picture is 10 higher than the standing pose, which keeps the expected 210 (200 + 10)
    // independent of the armature's real size.
    engine::Node* image = node({100.f, 200.f}, {200.f, standHeight + 10.f});
    struct Case {
        float labelHeight, labelY, expectY;
    };
    // The higher of the two results wins. For the first label the sum is 100 + 30 + 20 = 150,
    // below the picture's 210. The other two both reach 240: 190 + 40 + 10 and 190 + 30 + 20.
    const Case cases[] = {
        {30.f, 100.f, 210.f},           // the label lies below: the picture decides
        {40.f, 190.f, 190.f + 40 + 10}, // a tall label lifts the hero 10 above its top
        {30.f, 190.f, 190.f + 30 + 20}, // a short one 20
    };
    for (const Case& c : cases) {
        engine::Node* label = node({100.f, c.labelY}, {100.f, c.labelHeight});
        const engine::Vec2 at = HeroArmatureUtil::getPrevFramePosition(image, label);
        // The picture's left edge at 100 plus half its width of 200, moved 30 to the left: 170.
        EXPECT_FLOAT_EQ(at.x, 100.f + 100.f - 30.f);
        EXPECT_FLOAT_EQ(at.y, c.expectY) << c.labelHeight;
        label->removeFromParent();
    }
}

TEST_F(HeroRigTest, ASecondPreviewOfTheSameSkillLeavesItRunning) {
    Hero* hero = menuHero();
    engine::Node* image = engine::Node::create();
    image->setContentSize({200.f, 200.f});
    hero->getParent()->addChild(image);
    HeroArmatureUtil::showHeroPreview(image);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_UI_2);
    HeroArmatureUtil::showHeroSkill(Skill::Gatling_Gun, image, nullptr);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_GUN_SKILL);
    EXPECT_TRUE(HeroArmatureUtil::s_bSkillPreviewBusy);
    EXPECT_FLOAT_EQ(hero->getScale(), 0.9f);
    // Lets the pose advance, so that a restart by the second call would show as a smaller frame
    // number. The assertion that the frame is above 0 is needed, because from frame 0 a restart
    // could not be told apart.
    frames(10);
    engine::Armature* topGun = hero->getArmature(Hero::ARMATURE_GUN_SKILL);
    const int frame = topGun->getCurrentFrame();
    ASSERT_GT(frame, 0);
    HeroArmatureUtil::showHeroSkill(Skill::Gatling_Gun, image, nullptr);
    // No time passes between the two calls, so the frame is expected to be unchanged at the least;
    // a lower one means the pose was started anew.
    EXPECT_GE(topGun->getCurrentFrame(), frame);
    // The gatling's own bones only.
    EXPECT_TRUE(topGun->getBone("genlin")->isDisplayVisible());
    EXPECT_FALSE(topGun->getBone("ftk")->isDisplayVisible());
    // Another skill restarts the pose.
    HeroArmatureUtil::showHeroSkill(Skill::BBQ, image, nullptr);
    EXPECT_EQ(hero->m_eState, Hero::ARMATURE_BBQ);
    EXPECT_EQ(HeroArmatureUtil::s_nPreviewSkill, Skill::BBQ);
    // The hero tab's preview ends the skill preview.
    HeroArmatureUtil::showHeroPreview(image);
    EXPECT_FALSE(HeroArmatureUtil::s_bSkillPreviewBusy);
    // Skill and gun previews shrink the hero to 0.9, and the plain preview has to restore the full
    // size.
    EXPECT_FLOAT_EQ(hero->getScale(), 1.f);
}

// In the menu the gun tab's previewed gun fires, and only while the gun tab is shown.
TEST_F(HeroRigTest, TheMenusHeroFiresThePreviewedGunOnlyInTheGunTab) {
    Hero* hero = heroInTheMenu();
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->isMainMenuChild());
    EXPECT_FALSE(hero->isBattleFieldChild());
    engine::Node* menu = MainMenu::s_ptrMainMenu;
    // The preview's projectiles are direct children of the menu, mixed with its other nodes, so
    // they are picked out by type.
    auto bulletsOnTheMenu = [&] {
        int n = 0;
        for (engine::Node* child : menu->getChildren()) n += dynamic_cast<Bullet*>(child) != nullptr;
        return n;
    };
    engine::Node* image = engine::Node::create();
    image->setContentSize({200.f, 200.f});
    menu->addChild(image);
    // The closed tab comes first: bullets left from an open-tab pass may still be children of the
    // menu and would spoil the expected count of zero.
    for (bool gunTab : {false, true}) {
        MainMenu::s_ptrMainMenu->m_bGunTabActive = gunTab;
        HeroArmatureUtil::showHeroWeaponFire(10, image, nullptr);
        EXPECT_EQ(hero->m_eState, Hero::ARMATURE_SHOOT);
        EXPECT_FLOAT_EQ(hero->getScale(), 0.9f);
        frames(20);
        // The shot gun fires three pellets a shot.
        if (gunTab) {
            // Twenty frames may hold more than one shot, so three pellets is the lower bound.
            EXPECT_GE(bulletsOnTheMenu(), 3);
            // Leaving the tab hides the preview's projectiles; they go when their flight ends.
            HeroArmatureUtil::dismissPreviewBullets();
            for (engine::Node* child : menu->getChildren()) {
                if (dynamic_cast<Bullet*>(child)) {
                    EXPECT_FALSE(child->isVisible());
                }
            }
        } else {
            EXPECT_EQ(bulletsOnTheMenu(), 0);
        }
    }
}

} // namespace
} // namespace gravok::test
