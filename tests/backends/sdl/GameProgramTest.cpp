// gravok as a new user runs it: the title by default, the headless whole game without a display,
// one clear error for a missing pack or writable folder, and the same picture for the same seed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::vector<std::string> errorLines;
};

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("gravok-program-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // gravok with `environment` in front; the writable folder is the test's unless the arguments
    // name one or `ownFolder` is false (then it is the user's data folder, under XDG_DATA_HOME).
    ProgramRun gravok(const std::string& environment, const std::string& arguments, bool ownFolder = true) {
        const std::string writable = arguments.find("--writable") == std::string::npos && ownFolder
                                         ? " --writable '" + (m_dir / "home").string() + "/'"
                                         : "";
        const std::string command = environment + " '" + GRAVOK_BINARY + "' " + arguments + writable + " >'" +
                                    (m_dir / "out.txt").string() + "' 2>'" + (m_dir / "err.txt").string() +
                                    "'";
        ProgramRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = read(m_dir / "out.txt");
        std::istringstream err(read(m_dir / "err.txt"));
        for (std::string line; std::getline(err, line);)
            if (!line.empty()) run.errorLines.push_back(line);
        return run;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }

    fs::path m_dir;
};

TEST_F(GameProgramTest, AMissingOrEmptyPackOrAnUnmakeableWritableFolderIsOneLineAndStatusTwo) {
    fs::create_directories(m_dir / "empty");
    std::ofstream(m_dir / "file") << "x";
    struct Case {
        std::string arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {"--assets '" + (m_dir / "nowhere").string() + "'", "no such folder"},
        {"--assets '" + (m_dir / "empty").string() + "'", "not an asset pack"},
        {"--writable '" + (m_dir / "file" / "sub").string() + "'", "cannot create the writable folder"},
        // an empty name would quietly mean the player's own profile
        {"--writable ''", "--writable needs a folder"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = gravok("", c.arguments + " --frames 2");
        EXPECT_EQ(run.status, 2) << c.arguments;
        ASSERT_EQ(run.errorLines.size(), 1u) << joined(run.errorLines);
        EXPECT_NE(run.errorLines[0].find(c.mentions), std::string::npos) << run.errorLines[0];
    }
}

TEST_F(GameProgramTest, WithoutADisplayTheWholeGameIsPlayedHeadlessFromTheTitleAndBack) {
    // The pack named relative to the working folder, as a user types it: a sheet's texture is
    // found by the sheet's own path, which must not be joined to the root a second time.
    const fs::path pack(GRAVOK_ASSET_DIR);
    const ProgramRun run = gravok("cd '" + pack.parent_path().string() +
                                      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                  "--seed 4 --assets " + pack.filename().string());
    EXPECT_EQ(run.status, 0) << run.out;
    // The first line says why; the game's own log lines follow.
    ASSERT_FALSE(run.errorLines.empty());
    EXPECT_NE(run.errorLines[0].find("no display"), std::string::npos) << run.errorLines[0];
    EXPECT_NE(run.errorLines[0].find("headless whole game"), std::string::npos) << run.errorLines[0];
    for (const std::string& line : run.errorLines) {
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        EXPECT_EQ(line.find("cannot be decoded"), std::string::npos) << line;
    }
    for (const char* step : {"title", "tap ButtonPlay", "main menu + loading", "tap FightButton",
                             "battle: stage 1", "result: won", "main menu: stage 2", "tap BackButton"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
}

TEST_F(GameProgramTest, TheSameSeedDrawsTheSameScreenshotEveryRun) {
    struct Case {
        const char* arguments;
        uint64_t frames;
    };
    for (const Case& c : {Case{"", 40}, Case{"--battle --autoplay=1", 240}}) {
        std::string pictures[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path shot = m_dir / ("shot" + std::to_string(i) + ".png");
            // The GL driver's and SDL's threads now and then crash the leak checker's tracer at
            // exit; the game's leaks are checked by the headless runs.
            const ProgramRun run =
                gravok("SDL_AUDIODRIVER=dummy LSAN_OPTIONS=detect_leaks=0",
                       std::string(c.arguments) + " --seed 9 --frames " + std::to_string(c.frames) +
                           " --screenshot '" + shot.string() + "' --writable '" +
                           (m_dir / ("home" + std::to_string(i))).string() + "'");
            ASSERT_EQ(run.status, 0) << c.arguments << "\n" << joined(run.errorLines);
            // The quick battle dresses its hero with the guns' pictures already loaded.
            for (const std::string& line : run.errorLines)
                EXPECT_EQ(line.find("has no display"), std::string::npos) << line;
            pictures[i] = read(shot);
        }
        EXPECT_FALSE(pictures[0].empty());
        EXPECT_TRUE(pictures[0] == pictures[1])
            << c.arguments << ": two runs of the same seed drew different pictures";
    }
}

// Without a display the headless whole game is a demo fought by the scripted player: on the
// player's own profile it went on at their stage, lost and spent their coins. It plays in a
// fresh folder of its own and says so; --writable asks for a profile on purpose.
TEST_F(GameProgramTest, TheHeadlessDemoLeavesThePlayersProfileAlone) {
    const fs::path profile = m_dir / "xdg" / "gravok";
    fs::create_directories(profile);
    {
        engine::KeyValueStore played(profile.string());
        played.setIntegerForKey("Stage", 3);
        played.setIntegerForKey("Coin", 777);
        played.setIntegerForKey("Achieve_StagePass", 3);
        ASSERT_TRUE(played.commit());
    }
    const std::string stored = read(profile / "store.kv");
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME='" +
                                  (m_dir / "xdg").string() + "'";
    const ProgramRun demo = gravok(noDisplay, "--seed 4 --frames 1500", false);
    EXPECT_EQ(demo.status, 1) << "1500 frames end before the demo is back at the title\n" << demo.out;
    EXPECT_NE(demo.out.find("in a fresh folder"), std::string::npos) << demo.out;
    EXPECT_NE(demo.out.find("main menu: stage 1, 2000 coins"), std::string::npos) << demo.out;
    EXPECT_EQ(read(profile / "store.kv"), stored) << "the demo wrote the player's profile";
    EXPECT_FALSE(fs::exists(profile / "store.kv.1"));

    const ProgramRun chosen = gravok(noDisplay, "--seed 4 --frames 1500 --writable '" + profile.string() + "'");
    EXPECT_NE(chosen.out.find("on the profile in " + profile.string()), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("main menu: stage 3, 777 coins"), std::string::npos) << chosen.out;
}

// The window plays the whole game by itself, off the player's profile, and the frame report
// names every slow frame. 240 steps are the title and the way into the menu: the run then gives
// up (status 1) with the report written all the same.
TEST_F(GameProgramTest, TheWholeGameInTheWindowWritesItsFrameReport) {
    const fs::path report = m_dir / "frames.txt";
    const std::string xdg = "XDG_DATA_HOME='" + (m_dir / "xdg").string() + "'";
    const ProgramRun run = gravok("env " + xdg, "--whole-game --seed 4 --frames 240 --frame-report '" + report.string() + "'", false);
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* step : {"the whole game in the window", "title", "tap ButtonPlay", "stuck on"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    const std::string text = read(report);
    for (const char* figure : {"frames in", "frames with no game step", "median", "p95", "p99", "max",
                               "frames over 33.0 ms, the first frame apart:"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure << "\n" << text;
    EXPECT_FALSE(fs::exists(m_dir / "xdg" / "gravok" / "store.kv")) << "the demo wrote the player's profile";
}

// What was asked for and not made is said in one line and the run does not end as a success.
TEST_F(GameProgramTest, AnOutputThatWasAskedForAndNotMadeFailsTheRun) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    struct Case {
        const char* name;
        std::string arguments;
        const char* says;
    };
    const Case cases[] = {
        {"a recording without a window", "--record '" + (m_dir / "run.rec").string() + "'", "no recording is made"},
        {"a battle log on a full disk", "--battle-log /dev/full", "cannot write the battle log /dev/full"},
        {"a frame report without a window", "--frame-report '" + (m_dir / "frames.txt").string() + "'",
         "no frame report is made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = gravok(noDisplay, "--seed 4 " + c.arguments);
        EXPECT_EQ(run.status, 1) << joined(run.errorLines);
        EXPECT_NE(joined(run.errorLines).find(c.says), std::string::npos) << joined(run.errorLines);
    }
    EXPECT_FALSE(fs::exists(m_dir / "run.rec"));
    EXPECT_FALSE(fs::exists(m_dir / "frames.txt"));
}

} // namespace
