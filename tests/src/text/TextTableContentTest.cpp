// The shipped text tables: both languages of each table carry the same keys, every key the game
// looks up, real texts, and exactly the number placeholders their callers fill in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/resource/Dictionary.h"
#include "tests/support/Harness.h"

namespace gravok::test {
namespace {

// Climbs three folders from this file's own, tests/src/text, to the root of the tree. Moving the
// file to another depth means changing the "../../..". The path is tidied as text, without looking
// at the disk.
std::filesystem::path sourceRoot() { return (std::filesystem::path(__FILE__).parent_path() / "../../..").lexically_normal(); }

// The tables as written in the source tree, which the pack copies unchanged.
std::string sourceTables() { return (sourceRoot() / "assets/files").string(); }

// Every key the game's code looks up in the main table by a literal: MainMenu::getString("...").
std::set<std::string> keysNamedInTheGame() {
    // The pattern itself contains )" and would end a plain raw string there, hence the "re"
    // delimiter. Spaces and line breaks around the key are allowed. A key put together at run
    // time, such as getString("label_" + kind), does not match, because the closing parenthesis
    // must follow the literal.
    static const std::regex LOOKUP(R"re(getString\(\s*"([^"]+)"\s*\))re");
    std::set<std::string> keys;
    // Throws when the src folder is not there, so a wrong root fails the test and does not pass as
    // an empty set of keys.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot() / "src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Needs a name of its own: the regex iterators point into this string, and a temporary
        // would be gone while they still read it.
        const std::string code = text.str();
        // Group 1 is the key without its quotes. The set drops keys that are looked up in several
        // places.
        for (std::sregex_iterator it(code.begin(), code.end(), LOOKUP), end; it != end; ++it) keys.insert((*it)[1]);
    }
    return keys;
}

// Both ends are included: numbered("tab", 1, 8) gives "tab1" to "tab8". A `first` above `last`
// gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> keys;
    for (int i = first; i <= last; ++i) keys.push_back(prefix + std::to_string(i));
    return keys;
}

std::vector<std::string> mainTableKeys() {
    std::vector<std::string> keys = {
        // hero tab and preview
        "label_life", "label_strength", "label_mana", "label_crit", "label_life_intro", "label_strength_intro",
        "label_mana_intro", "label_crit_intro", "label_current", "label_next", "label_unlock", "label_nextlv",
        "label_aheadlv", "label_grenade", "label_grenade_intro",
        // skills
        "label_str_buff", "label_life_buff", "label_mana_buff", "label_gatling", "label_ice", "label_atom",
        "label_flame", "label_bbq", "label_blackhole", "label_anti_tank", "label_lazer", "label_cannon",
        "label_skill_current", "label_skill_next", "label_skill_manacost", "label_skill_cd",
        // guns: names, the kind key + "_intro", and the skill bonus names shown in Chinese
        "label_handgun", "label_shotgun", "label_rocket", "label_handgun_intro", "label_shotgun_intro",
        "label_rocket_intro", "label_attack_power", "label_lastgun_intro", "label_gun_jewel_inlay",
        "label_jewel_life_intro", "label_jewel_mana_intro", "label_jewel_strength_gunintro",
        "label_jewel_critical_gunintro", "label_jewel_hitback_gunintro", "label_jewel_skull_gunintro", "GATLING",
        "ICEBOMB", "A-BOMB", "FLAMER", "BBQ", "BLACKHOLE", "MISSILE", "LAZER", "CANNON",
        // jewels
        "label_jewel_life", "label_jewel_mana", "label_jewel_strength", "label_jewel_critical", "label_jewel_hitback",
        "label_jewel_skull", "label_jewel_strength_intro", "label_jewel_critical_intro", "label_jewel_hitback_intro",
        "label_jewel_skull_intro", "label_jewel_evolve", "label_jewel_gun", "label_jewel_confirm",
        // achievements, menu, sign-in, weapon offer, revive offer
        "label_achievement_progress", "label_achievement_reward", "label_coming", "label_SignInTip", "recommend_tip",
        "recommend_money_tip", "grenade_tip1", "grenade_tip2", "grenade_money_tip", "revive_tip", "revive_money_tip"};
    // Adds the numbered keys: twelve skill intros (0 to 11), then sixteen achievement labels and
    // sixteen prompts (0 to 15).
    for (auto group : {numbered("label_skill_intro_", 0, 11), numbered("label_achievement_", 0, 15),
                       numbered("prompt_achievement_", 0, 15)})
        keys.insert(keys.end(), group.begin(), group.end());
    return keys;
}

std::vector<std::string> tutorialKeys() {
    std::vector<std::string> keys = {"welcome1", "welcome2", "move1",     "attack1",   "attack2", "attack3",
                                     "skill1",   "skill2",   "manaplus1", "manaplus2", "hpplus1", "hpplus2",
                                     "start",    "menu1",    "complete1", "complete2"};
    for (auto group : {numbered("tab", 1, 8), numbered("jewel", 1, 8)}) keys.insert(keys.end(), group.begin(), group.end());
    return keys;
}

// Texts the game fills with numbers, and how many each takes.
int placeholdersExpected(const std::string& key) {
    // Must come before the prefix test below, which this key also passes and which would give it
    // 1.
    if (key == "label_achievement_progress") return 2;
    // rfind(prefix, 0) == 0 means "starts with". So "label_achievement_3" takes one number, while
    // the reward label falls through to 0.
    if (key.rfind("label_achievement_", 0) == 0 && key != "label_achievement_reward") return 1;
    if (key.rfind("prompt_achievement_", 0) == 0) return 1;
    // "label_jewel_life_intro" and "label_jewel_strength_gunintro" both contain "intro" and take
    // one number; "label_jewel_life" is a bare name and takes none.
    if (key.rfind("label_jewel_", 0) == 0 && key.find("intro") != std::string::npos) return 1;
    return 0;
}

// "%d" conversions, or -1 when the text holds a '%' that is neither "%d" nor "%%".
int placeholders(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            // Steps over the second '%' so that it does not start a conversion: "%%d" is a percent
            // sign and a letter, and counts 0.
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == 'd') {
            ++count;
            ++i;
        } else {
            // Also reached by a '%' at the very end, as in "50%", and by forms such as "%5d".
            return -1;
        }
    }
    return count;
}

