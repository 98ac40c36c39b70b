// The title's notices drawn on the desktop backend, at the shapes of a tablet, a laptop and a long
// phone and in both languages: the question the title asks when the stored progress cannot be
// read, and what it says when a screen's files are damaged. The pictures are kept to be looked at.
#include "GameScreenshot.h"

#include "core/AppDelegate.h"
#include "core/Cover.h"
#include "core/Notice.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/FaultyFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// The game's own launch, in a language, with a pending notice of damaged files when asked.
class TitleNoticeApp final : public engine::AppDelegate {
public:
    TitleNoticeApp(int language, bool damaged) : m_language(language), m_damaged(damaged) {}
    bool applicationDidFinishLaunching() override {
        Cover::setStartLanguage(m_language);
        if (m_damaged) Notice::setPendingDamage("MainMenu/HeroTab/HeroTab_1.ExportJson");
        return m_game.applicationDidFinishLaunching();
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    ::AppDelegate m_game;
    int m_language;
    bool m_damaged;
};

TEST(NoticeScreenshotTest, TheTitlesNoticesFitEveryShapeInBothLanguages) {
    const struct {
        const char* shape;
        int width, height;
    } shapes[] = {{"4x3", 1024, 768}, {"16x9", 1136, 640}, {"20x9", 1400, 630}};
    for (const auto& shape : shapes)
        for (int language : {Cover::LANGUAGE_CHINESE, Cover::LANGUAGE_ENGLISH})
            for (bool damaged : {false, true}) {
                // The damaged-files notice has the same panel: its longest shape is enough.
                if (damaged && shape.width != 1400) continue;
                const std::string name = std::string(damaged ? "notice_damaged_" : "notice_profile_") +
                                         (language == Cover::LANGUAGE_CHINESE ? "zh_" : "en_") + shape.shape + ".png";
                SCOPED_TRACE(name);
                engine::test::FaultyFiles disk;
                if (!damaged) disk.fail(engine::test::FaultyFiles::Call::OpenForReading, engine::KeyValueStore::FILE_NAME, EACCES);
                TitleNoticeApp app(language, damaged);
                // The retries (0.7 s) and the notice's pop-in, with time to spare.
                gravok::test::Screenshot shot = gravok::test::captureGame(app, shape.width, shape.height, 90, name, &disk);
                ASSERT_TRUE(shot.surface) << shot.error;
                // The veil dims the edges; the panel in the middle is lit, and its buttons brighter.
                const int cx = shape.width / 2, cy = shape.height / 2;
                EXPECT_LT(shot.brightness(0, 0, 40, 40), 60.0);
                EXPECT_GT(shot.brightness(cx - 250, cy - 120, cx + 250, cy + 120), shot.brightness(0, 0, 40, 40));
                shot.release();
            }
}

} // namespace
