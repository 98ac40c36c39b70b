/*
 * Checks the texts that come from plist tables, namely the loading tips and the menu's strings,
 * and the font change that English brings to the menu's labels. A test writes a table as an asset,
 * sets Cover::s_currentLanguage, runs the loader, then compares the result and often the number of
 * new warnings. The tips land in the profile and load once per process, so cases that need another
 * table restart the process first. The menu's strings sit in a static table that a later
 * successful load replaces. The language is read when a loader runs, so it has to be set before
 * the call.
 */
#include "CoreFixture.h"
#include "core/Cover.h"
#include "core/Player.h"
#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/ui/Text.h"
#include "menu/MainMenu.h"

#include <algorithm>

namespace gravok::test {
namespace {

class TextTablesTest : public CoreFixture {
protected:
    // Fetches the profile on each call, so the list is the current one after a restartProcess()
    // too.
    std::vector<std::string>& tips() { return Player::getInstance()->m_vTips; }
};

TEST_F(TextTablesTest, TipsSkipMissingKeysAndMayEndUpEmpty) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> table;
        std::vector<std::string> tips;
        size_t warnings;
    };
    // A leading number is enough for the count: " 2 tips" gives 2 and leaves tip3 out. Tips come
    // in the order of their numbers, not of the table or the alphabet, so tip9 precedes tip10.
    // Missing keys share one warning: with a count of 10 and three tips present, seven are missing
    // and one line is logged. Near matches such as "tip01" and "tip2b" do not stand in for tip1
    // and tip2.
    const Case cases[] = {
        {"all present",
         {{"tips_count", "3"}, {"tip1", "a"}, {"tip2", "b"}, {"tip3", "c"}},
         {"a", "b", "c"},
         0},
        {"a gap", {{"tips_count", "3"}, {"tip1", "a"}, {"tip3", "c"}}, {"a", "c"}, 1},
        {"count with text after it",
         {{"tips_count", " 2 tips"}, {"tip1", "a"}, {"tip2", "b"}, {"tip3", "c"}},
         {"a", "b"},
         0},
        {"no count", {{"tip1", "a"}}, {}, 0},
        {"negative count", {{"tips_count", "-4"}, {"tip1", "a"}}, {}, 0},
        {"count beyond the table", {{"tips_count", "2000000000"}, {"tip1", "a"}}, {"a"}, 1},
        {"tips numbered past the table's size",
         {{"tips_count", "10"}, {"tip5", "e"}, {"tip10", "j"}, {"tip9", "i"}},
         {"e", "i", "j"},
         1},
        {"keys that only look like tips",
         {{"tips_count", "3"}, {"tip01", "x"}, {"tip1", "a"}, {"tip2b", "y"}, {"tip4", "z"}, {"tip", "w"}},
         {"a"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartProcess();
        writeAsset(Cover::TIPS_FILE_CN, plist(c.table));
        // Counted after the restart and the asset write, so the difference covers initTips()
        // alone.
        const size_t before = warnings().size();
        Cover::initTips();
        EXPECT_EQ(tips(), c.tips);
        EXPECT_EQ(warnings().size() - before, c.warnings);
    }
}

TEST_F(TextTablesTest, TipsAreLoadedOncePerProcessInTheCurrentLanguage) {
    writeAsset(Cover::TIPS_FILE_CN, plist({{"tips_count", "1"}, {"tip1", "cn"}}));
    writeAsset(Cover::TIPS_FILE_EN, plist({{"tips_count", "1"}, {"tip1", "en"}}));
    Cover::s_currentLanguage = 2;
    Cover::initTips();
    // The second call finds the tips loaded and does nothing, even though the language has changed
    // in between.
    Cover::s_currentLanguage = Cover::LANGUAGE_CHINESE;
    Cover::initTips();
    EXPECT_EQ(tips(), std::vector<std::string>{"en"});
}

TEST_F(TextTablesTest, AMissingTipsTableLeavesTheListEmpty) {
    Cover::initTips();
    EXPECT_TRUE(tips().empty());
}

TEST_F(TextTablesTest, AMissingTextShowsItsKeyAndIsLoggedOnce) {
    EXPECT_EQ(MainMenu::getString("label_life"), "label_life") << "no table loaded yet";
    writeAsset(MainMenu::STRINGS_FILE_CN, plist({{"label_life", "生命"}}));
    MainMenu::setupLanguage4Strings();
    // Taken after the early lookup and the load, so only the three lookups below are counted.
    const size_t before = warnings().size();
    EXPECT_EQ(MainMenu::getString("label_life"), "生命");
    EXPECT_EQ(MainMenu::getString("label_nothing"), "label_nothing");
    // Asked twice on purpose: the key comes back both times, but only the first miss is logged.
    EXPECT_EQ(MainMenu::getString("label_nothing"), "label_nothing");
    EXPECT_EQ(warnings().size() - before, 1u);
}

TEST_F(TextTablesTest, ReloadingTheMainTableReplacesItAndAFailedLoadKeepsTheOldOne) {
    writeAsset(MainMenu::STRINGS_FILE_CN, plist({{"label_coming", "一"}}));
    MainMenu::setupLanguage4Strings();
    writeAsset(MainMenu::STRINGS_FILE_CN, plist({{"label_coming", "二"}}));
    MainMenu::setupLanguage4Strings();
    EXPECT_NE(MainMenu::m_ptrStrings, nullptr);
    EXPECT_EQ(MainMenu::getString("label_coming"), "二");

    Cover::s_currentLanguage = 2; // no English table in this folder
    // The load fails for want of a file, and the table from before must stay in use, not be
    // cleared first.
    MainMenu::setupLanguage4Strings();
    EXPECT_EQ(MainMenu::getString("label_coming"), "二");
}

TEST_F(TextTablesTest, EnglishSwitchesTheMenusFixedLabelsToItsFontAndShrinksTheLongOnes) {
    // Stands for the font a label gets from its layout, so an untouched label can be told from a
    // switched one.
    const char* LAYOUT_FONT = "Fonts/Layout.ttf";
    const std::vector<std::string> fontOnly = {"HeroNextLvLabel", "HeroUnlockLabel", "HeroUnlockStage",
                                               "AchievementInforLabel", "AchievementProgressLabel"};
    // These labels change their size as well as their font. The one left out shows that a missing
    // label costs a warning and does not stop the others from being changed.
    const std::vector<std::string> smaller = {
        "Label_GunDescrip1", "Label_GunDescrip2",     "Label_GunPlus1",     "Label_GunPlus2",
        "Label_GunPlus3",    "Label_Gun_InlayJewel",  "Label_GunDamage",    "Label_SkillDescrip2",
        "Label_SkillDamage", "Label_SkillNextDamage", "Label_SkillManaCost"}; // "Label_SkillCD" is missing
    struct Case {
        int language;
        bool switched;
    };
    for (const Case c : {Case{Cover::LANGUAGE_CHINESE, false}, Case{2, true}}) {
        SCOPED_TRACE(c.language);
        // The labels sit in nested panels, as the tabs put them, beside one the rules do not name.
        engine::RefPtr<engine::Node> menu(engine::Node::create());
        engine::Node* tab = engine::Node::create();
        menu->addChild(tab);
        // Names that begin with "Label_" go into the nested tab and the others directly under the
        // root, so the lookup has to work at both depths.
        auto add = [&](const std::string& name) {
            engine::Text* text = engine::Text::create("text", LAYOUT_FONT, 24.f);
            text->setName(name);
            (name.rfind("Label_", 0) == 0 ? tab : menu.get())->addChild(text);
        };
        for (const auto& name : fontOnly)
            add(name);
        for (const auto& name : smaller)
            add(name);
        add("MoneyLabel");
        Cover::s_currentLanguage = c.language;
        const size_t before = warnings().size();

        MainMenu::setupFont4Strings(menu.get());

        auto text = [&](const std::string& name) {
            return engine::findWidgetAs<engine::Text>(menu.get(), name);
        };
        const std::string font = c.switched ? MainMenu::EN_FONT_NAME : LAYOUT_FONT;
        for (const auto& name : fontOnly) {
            EXPECT_EQ(text(name)->getFontName(), font) << name;
            EXPECT_EQ(text(name)->getFontSize(), 24.f) << name;
        }
        for (const auto& name : smaller) {
            EXPECT_EQ(text(name)->getFontName(), font) << name;
            // English brings the size from 24 down to 17; Chinese leaves both font and size as the
            // layout set them.
            EXPECT_EQ(text(name)->getFontSize(), c.switched ? 17.f : 24.f) << name;
        }
        EXPECT_EQ(text("MoneyLabel")->getFontName(), LAYOUT_FONT);
        const std::vector<std::string> lines = warnings();
        // Looks only at lines logged since the call and counts those that name the missing label.
        // In Chinese the count must be 0, so its absence goes unreported there.
        const auto missingLabelLines = std::count_if(
            lines.begin() + static_cast<long>(before), lines.end(),
            [](const std::string& line) { return line.find("Label_SkillCD") != std::string::npos; });
        EXPECT_EQ(missingLabelLines, c.switched ? 1 : 0);
    }
}

} // namespace
} // namespace gravok::test