bool hasNonAscii(const std::string& text) {
    // The bytes must be read as unsigned. Where plain char is signed, the bytes of a non-ASCII
    // character are negative and would never reach 0x80.
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

// Turns the keys into a sorted set, so two tables compare equal whatever order they list them in.
std::set<std::string> keySet(const engine::Dictionary& table) {
    auto keys = table.keys();
    return {keys.begin(), keys.end()};
}

struct Table {
    const char* english;
    const char* chinese;
    std::vector<std::string> requiredKeys;
    bool formats;  // its texts are filled with numbers by the game
};

class TextTableContentTest : public ::testing::Test {
protected:
    // Every test gets its own harness, started on the tables in the source tree.
    Harness m_harness{optionsWithSourceTables()};

    static HarnessOptions optionsWithSourceTables() {
        HarnessOptions options;
        // A folder given here keeps Harness from falling back on GRAVOK_ASSET_DIR.
        options.assetDir = sourceTables();
        return options;
    }

    // The name is relative to the asset folder. The tests check the result for null before they
    // use it.
    static engine::RefPtr<engine::Dictionary> load(const char* file) {
        return engine::RefPtr<engine::Dictionary>(engine::Dictionary::createWithContentsOfFile(file));
    }
};

TEST_F(TextTableContentTest, BothLanguagesCarryEveryKeyTheGameNames) {
    const Table tables[] = {
        {"MainMenu/MainMenuStrings_en.xml", "MainMenu/MainMenuStrings_cn.xml", mainTableKeys(), true},
        {"strings_en.xml", "strings_cn.xml", tutorialKeys(), false},
        {"Loading/tip_strings_en.xml", "Loading/tip_strings_cn.xml", {"tips_count", "tip1"}, false},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.english);
        auto en = load(t.english);
        auto cn = load(t.chinese);
        ASSERT_NE(en.get(), nullptr);
        ASSERT_NE(cn.get(), nullptr);
        // Equal key sets also let the second loop walk the English keys alone and still cover the
        // Chinese table.
        EXPECT_EQ(keySet(*en), keySet(*cn)) << "the two languages differ in their keys";
        for (const std::string& key : t.requiredKeys) {
            SCOPED_TRACE(key);
            // objectForKey is used here because its null tells a missing key from an empty text.
            const std::string* enText = en->objectForKey(key);
            const std::string* cnText = cn->objectForKey(key);
            ASSERT_NE(enText, nullptr);
            ASSERT_NE(cnText, nullptr);
            EXPECT_FALSE(enText->empty());
            EXPECT_FALSE(cnText->empty());
        }
        // Goes through all keys of the table, not just the required ones, so a text outside the
        // lists is checked for its placeholders too.
        for (const std::string& key : en->keys()) {
            SCOPED_TRACE(key);
            const std::string enText = en->valueForKey(key);
            const std::string cnText = cn->valueForKey(key);
            // Tables that are not filled with numbers expect 0. A stray '%' fails there as well,
            // since it counts as -1.
            const int expected = t.formats ? placeholdersExpected(key) : 0;
            EXPECT_EQ(placeholders(enText), expected) << enText;
            EXPECT_EQ(placeholders(cnText), expected) << cnText;
            // The tip count is a number and reads the same in both languages, so it is left out of
            // the language checks.
            if (key != "tips_count") {
                EXPECT_TRUE(hasNonAscii(cnText)) << "not a Chinese text: " << cnText;
                EXPECT_NE(cnText, enText);
            }
        }
    }
}

TEST_F(TextTableContentTest, EveryKeyTheCodeLooksUpIsInBothMainTables) {
    auto en = load("MainMenu/MainMenuStrings_en.xml");
    auto cn = load("MainMenu/MainMenuStrings_cn.xml");
    ASSERT_NE(en.get(), nullptr);
    ASSERT_NE(cn.get(), nullptr);
    // EXPECT and not ASSERT, so one run lists every missing key.
    for (const std::string& key : keysNamedInTheGame()) {
        EXPECT_NE(en->objectForKey(key), nullptr) << key << " is looked up in src/ but missing in English";
        EXPECT_NE(cn->objectForKey(key), nullptr) << key << " is looked up in src/ but missing in Chinese";
    }
}

TEST_F(TextTableContentTest, TipsCountMatchesTheTipsInBothLanguages) {
    for (const char* file : {"Loading/tip_strings_en.xml", "Loading/tip_strings_cn.xml"}) {
        SCOPED_TRACE(file);
        auto tips = load(file);
        ASSERT_NE(tips.get(), nullptr);
        // stoi throws when the value does not start with a number, which fails the test.
        const int count = std::stoi(tips->valueForKey("tips_count"));
        EXPECT_GT(count, 0);
        // The extra one is the tips_count key itself: a count of 3 means four keys. Together with
        // the loop below, this rules out both gaps and tips beyond the count.
        EXPECT_EQ(static_cast<size_t>(count) + 1, tips->count()) << "tips_count and the tip keys disagree";
        for (int i = 1; i <= count; ++i) EXPECT_NE(tips->objectForKey("tip" + std::to_string(i)), nullptr) << i;
    }
}

} // namespace
} // namespace gravok::test
