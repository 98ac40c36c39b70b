/*
 * Drives the engine's audio front end against a recording device, so a test can compare what Audio
 * was asked for with what reached the backend. The fixture builds a scratch asset folder, the
 * recorder and an engine wired to it, then fetches the Audio singleton. Calls name files relative
 * to the assets folder, and the recorder sees them as full paths. The tests cover missing files,
 * effect handles, music state, volume limits and files that appear late.
 */
#include "engine/audio/Audio.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "backends/headless/RecordingAudioDevice.h"
#include "engine/app/Engine.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using Op = RecordingAudioDevice::Op;
using test::ScratchDir;

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        // Runs after m_engine is built, so the files appear under an asset root the engine already
        // has.
        m_dir.write("assets/Sound/fire.ogg", std::string("ogg"));
        m_dir.write("assets/Sound/hit.ogg", std::string("ogg"));
        m_dir.write("assets/Music/menu.ogg", std::string("ogg"));
        m_dir.write("assets/Music/battle.ogg", std::string("ogg"));
    }

    // Declaration order matters: the engine's config reads m_dir and its backends point to
    // m_recorder, so both must be built before m_engine and outlive it.
    ScratchDir m_dir;
    RecordingAudioDevice m_recorder;
    Engine m_engine{EngineConfig{{m_dir / "assets"}, m_dir / "writable"}, Backends{.audio = &m_recorder}};
    Audio& m_audio = Audio::getInstance();
};

TEST_F(AudioTest, MissingFilesAreSilentNoOps) {
    m_audio.playBackgroundMusic("Music/menu.ogg", true);
    // Drops what menu.ogg recorded, so any call seen below comes from a missing file. The current
    // music must survive this for the last check.
    m_recorder.clearCalls();

    m_audio.preloadBackgroundMusic("Music/none.ogg");
    m_audio.playBackgroundMusic("Music/none.ogg", true);
    m_audio.preloadEffect("Sound/none.ogg");
    EXPECT_EQ(m_audio.playEffect("Sound/none.ogg", false), 0u);
    EXPECT_EQ(m_audio.playEffect("", true), 0u);
    m_audio.unloadEffect("Sound/none.ogg");
    // 0 is what playEffect returns when nothing started, so stopping it must not reach the device
    // either.
    m_audio.stopEffect(0);

    EXPECT_TRUE(m_recorder.calls().empty()) << m_recorder.calls().size() << " calls reached the device";
    EXPECT_TRUE(m_audio.isBackgroundMusicPlaying()) << "a missing track must not stop the one playing";
    EXPECT_EQ(m_recorder.currentMusic(), m_dir / "assets/Music/menu.ogg");
}

TEST_F(AudioTest, EffectsReachTheDeviceByFullPathAndCanBeStopped) {
    const unsigned fire = m_audio.playEffect("Sound/fire.ogg", false);
    const unsigned hit = m_audio.playEffect("Sound/hit.ogg", true);
    m_audio.playEffect("Sound/fire.ogg", false);
    ASSERT_NE(fire, 0u);
    ASSERT_NE(hit, 0u);
    EXPECT_NE(fire, hit);
    EXPECT_EQ(m_recorder.playCount("Sound/fire.ogg"), 2u);
    EXPECT_EQ(m_recorder.playCount("fire.ogg"), 2u);
    EXPECT_EQ(m_recorder.playCount("re.ogg"), 0u) << "a tail must start at a folder boundary";
    // Index 1 is the second playEffect, which holds only if each play records a single call.
    EXPECT_EQ(m_recorder.calls()[1].path, m_dir / "assets/Sound/hit.ogg");
    EXPECT_TRUE(m_recorder.calls()[1].loop);

    m_audio.stopEffect(hit);
    EXPECT_FALSE(m_recorder.isEffectPlaying(hit));
    EXPECT_TRUE(m_recorder.isEffectPlaying(fire));
    m_audio.pauseAllEffects();
    EXPECT_FALSE(m_recorder.isEffectPlaying(fire));
    m_audio.resumeAllEffects();
    EXPECT_TRUE(m_recorder.isEffectPlaying(fire));
    // Both plays of fire.ogg are still active here and hit was stopped above, so an empty list
    // means one unload ended both.
    m_audio.unloadEffect("Sound/fire.ogg");
    EXPECT_TRUE(m_recorder.activeEffects().empty()) << "unloading stops what still plays the sound";
    m_audio.playEffect("Sound/hit.ogg", false);
    m_audio.stopAllEffects();
    EXPECT_TRUE(m_recorder.activeEffects().empty());
}

TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeAndStop) {
    struct Step {
        const char* what;
        std::function<void(Audio&)> call;
        bool playing;
        const char* track;  // tail of the current music, "" when stopped
    };
    // The steps share one Audio and run in order, so each row's expectation builds on the state
    // left by the rows before it.
    const Step steps[] = {
        {"nothing yet", [](Audio&) {}, false, ""},
        {"resume with nothing", [](Audio& a) { a.resumeBackgroundMusic(); }, false, ""},
        {"play", [](Audio& a) { a.playBackgroundMusic("Music/menu.ogg", true); }, true, "menu.ogg"},
        {"pause", [](Audio& a) { a.pauseBackgroundMusic(); }, false, "menu.ogg"},
        {"resume", [](Audio& a) { a.resumeBackgroundMusic(); }, true, "menu.ogg"},
        {"switch track", [](Audio& a) { a.playBackgroundMusic("Music/battle.ogg", false); }, true, "battle.ogg"},
        {"pause, then play again", [](Audio& a) { a.pauseBackgroundMusic(); a.playBackgroundMusic("Music/menu.ogg", true); }, true, "menu.ogg"},
        {"a one-shot track ends", [this](Audio&) { m_recorder.finishMusic(); }, false, ""},
        {"play once more", [](Audio& a) { a.playBackgroundMusic("Music/menu.ogg", true); }, true, "menu.ogg"},
        {"stop", [](Audio& a) { a.stopBackgroundMusic(); }, false, ""},
        {"pause after stop", [](Audio& a) { a.pauseBackgroundMusic(); a.resumeBackgroundMusic(); }, false, ""},
    };
    for (const auto& step : steps) {
        step.call(m_audio);
        EXPECT_EQ(m_audio.isBackgroundMusicPlaying(), step.playing) << step.what;
        const std::string& music = m_recorder.currentMusic();
        const std::string track = step.track;
        // The slash makes the whole file name match, not just its ending.
        EXPECT_TRUE(track.empty() ? music.empty() : music.ends_with("/" + track)) << step.what << ": " << music;
    }
    // Three rows start menu.ogg: "play", "pause, then play again" and "play once more". Resuming
    // must not count as a play.
    EXPECT_EQ(m_recorder.playCount("Music/menu.ogg"), 3u);
}

TEST_F(AudioTest, VolumesAreClampedToTheUnitRange) {
    // NaN compares false with both limits, so a plain clamp would let it through; here it has to
    // come out as 0.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}, {0.0f, 0.0f}};
    for (const auto& [asked, expected] : cases) {
        m_audio.setBackgroundMusicVolume(asked);
        m_audio.setEffectsVolume(asked);
        EXPECT_EQ(m_recorder.musicVolume(), expected) << asked;
        EXPECT_EQ(m_recorder.effectsVolume(), expected) << asked;
        EXPECT_EQ(m_audio.getBackgroundMusicVolume(), expected) << asked;
    }
}

// The first miss must not be remembered, or the second call would still return 0 with the file in
// place.
TEST_F(AudioTest, AFileThatAppearsLaterIsFound) {
    EXPECT_EQ(m_audio.playEffect("Sound/late.ogg", false), 0u);
    m_dir.write("assets/Sound/late.ogg", std::string("ogg"));
    EXPECT_NE(m_audio.playEffect("Sound/late.ogg", false), 0u);
}

} // namespace
} // namespace engine
