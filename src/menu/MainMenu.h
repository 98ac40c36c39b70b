// MainMenu: for now the holder of the menu's process-wide statics (store results, login award, text table).
#pragma once

#include <string>

namespace engine {
class Dictionary;
class Node;
} // namespace engine

// The menu scene itself grows here later; these statics already exist because the host's
// entry points and the text lookups need them before any menu is built.
class MainMenu {
public:
    // Font of every label when the language is not Chinese.
    static constexpr const char* EN_FONT_NAME = "Fonts/CooperBlkBT.ttf";
    static constexpr const char* STRINGS_FILE_CN = "MainMenu/MainMenuStrings_cn.xml";
    static constexpr const char* STRINGS_FILE_EN = "MainMenu/MainMenuStrings_en.xml";

    // Login-award day 1-7 reported by the host; -1 = nothing pending.
    static int s_nLoginAward;
    static bool s_bIsWeekend;
    // Store result waiting for the next frame of the menu or the battle.
    static bool s_bIsPay4Coin;
    static int s_nPay4Money;
    static int s_nAddtionalPayIndex; // -1 = the result was a shop pack (or none)
    static bool s_bAddtionalPaySuccess;
    static bool s_bNeedUpdateCoinCrystal;
    // Set by the battle when it plays its own music, so the menu restarts its own on return.
    static bool bChangeBgm;

    // The main text table of the current language, retained; null until first loaded.
    static engine::Dictionary* m_ptrStrings;

    // Loads the main text table of Cover::s_currentLanguage into m_ptrStrings, releasing the
    // table it replaces. A table that cannot be loaded keeps the previous one.
    static void setupLanguage4Strings();

    // The English font rules for the menu's fixed labels, run once their texts are filled: under
    // `menuRoot` the labels named in the rules get EN_FONT_NAME, some also size 17. Nothing
    // happens in Chinese. A label the layouts lack is logged and skipped.
    static void setupFont4Strings(engine::Node* menuRoot);

    // The text of `key` in the main table. A key the table lacks (or a missing table) shows the
    // key itself, so a gap in a text file is visible on screen but never a crash; each missing
    // key is logged once.
    static std::string getString(const std::string& key);

    // Tests only: the statics back to their start-of-process values, the table released.
    static void resetStatics();
};
