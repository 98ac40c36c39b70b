// Cover: for now the holder of the language setting and the loading-screen tips (the title screen grows here
// later).
#pragma once

class Cover {
public:
    static constexpr int LANGUAGE_CHINESE = 1;
    static constexpr const char* TIPS_FILE_CN = "Loading/tip_strings_cn.xml";
    static constexpr const char* TIPS_FILE_EN = "Loading/tip_strings_en.xml";
    static constexpr const char* TIPS_COUNT_KEY = "tips_count";
    static constexpr const char* TIP_KEY_PREFIX = "tip";

    // 1 = Chinese, anything else English. The title screen stores 1 every time it is built.
    static int s_currentLanguage;
    static bool isChinese() { return s_currentLanguage == LANGUAGE_CHINESE; }

    // Fills the profile's tips list from the tips table of the current language, once per
    // process (only while the list is empty). Missing tips are skipped, so the list may stay
    // empty: the loading screen then shows no tip.
    static void initTips();

    // The language back to its start value (GameStatics).
    static void resetStatics();
};
