#include "menu/MainMenu.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "engine/base/Log.h"
#include "engine/resource/Dictionary.h"
#include "engine/ui/Text.h"

#include <set>

static const GameStatics::Registration s_statics("MainMenu", &MainMenu::resetStatics);

int MainMenu::s_nLoginAward = -1;
bool MainMenu::s_bIsWeekend = false;
bool MainMenu::s_bIsPay4Coin = false;
int MainMenu::s_nPay4Money = 0;
int MainMenu::s_nAddtionalPayIndex = -1;
bool MainMenu::s_bAddtionalPaySuccess = false;
bool MainMenu::s_bNeedUpdateCoinCrystal = false;
bool MainMenu::bChangeBgm = false;
engine::Dictionary* MainMenu::m_ptrStrings = nullptr;

namespace {
// Keys already reported missing: the menu refreshes its labels often and one line is enough.
std::set<std::string>& reportedMissingKeys() {
    static std::set<std::string> s_keys;
    return s_keys;
}
// The menu's fixed labels that switch to the English font; the long descriptions of the gun and
// skill previews also shrink to fit their panels.
struct EnglishFontRule {
    const char* label;
    bool smaller;
};
constexpr float EN_SMALL_FONT_SIZE = 17.f;
constexpr EnglishFontRule ENGLISH_FONT_RULES[] = {
    {"HeroNextLvLabel", false},    {"HeroUnlockLabel", false},       {"HeroUnlockStage", false},
    {"Label_GunDescrip1", true},   {"Label_GunDescrip2", true},      {"Label_GunPlus1", true},
    {"Label_GunPlus2", true},      {"Label_GunPlus3", true},         {"Label_Gun_InlayJewel", true},
    {"Label_GunDamage", true},     {"AchievementInforLabel", false}, {"AchievementProgressLabel", false},
    {"Label_SkillDescrip2", true}, {"Label_SkillDamage", true},      {"Label_SkillNextDamage", true},
    {"Label_SkillManaCost", true}, {"Label_SkillCD", true},
};
} // namespace

void MainMenu::setupFont4Strings(engine::Node* menuRoot) {
    if (Cover::isChinese() || !menuRoot) return;
    for (const EnglishFontRule& rule : ENGLISH_FONT_RULES) {
        auto* text = engine::findWidgetAs<engine::Text>(menuRoot, rule.label);
        if (!text) {
            engine::logWarning(std::string("MainMenu: the menu has no text label ") + rule.label +
                               "; its English font is not set");
            continue;
        }
        text->setFontName(EN_FONT_NAME);
        if (rule.smaller) text->setFontSize(EN_SMALL_FONT_SIZE);
    }
}

void MainMenu::setupLanguage4Strings() {
    const char* file = Cover::isChinese() ? STRINGS_FILE_CN : STRINGS_FILE_EN;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) {
        engine::logWarning(std::string("MainMenu: text table ") + file +
                           " could not be loaded; keeping the previous one");
        return;
    }
    table->retain();
    if (m_ptrStrings) m_ptrStrings->release();
    m_ptrStrings = table;
    reportedMissingKeys().clear();
}

std::string MainMenu::getString(const std::string& key) {
    const std::string* text = m_ptrStrings ? m_ptrStrings->objectForKey(key) : nullptr;
    if (text) return *text;
    if (reportedMissingKeys().insert(key).second)
        engine::logWarning("MainMenu: text \"" + key + "\" is missing from the text table; showing the key");
    return key;
}

void MainMenu::resetStatics() {
    s_nLoginAward = -1;
    s_bIsWeekend = false;
    s_bIsPay4Coin = false;
    s_nPay4Money = 0;
    s_nAddtionalPayIndex = -1;
    s_bAddtionalPaySuccess = false;
    s_bNeedUpdateCoinCrystal = false;
    bChangeBgm = false;
    if (m_ptrStrings) m_ptrStrings->release();
    m_ptrStrings = nullptr;
    reportedMissingKeys().clear();
}
