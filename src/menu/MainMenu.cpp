#include "menu/MainMenu.h"

#include "core/Cover.h"
#include "engine/base/Log.h"
#include "engine/resource/Dictionary.h"

#include <set>

int MainMenu::s_nLoginAward = -1;
bool MainMenu::s_bIsWeekend = false;
bool MainMenu::s_bIsPay4Coin = false;
int MainMenu::s_nPay4Money = 0;
int MainMenu::s_nAddtionalPayIndex = -1;
bool MainMenu::s_bAddtionalPaySuccess = false;
bool MainMenu::s_bNeedUpdateCoinCrystal = false;
engine::Dictionary* MainMenu::m_ptrStrings = nullptr;

namespace {
// Keys already reported missing: the menu refreshes its labels often and one line is enough.
std::set<std::string>& reportedMissingKeys() {
    static std::set<std::string> s_keys;
    return s_keys;
}
} // namespace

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

void MainMenu::resetStaticsForTests() {
    s_nLoginAward = -1;
    s_bIsWeekend = false;
    s_bIsPay4Coin = false;
    s_nPay4Money = 0;
    s_nAddtionalPayIndex = -1;
    s_bAddtionalPaySuccess = false;
    s_bNeedUpdateCoinCrystal = false;
    if (m_ptrStrings) m_ptrStrings->release();
    m_ptrStrings = nullptr;
    reportedMissingKeys().clear();
}
