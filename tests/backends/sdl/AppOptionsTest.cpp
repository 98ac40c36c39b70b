// The command lines of gravok and gravok-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppOptions.h"

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;
using Program = AppOptionsParser::Program;

namespace {

// The same o goes through one parse after another, and the checks hold only if each call starts
// from the defaults instead of adding to what o already held. The first command line sets store to
// decline and frames to 12, yet the empty one further down expects success and 0.
TEST(AppOptions, AcceptsEachProgramsOptions) {
    AppOptions o;
    std::string error;
    // This line mixes both spellings, a value after = and a value as the next argument, with a
    // bare --gallery in front of another option. It is an ASSERT because the fields checked below
    // say nothing about the parser once parsing has failed.
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop,
                                        {"--gallery", "--screenshot", "shot.png", "--frames=12", "--store=decline",
                                         "--assets", "/a", "--width", "800", "--seed", "7"},
                                        o, error))
        << error;
    EXPECT_TRUE(o.gallery);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.frames, 12u);
    EXPECT_EQ(o.store, "decline");
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.seedGiven);

    // Still the result of the first command line: --gallery was followed by --screenshot, which is
    // an option and not a page name, so the page fell back to nodes.
    EXPECT_EQ(o.galleryPage, "nodes");
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--gallery=widgets"}, o, error));
    EXPECT_EQ(o.galleryPage, "widgets");
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--screenshot=x.png"}, o, error));
    // A screenshot without --frames gets a default count of its own, unlike the plain desktop run
    // below, which gets 0.
    EXPECT_EQ(o.frames, AppOptionsParser::DEFAULT_SCREENSHOT_FRAMES);
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {}, o, error));
    EXPECT_EQ(o.frames, 0u);  // runs until the window closes
    EXPECT_EQ(o.store, "success");

    ASSERT_TRUE(AppOptionsParser::parse(Program::Simulator, {"--seed", "42"}, o, error));
    EXPECT_EQ(o.frames, AppOptionsParser::DEFAULT_SIM_FRAMES);
    EXPECT_EQ(o.seed, 42u);
    // frames holds a count here although none was typed, so only this flag can tell a default from
    // a request. It turns true below with --frames 5.
    EXPECT_FALSE(o.framesGiven);

    // A run recorded on the desktop, played by the simulator.
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--record", "run.input"}, o, error)) << error;
    EXPECT_EQ(o.recordInput, "run.input");
    ASSERT_TRUE(AppOptionsParser::parse(Program::Simulator, {"--replay=run.input", "--frames", "5"}, o, error));
    EXPECT_EQ(o.replayInput, "run.input");
    EXPECT_TRUE(o.framesGiven);
    ASSERT_TRUE(AppOptionsParser::parse(Program::Simulator, {"--audio", "mix.wav"}, o, error)) << error;
    EXPECT_EQ(o.audioOut, "mix.wav");

    // A battle played by a person, or by the scripted player at a skill.
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--battle"}, o, error)) << error;
    EXPECT_TRUE(o.battle);
    // A negative skill marks a battle fought by a person, which keeps it apart from skills such as
    // 0.25.
    EXPECT_LT(o.autoplay, 0.0);
    ASSERT_TRUE(AppOptionsParser::parse(Program::Simulator, {"--autoplay", "--autoplay-revive"}, o, error)) << error;
    // Only --autoplay was on the command line: asking for the scripted player also asks for the
    // battle.
    EXPECT_TRUE(o.battle);
    EXPECT_DOUBLE_EQ(o.autoplay, AppOptionsParser::DEFAULT_AUTOPLAY_SKILL);
    EXPECT_TRUE(o.autoplayRevive);
    ASSERT_TRUE(AppOptionsParser::parse(Program::Simulator, {"--autoplay=0.25"}, o, error)) << error;
    EXPECT_DOUBLE_EQ(o.autoplay, 0.25);

    // The main menu on a tab, in a language.
    AppOptions menu;
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--menu"}, menu, error)) << error;
    EXPECT_EQ(menu.menuTab, 0);
    EXPECT_FALSE(menu.english);
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--menu=achievement", "--lang=en"}, menu, error)) << error;
    // Tab names are turned into indices: achievement is 5, while --menu without a name gave 0
    // above.
    EXPECT_EQ(menu.menuTab, 5);
    EXPECT_TRUE(menu.english);
}

