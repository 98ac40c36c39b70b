// Cover: the title screen (cover picture, logo, start, rate, sound and music switches), the language setting and the tips.
#pragma once

#include "engine/node/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class ImageView;
class KeyListener;
class Scene;
class Sprite;
enum class KeyCode;
} // namespace engine

class Cover : public engine::Layer {
public:
    static constexpr int LANGUAGE_CHINESE = 1;
    static constexpr int LANGUAGE_ENGLISH = 2;
    static constexpr const char* TIPS_FILE_CN = "Loading/tip_strings_cn.xml";
    static constexpr const char* TIPS_FILE_EN = "Loading/tip_strings_en.xml";
    static constexpr const char* TIPS_COUNT_KEY = "tips_count";
    static constexpr const char* TIP_KEY_PREFIX = "tip";

    static constexpr const char* LAYOUT_FILE = "Cover/Cover.ExportJson";
    static constexpr const char* COVER_PICTURE = "chinese/cover_bg.jpg";
    static constexpr const char* CHINESE_SHEET = "chinese/chineseresources.plist";
    static constexpr const char* LOADING_SHEET = "Loading/Loading.plist";
    static constexpr const char* STUDIO_LOGO_WIDGET = "Image_StudioLogo";
    static constexpr const char* TITLE_MUSIC = "Audio/title.ogg";
    static constexpr const char* BUTTON_SOUND = "Audio/ui/button.ogg";
    static constexpr float DESIGN_WIDTH = 1024.f;
    static constexpr float DESIGN_HEIGHT = 614.f;
    static constexpr float LOGO_SCALE_CN = 0.97f;
    static constexpr float STUDIO_LOGO_SCALE = 0.4f;
    static constexpr float SLIDE_IN_SECONDS = 0.4f;
    // The cover picture hangs this far below the top edge (its middle, at scale 1).
    static constexpr float COVER_PICTURE_TOP = 384.f;
    // The sound and music switches take touches inside their circle.
    static constexpr float SWITCH_TOUCH_SIZE = 60.f;

    // 1 = Chinese, anything else English. The title screen stores the start language (below)
    // every time it is built.
    static int s_currentLanguage;
    static bool isChinese() { return s_currentLanguage == LANGUAGE_CHINESE; }
    // What the title stores in s_currentLanguage: Chinese, unless the desktop was started
    // with another language (gravok --lang en).
    static void setStartLanguage(int language) { s_nStartLanguage = language; }
    static int startLanguage() { return s_nStartLanguage; }

    // Fills the profile's tips list from the tips table of the current language, once per
    // process (only while the list is empty). Missing tips are skipped, so the list may stay
    // empty: the loading screen then shows no tip.
    static void initTips();

    // The language back to its start values (GameStatics).
    static void resetStatics();

    // --- the title screen ------------------------------------------------------------------
    static engine::Scene* createScene();
    static Cover* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Attaches the sound, music and start buttons and lays the screen out.
    void setBgBtnPosition();
    // The one place that places the title's widgets for the visible size: at start and again
    // whenever the screen changes shape.
    void layoutScreen();
    // The cover picture (the title's, the loading screen's backdrop) over a screen of `visible`.
    static void hangCoverPicture(engine::Sprite* picture, const engine::Size& visible);

    // Touch callbacks; each acts on the release only.
    void MenuStartCallback(engine::Ref* sender, engine::Widget::TouchEventType event);
    void rateButtonCallback(engine::Ref* sender, engine::Widget::TouchEventType event);
    void SoundButtonCallback(engine::Ref* sender, engine::Widget::TouchEventType event);
    void MusicButtonCallback(engine::Ref* sender, engine::Widget::TouchEventType event);
    // The device's back key: quits, unless a loading overlay is up.
    void onKeyReleased(engine::KeyCode key);

    // A switch shows "on" with its normal picture and "off" with its pressed one.
    static void showSwitch(engine::Button* button, bool on);
    static bool isSwitchOn(const engine::Button* button);

    engine::Sprite* m_ptrCoverPicture = nullptr;
    engine::Button* m_ptrMusicButton = nullptr;
    engine::Button* m_ptrSoundButton = nullptr;
    engine::Button* m_ptrRateButton = nullptr;
    engine::Button* m_ptrMoreButton = nullptr;
    engine::Button* m_ptrPlayButton = nullptr;
    engine::ImageView* m_ptrLogo = nullptr;
    engine::ImageView* m_ptrStudioLogo = nullptr;

    Cover() = default;

    // Text keys of the question the title asks when the stored progress cannot be read.
    static constexpr const char* UNREADABLE_TITLE_KEY = "label_profile_unreadable_title";
    static constexpr const char* UNREADABLE_TEXT_KEY = "label_profile_unreadable_text";
    static constexpr const char* STILL_UNREADABLE_KEY = "label_profile_still_unreadable";
    static constexpr const char* RETRY_KEY = "label_profile_retry";
    static constexpr const char* PLAY_UNSAVED_KEY = "label_profile_play_unsaved";

private:
    void useChinesePictures();
    // The stored progress could not be read at start: the title asks, retry or play without
    // saving, and the start button waits for the answer.
    void askAboutProfile();
    // The profile has loaded (read, or the defaults): the switches show it and start works.
    void showProfile();
    static void setDesignResolution();

    static int s_nStartLanguage;
    engine::Node* m_ptrWidgetLayer = nullptr;
    engine::Widget* m_ptrRoot = nullptr;
    engine::KeyListener* m_ptrKeyListener = nullptr;
    // Start is single-use: a second release (or a caller's null-sender call) starts nothing.
    bool m_bStarted = false;
};
