// Draws a battle on the desktop backend at four moments (in full swing, paused, the revive offer, the
// result panel) and checks that each overlay darkens and covers the field as it should.
#include "GameScreenshot.h"
#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/QuickBattle.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "engine/action/Actions.h"
#include "engine/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueStore.h"

#include <SDL.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640;

// What happens to the battle at a frame after its start.
struct Moment {
    const char* file;
    int stage;
    int framesAfterStart; // the shot is taken this many frames after the battle started
    std::function<void(BattleField*)> atStart;
};

// Starts a battle at the moment's stage, the scripted player fighting it; once it has started
// runs the moment's step.
class BattleShotApp final : public engine::AppDelegate {
public:
    explicit BattleShotApp(const Moment& moment) : m_moment(moment) {}
    bool applicationDidFinishLaunching() override {
        engine::KeyValueStore::getInstance().setIntegerForKey(Player::STAGE, m_moment.stage);
        Player::getInstance()->Deserialize();
        engine::Scene* scene = QuickBattle::createScene(0.9f, false);
        auto* watcher = engine::Node::create();
        watcher->schedulePauseTimeUpdate([this](float) { watch(); }, "shot");
        scene->addChild(watcher);
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    void watch() {
        BattleField* field = BattleField::s_ptrBattleField;
        if (!field || !field->m_bBattleStarted || m_bDone) return;
        m_bDone = true;
        if (m_moment.atStart) m_moment.atStart(field);
    }
    Moment m_moment;
    bool m_bDone = false;
};

// Mean brightness (0..255) of a rectangle of the shot, in window pixels from the top left.
double brightness(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}

class BattleScreenshotTest : public ::testing::Test {
protected:
    // Runs the moment in a window and loads its screenshot; null when something failed.
    static SDL_Surface* shoot(const Moment& moment) {
        BattleShotApp app(moment);
        // The opening sweep of a stage past the first takes 2.7 s.
        const auto frames = static_cast<uint64_t>((moment.stage == 1 ? 2 : 170) + moment.framesAfterStart);
        const gravok::test::Screenshot shot = gravok::test::captureGame(app, WIDTH, HEIGHT, frames, moment.file);
        EXPECT_TRUE(shot.error.empty()) << shot.error;
        EXPECT_EQ(shot.status, 0);
        return shot.surface;
    }
};

TEST_F(BattleScreenshotTest, TheOverlaysVeilTheBattleThatGoesOnBehindThem) {
    // In full swing: two waves on top of the field's own arrivals, the player fighting them.
    SDL_Surface* battle = shoot({"battle_full_swing.png", 15, 420, [](BattleField* field) {
                                     field->m_ptrBattleLayer->createAWave();
                                     field->m_ptrBattleLayer->createAWave();
                                 }});
    SDL_Surface* paused =
        shoot({"battle_pause.png", 15, 240, [](BattleField* field) {
                   field->m_ptrBattleLayer->createAWave();
                   field->runAction(engine::Sequence::create(
                       engine::DelayTime::create(3.f),
                       engine::CallFunc::create([field] { field->m_ptrDashBoard->showPauseDialog(); })));
               }});
    // The offer is up from 3 s on; the player answers it 40 frames later.
    SDL_Surface* revive = shoot({"battle_revive.png", 15, 210, [](BattleField* field) {
                                     field->m_ptrBattleLayer->createAWave();
                                     field->runAction(engine::Sequence::create(
                                         engine::DelayTime::create(3.f), engine::CallFunc::create([field] {
                                             Player::getInstance()->m_ptrHero->m_nHP = 0;
                                             field->showReviveLayer();
                                         })));
                                 }});
    SDL_Surface* result = shoot({"battle_result.png", 15, 240, [](BattleField* field) {
                                     field->runAction(engine::Sequence::create(
                                         engine::DelayTime::create(2.f), engine::CallFunc::create([field] {
                                             BattleLayer::m_nMonsterKilled = 23;
                                             BattleField::s_bBattleWin = true;
                                             field->showBattleCompleteLayer();
                                         })));
                                 }});
    ASSERT_TRUE(battle && paused && revive && result);
    // The field's corners are veiled by every overlay; the middle shows each overlay's panel.
    const double field = brightness(battle, 0, 0, 200, 150);
    for (SDL_Surface* overlay : {revive, result})
        EXPECT_LT(brightness(overlay, 0, 0, 200, 150), field * 0.5);
    EXPECT_LT(brightness(paused, 0, 0, 200, 150), field * 0.8);
    for (SDL_Surface* s : {battle, paused, revive, result})
        SDL_FreeSurface(s);
}

} // namespace