TEST(AppOptions, RejectsBadInputWithOneReadableLine) {
    struct Case {
        Program program;
        std::vector<std::string> arguments;
        // A fragment the error must contain, either the option at fault or the value that was
        // refused, so that a failure for some other reason does not pass.
        const char* mentions;
    };
    // The number cases cover different rules: 0 is refused although frames uses 0 for an endless
    // run, and 12abc is refused although it begins with a number. Several options are well formed
    // but belong to the other program, and those errors must name the option.
    const Case cases[] = {
        {Program::Desktop, {"--frames"}, "needs a value"},
        {Program::Desktop, {"--frames", "0"}, "--frames"},
        {Program::Desktop, {"--frames", "12abc"}, "12abc"},
        {Program::Desktop, {"--frames=-3"}, "-3"},
        {Program::Desktop, {"--store=maybe"}, "maybe"},
        {Program::Desktop, {"--gallery=everything"}, "everything"},
        {Program::Desktop, {"--width", "10"}, "--width"},
        {Program::Desktop, {"--screenshot="}, "file name"},
        {Program::Desktop, {"--bogus"}, "--bogus"},
        {Program::Simulator, {"--gallery"}, "--gallery"},  // the desktop's options are not the simulator's
        {Program::Simulator, {"--seed", "x"}, "--seed"},
        {Program::Desktop, {"--record="}, "file name"},
        {Program::Desktop, {"--replay", "run.input"}, "--replay"},   // recording is the desktop's,
        {Program::Simulator, {"--record", "run.input"}, "--record"},  // replaying the simulator's
        {Program::Simulator, {"--autoplay=1.5"}, "1.5"},
        {Program::Desktop, {"--autoplay=fast"}, "fast"},
        {Program::Desktop, {"--menu=armoury"}, "armoury"},
        {Program::Desktop, {"--lang=fr"}, "fr"},
        {Program::Simulator, {"--menu"}, "--menu"},
        {Program::Simulator, {"--audio="}, "file name"},
        {Program::Desktop, {"--audio", "mix.wav"}, "--audio"},  // the desktop plays its sound
    };
    for (const Case& c : cases) {
        // Both are new for each case, so text left by an earlier error cannot satisfy the search
        // below.
        AppOptions o;
        std::string error;
        EXPECT_FALSE(AppOptionsParser::parse(c.program, c.arguments, o, error)) << c.arguments.front();
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(AppOptions, FindsTheAssetPack) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    const auto root = std::filesystem::temp_directory_path() / ("gravok-options-" + std::to_string(::getpid()));
    const auto pack = root / "assets";
    std::filesystem::create_directories(pack);
    // A folder named by the user wins and comes back as typed, even though this test never creates
    // it. Turning down a missing folder is the job of checkAssetDir.
    EXPECT_EQ(AppOptionsParser::findAssetDir("/explicit", pack.string()), "/explicit");
    EXPECT_EQ(AppOptionsParser::findAssetDir("", pack.string()), "");  // no text table: not a pack
    std::ofstream(pack / "strings_cn.xml") << "<plist/>";
    // The same call as two lines up, with only strings_cn.xml added in between: that file is what
    // makes the folder count as a pack, and the stub content is enough.
    EXPECT_EQ(AppOptionsParser::findAssetDir("", pack.string()), pack.string());
    std::filesystem::remove_all(root);
}

TEST(AppOptions, ValuesComeEitherWayAndOptionalOnesOnlyWhenTheyAreValues) {
    // Each case states all four results, so it also shows that an option leaves the others at
    // their defaults: no English, page nodes, skill -1 and, on the desktop, 0 frames.
    struct Case {
        Program program;
        std::vector<std::string> arguments;
        bool english;
        std::string page;
        double autoplay;
        uint64_t frames;
    };
    // An option with an optional value takes the next argument only when that is not itself an
    // option. From --autoplay 0.5 the skill is 0.5, but from --autoplay --frames 9 it is the
    // default, and --frames must still be read to give 9.
    const Case cases[] = {
        {Program::Desktop, {"--lang", "en"}, true, "nodes", -1.0, 0},
        {Program::Desktop, {"--lang=en"}, true, "nodes", -1.0, 0},
        {Program::Desktop, {"--lang", "cn"}, false, "nodes", -1.0, 0},
        {Program::Desktop, {"--gallery", "widgets"}, false, "widgets", -1.0, 0},
        {Program::Desktop, {"--gallery", "--frames", "5"}, false, "nodes", -1.0, 5},
        {Program::Simulator, {"--autoplay", "0.5"}, false, "nodes", 0.5, AppOptionsParser::DEFAULT_SIM_FRAMES},
        {Program::Simulator, {"--autoplay", "--frames", "9"}, false, "nodes", AppOptionsParser::DEFAULT_AUTOPLAY_SKILL, 9},
        {Program::Simulator, {"--lang", "en", "--frames=7"}, true, "nodes", -1.0, 7},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        ASSERT_TRUE(AppOptionsParser::parse(c.program, c.arguments, o, error)) << c.arguments.front() << ": " << error;
        EXPECT_EQ(o.english, c.english) << c.arguments.front();
        EXPECT_EQ(o.galleryPage, c.page) << c.arguments.front();
        EXPECT_DOUBLE_EQ(o.autoplay, c.autoplay) << c.arguments.front();
        EXPECT_EQ(o.frames, c.frames) << c.arguments.front();
    }
    AppOptions o;
    std::string error;
    EXPECT_FALSE(AppOptionsParser::parse(Program::Desktop, {"--lang", "fr"}, o, error));
    EXPECT_NE(error.find("fr"), std::string::npos) << error;
    // The value of --lang is required, so ending the command line there is an error, where a bare
    // --gallery or --autoplay would fall back to a default.
    EXPECT_FALSE(AppOptionsParser::parse(Program::Simulator, {"--lang"}, o, error));
    ASSERT_TRUE(AppOptionsParser::parse(Program::Desktop, {"--menu", "shop"}, o, error)) << error;
    EXPECT_EQ(o.menuTab, 3);
}

TEST(AppOptions, TheHelpNamesEveryOptionAndTheKeys) {
    const std::string desktop = AppOptionsParser::usage(Program::Desktop);
    for (const char* option : {"--gallery", "--frames", "--screenshot", "--timing", "--record", "--writable", "--width",
                               "--height", "--seed", "--lang", "--store", "--assets", "--battle", "--autoplay",
                               "--autoplay-revive", "--menu", "--battle-log", "--help"})
        EXPECT_NE(desktop.find(option), std::string::npos) << option;
    // The space after G keeps a word that merely begins with that letter from counting as the key.
    for (const char* key : {"Escape", "Backspace", "WASD", "Space", "1 2 3", "G "})
        EXPECT_NE(desktop.find(key), std::string::npos) << key;
    // The simulator's list has --replay and --audio, which the desktop refuses, and leaves out
    // --gallery, --record and --menu, which the simulator refuses.
    const std::string sim = AppOptionsParser::usage(Program::Simulator);
    for (const char* option : {"--frames", "--replay", "--battle-log", "--writable", "--seed", "--lang", "--store",
                               "--assets", "--battle", "--autoplay", "--autoplay-revive", "--audio", "--help"})
        EXPECT_NE(sim.find(option), std::string::npos) << option;
}

TEST(AppOptions, AnAssetFolderMustHoldAPackAndAWritableFolderMustBeMade) {
    const auto root = std::filesystem::temp_directory_path() / ("gravok-folders-" + std::to_string(::getpid()));
    const auto empty = root / "empty";
    const auto pack = root / "pack";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(pack);
    std::ofstream(pack / "strings_cn.xml") << "<plist/>";
    // A plain file where a folder would be needed, used below to make folder creation fail.
    std::ofstream(root / "file") << "x";
    struct Case {
        std::string dir;
        std::string given;
        bool ok;
        const char* mentions;
    };
    // A folder that does not exist and one that exists without the text table get different
    // messages, so the user can tell a mistyped path from a wrong folder.
    const Case cases[] = {
        {pack.string(), pack.string(), true, ""},
        {"", "", false, "no asset pack"},
        {(root / "missing").string(), (root / "missing").string(), false, "no such folder"},
        {empty.string(), empty.string(), false, "not an asset pack"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AppOptionsParser::checkAssetDir(c.dir, c.given, error), c.ok) << c.dir;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }

    // Neither a nor b exists yet, so both levels have to be created. The string is not const
    // because prepareWritableDir changes it: it goes in without a closing slash and must come back
    // with one.
    std::string made = (root / "a" / "b").string();
    std::string error;
    EXPECT_TRUE(AppOptionsParser::prepareWritableDir(made, error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    EXPECT_EQ(made.back(), '/');
    // A folder cannot be made below a plain file whoever runs the test, whereas a folder closed by
    // its permissions would not stop root.
    std::string blocked = (root / "file" / "sub").string();
    EXPECT_FALSE(AppOptionsParser::prepareWritableDir(blocked, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    std::filesystem::remove_all(root);
}

} // namespace
