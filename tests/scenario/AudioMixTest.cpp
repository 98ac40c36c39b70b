// The game's sound as the desktop plays it: a seeded run rendered through the recording device
// (the pack's files decoded and mixed by the desktop's own mixer) and measured in the menu and in
// battles: nothing clips, the true peak stays under -1 dBTP and the loudness is a phone game's.
#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/ScriptedPlayer.h"
#include "engine/audio/LoudnessMeter.h"
#include "engine/audio/MixingAudioDevice.h"
#include "menu/MainMenu.h"
#include "tests/src/core/ScreenFixture.h"

#include <cstdio>
#include <map>
#include <string>

namespace gravok::test {
namespace {

constexpr int RATE = engine::MixingAudioDevice::SAMPLE_RATE;

class AudioMixTest : public ScreenFixture {
protected:
    // The game at `stage`, on the title, with its sound being rendered and measured by screen.
    void boot(int stage) {
        bootAt(stage);
        game->platform().audio().startRendering(RATE, [this](const float* stereo, size_t frames) {
            meters.try_emplace(screen(), RATE, 2).first->second.add(stereo, frames);
        });
    }
    std::string screen() const {
        if (Loading::s_ptrLoading) return "loading";
        if (BattleField::s_ptrBattleField) return "battle";
        if (MainMenu::s_ptrMainMenu) return "menu";
        return "title";
    }
    // Taps the widget once it takes touches, waiting at most `frames`.
    bool tapWhenReady(const char* name, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (tap(name)) return true;
            game->stepFrames(1);
        }
        return false;
    }
    bool tap(const char* name) {
        auto* widget = dynamic_cast<engine::Widget*>(game->findNode(name));
        return widget && widget->isTouchEnabled() && game->tapNode(name);
    }
    void toMenu() {
        ASSERT_TRUE(tapWhenReady("ButtonPlay", 120));
        ASSERT_TRUE(stepUntil([this] { return screen() == "menu" && !engine::Director::getInstance().isInTransition(); }, 1200));
    }
    // Fights the battle the menu starts for `seconds` at most, the scripted player at the controls.
    void fight(float seconds) {
        ASSERT_TRUE(tap("FightButton"));
        ASSERT_TRUE(stepUntil([this] { return screen() == "battle"; }, 1200));
        ScriptedPlayer::Options player;
        player.skill = 1.f;
        ASSERT_NE(ScriptedPlayer::attachToBattle(player), nullptr);
        stepUntil([] {
            BattleField* field = BattleField::s_ptrBattleField;
            return !field || (field->m_ptrBattleComplete && field->m_ptrBattleComplete->getParent());
        }, static_cast<int>(seconds * 60));
    }
    void expectClean(const std::string& where, double atLeastSeconds) {
        ASSERT_TRUE(meters.count(where)) << where;
        const engine::LoudnessMeter& meter = meters.at(where);
        const std::string figures = where + ": " + std::to_string(meter.seconds()) + " s, " +
                                    std::to_string(meter.integratedLufs()) + " LUFS, true peak " +
                                    std::to_string(meter.truePeakDb()) + " dBTP, " +
                                    std::to_string(meter.clippedSamples()) + " clipped";
        // The figures go into the README (engine/audio): printed for every run, not only on failure.
        std::printf("  %s\n", figures.c_str());
        RecordProperty(where, figures);
        EXPECT_GE(meter.seconds(), atLeastSeconds) << figures;
        EXPECT_EQ(meter.clippedSamples(), 0u) << figures;
        EXPECT_LE(meter.truePeakDb(), -1.0) << figures;
        EXPECT_GE(meter.integratedLufs(), -16.0) << figures;
        EXPECT_LE(meter.integratedLufs(), -14.0) << figures;
    }
    std::map<std::string, engine::LoudnessMeter> meters;
};

TEST_F(AudioMixTest, TheMenuAndAFirstBattleAreCleanAndAsLoudAsAPhoneGame) {
    boot(1);
    toMenu();
    // A player looks round the tabs: the menu's music with its clicks.
    for (const char* tab : {"GunButton", "SkillButton", "ShopButton", "HeroButton"}) {
        game->stepSeconds(4.f);
        EXPECT_TRUE(tap(tab)) << tab;
    }
    game->stepSeconds(4.f);
    fight(90.f);
    expectClean("menu", 15.0);
    expectClean("battle", 60.0);
}

TEST_F(AudioMixTest, AStageTwentyBattleIsCleanToo) {
    boot(20);
    toMenu();
    fight(45.f);
    expectClean("battle", 20.0);
}

} // namespace
} // namespace gravok::test
