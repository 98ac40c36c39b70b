#include "core/Cover.h"

#include "battle/Hero.h"
#include "core/GameStatics.h"
#include "core/JniUtil.h"
#include "core/Loading.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "core/ProfileStartup.h"
#include "core/Util.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Dictionary.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

// Hands resetStatics() to GameStatics during static initialisation, before main() runs.
static const GameStatics::Registration s_statics("Cover", &Cover::resetStatics);

int Cover::s_currentLanguage = Cover::LANGUAGE_CHINESE;
int Cover::s_nStartLanguage = Cover::LANGUAGE_CHINESE;

void Cover::resetStatics() {
    s_currentLanguage = LANGUAGE_CHINESE;
    s_nStartLanguage = LANGUAGE_CHINESE;
}

namespace {

// The number i of a key written "tip" + i (decimal, no padding), or 0 for any other key.
int tipNumber(const std::string& key) {
    // The count's own key, "tips_count", begins with this prefix too; it drops out below at its
    // 's', which is no digit.
    const std::string prefix = Cover::TIP_KEY_PREFIX;
    // At least one digit and at most ten, as many as INT32_MAX has. Ten nines still fit the 64-bit
    // sum, so it cannot overflow before the range check at the end.
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 10 ||
        key.compare(0, prefix.size(), prefix) != 0)
        return 0;
    // Refusing a leading zero gives each number a single spelling: "tip1" is tip 1, while "tip01"
    // and "tip0" are no tips.
    if (key[prefix.size()] == '0') return 0;
    int64_t number = 0;
    for (size_t i = prefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        number = number * 10 + (key[i] - '0');
    }
    return number <= INT32_MAX ? static_cast<int>(number) : 0;
}

} // namespace

void Cover::initTips() {
    std::vector<std::string>& tips = Player::getInstance()->m_vTips;
    // A list that is already filled stays as it is, even if the language has changed since.
    if (!tips.empty()) return;

    const char* file = isChinese() ? TIPS_FILE_CN : TIPS_FILE_EN;
    // A pack without tips shows none; a table that is there but broken says so once.
    if (!engine::Files::getInstance().isFileExist(file)) return;
    engine::Dictionary* table = engine::Dictionary::createWithContentsOfFile(file);
    if (!table) return;

    // The tips 1 to count are picked from the keys the table holds rather than asked for one by
    // one: a broken count (up to two billion) then costs no more than the table's size, and no
    // tip numbered past the table's size is lost.
    const int count = Util::leadingInteger(table->valueForKey(TIPS_COUNT_KEY));
    // Sorted by number, because the table's keys need not come in that order: tip 2 goes before
    // tip 10 whatever the table does. The map holds pointers to the table's texts, so the table
    // must live until the loop below has copied them.
    std::map<int, const std::string*> found;
    for (const std::string& key : table->keys()) {
        const int number = tipNumber(key);
        if (number >= 1 && number <= count) found.emplace(number, table->objectForKey(key));
    }
    // Gaps close up here: with tips 1, 2 and 4 found, tip 4 becomes the third entry, so a position
    // in the list is not a tip number.
    for (const auto& [number, tip] : found)
        tips.push_back(*tip);

    // With a count of 5 and tips 1, 2 and 4 found, 2 are missing and the search below stops at 3
    // as the first.
    const int64_t missing = count > 0 ? count - static_cast<int64_t>(found.size()) : 0;
    if (missing > 0) {
        int first = 1;
        // Ends at count at the latest: found holds only numbers from 1 to count, and at least one
        // of them is absent here.
        while (found.count(first))
            ++first;
        engine::logWarning(std::string("Cover: ") + file + " announces " + std::to_string(count) +
                           " tips but lacks " + std::to_string(missing) + " of them (the first is \"" +
                           TIP_KEY_PREFIX + std::to_string(first) + "\"); they are skipped");
    }
}

// --- the title screen ------------------------------------------------------------------------

namespace {

engine::Size visibleSize() {
    return engine::Director::getInstance().getVisibleSize();
}

void playButtonSound() {
    Util::playSound(Cover::BUTTON_SOUND, true);
}

void playTitleMusicUnlessPlaying() {
    engine::Audio& audio = engine::Audio::getInstance();
    // Whatever background track is running goes on; the title does not restart or replace it.
    if (audio.isBackgroundMusicPlaying()) return;
    audio.preloadBackgroundMusic(Cover::TITLE_MUSIC);
    audio.playBackgroundMusic(Cover::TITLE_MUSIC, true);
}

// Returns null after a warning when the layout has no such widget of type T; callers keep the null
// and test it before use.
template <class T>
T* findIn(engine::Node* root, const char* name) {
    T* widget = engine::findWidgetAs<T>(root, name);
    if (!widget) engine::logWarning(std::string("Cover: the layout lacks ") + name);
    return widget;
}

} // namespace

engine::Scene* Cover::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    // When the cover cannot be made the scene is still returned, just without it; null means that
    // the scene itself failed.
    if (Cover* cover = create()) scene->addChild(cover);
    return scene;
}

Cover* Cover::create() {
    return engine::createAutoreleased<Cover>();
}

void Cover::setDesignResolution() {
    engine::Director::getInstance().setDesignResolution({DESIGN_WIDTH, DESIGN_HEIGHT}, engine::ResolutionPolicy::Expand);
}

bool Cover::init() {
    // The layer takes the visible size when it is made, so the resolution goes first.
    setDesignResolution();
    if (!Layer::init()) return false;
    JniUtil::AdmobSetAdViewVisiblity(true, JniUtil::AD_POSITION_TOP_LEFT);
    s_currentLanguage = s_nStartLanguage;
    // Decoded now (in the background on the desktop), not in the frame the start button is
    // pressed and the loading screen begins.
    engine::Audio::getInstance().preloadEffect(BUTTON_SOUND);

    // The Chinese captions of every screen and the loading screen's pictures stay in the frame
    // cache from here on; a pack without them shows the English pictures and an empty overlay.
    auto& frames = engine::SpriteFrameCache::getInstance();
    auto& files = engine::Files::getInstance();
    for (const char* sheet : {CHINESE_SHEET, LOADING_SHEET})
        if (!frames.isSpriteFramesWithFileLoaded(sheet) && files.isFileExist(sheet))
            frames.addSpriteFramesWithFile(sheet);

    m_ptrWidgetLayer = engine::Layer::create();
    addChild(m_ptrWidgetLayer);
    // Without its layout the title is the cover picture alone (a pack under test, say).
    engine::Widget* root = files.isFileExist(LAYOUT_FILE) ? engine::LayoutReader::createFromFile(LAYOUT_FILE) : nullptr;
    if (root) m_ptrWidgetLayer->addChild(root);
    m_ptrRoot = root;

    if (files.isFileExist(COVER_PICTURE)) m_ptrCoverPicture = engine::Sprite::create(COVER_PICTURE);
    if (m_ptrCoverPicture) addChild(m_ptrCoverPicture, -1);

    if (root) {
        m_ptrMusicButton = findIn<engine::Button>(root, "ButtonMusic");
        m_ptrSoundButton = findIn<engine::Button>(root, "ButtonSound");
        m_ptrRateButton = findIn<engine::Button>(root, "ButtonRate");
        m_ptrMoreButton = findIn<engine::Button>(root, "ButtonMore");
        m_ptrPlayButton = findIn<engine::Button>(root, "ButtonPlay");
        m_ptrLogo = findIn<engine::ImageView>(root, "View_Logo");
        m_ptrStudioLogo = findIn<engine::ImageView>(root, STUDIO_LOGO_WIDGET);
    }
    if (m_ptrRateButton)
        m_ptrRateButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { rateButtonCallback(sender, event); });
    if (m_ptrMoreButton) {
        m_ptrMoreButton->setVisible(false);
        m_ptrMoreButton->setTouchEnabled(false);
    }
    // The round switches are touched inside their circle: stacked 60 apart, their squares of
    // picture would share a strip.
    for (engine::Button* toggle : {m_ptrSoundButton, m_ptrMusicButton}) {
        if (!toggle) continue;
        toggle->setSizeFollowsImage(false);
        toggle->setContentSize({SWITCH_TOUCH_SIZE, SWITCH_TOUCH_SIZE});
    }
    setBgBtnPosition();
    engine::LifecycleListener::onScreenResized(this, [this] { layoutScreen(); });
    initTips();
    return true;
}

void Cover::setBgBtnPosition() {
    if (m_ptrSoundButton)
        m_ptrSoundButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { SoundButtonCallback(sender, event); });
    if (m_ptrMusicButton)
        m_ptrMusicButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { MusicButtonCallback(sender, event); });
    if (m_ptrPlayButton)
        m_ptrPlayButton->addTouchEventListener(
            [this](engine::Ref* sender, engine::Widget::TouchEventType event) { MenuStartCallback(sender, event); });
    layoutScreen();
}

void Cover::hangCoverPicture(engine::Sprite* picture, const engine::Size& visible) {
    if (!picture) return;
    // Hung from the top as the layout has it, and grown to cover a screen wider or taller than
    // the picture.
    const engine::Size size = picture->getContentSize();
    const float cover =
        size.width > 0.f && size.height > 0.f ? std::max({1.f, visible.width / size.width, visible.height / size.height}) : 1.f;
    picture->setScale(cover);
    picture->setPosition({visible.width / 2.f, visible.height - COVER_PICTURE_TOP * cover});
}

void Cover::layoutScreen() {
    setDesignResolution();
    const engine::Size visible = visibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // The layout's root spans the screen: the switches and the rate button keep to the right edge
    // and Play stays under the logo (their "follow" in the layout file).
    if (m_ptrRoot) m_ptrRoot->setContentSize(visible);
    if (m_ptrLogo) m_ptrLogo->setPosition({w - 390.f, h - 105.f});
    hangCoverPicture(m_ptrCoverPicture, visible);
    if (m_ptrSoundButton) {
        m_ptrSoundButton->setPosition({w - 40.f, h - 210.f});
        if (m_ptrMusicButton)
            m_ptrMusicButton->setPosition({m_ptrSoundButton->getPosition().x, m_ptrSoundButton->getPosition().y - 60.f});
    }
    if (m_ptrPlayButton) m_ptrPlayButton->setPosition({m_ptrPlayButton->getPosition().x, h / 4.f});
    if (m_ptrStudioLogo)
        m_ptrStudioLogo->setPosition({w - STUDIO_LOGO_SCALE * m_ptrStudioLogo->getContentSize().width, -20.f});
}

void Cover::onEnter() {
    Layer::onEnter();
    Player* player = Player::getInstance();
    showProfile();
    if (!m_ptrKeyListener) {
        m_ptrKeyListener = engine::KeyListener::create();
        m_ptrKeyListener->onKeyUp = [this](engine::KeyCode key) { onKeyReleased(key); };
        engine::EventDispatcher::getInstance().addListener(m_ptrKeyListener, this);
    }
    if (isChinese()) useChinesePictures();
    setBgBtnPosition();
    if (player->MusicEffect()) playTitleMusicUnlessPlaying();
    MainMenu::bChangeBgm = false;
    if (ProfileStartup::state() == ProfileStartup::State::Asking)
        askAboutProfile();
    else
        Notice::showPending(this); // a screen that could not be shown came back here with its notice
}

void Cover::showProfile() {
    Player* player = Player::getInstance();
    engine::Audio& audio = engine::Audio::getInstance();
    if (!player->MusicEffect()) {
        showSwitch(m_ptrMusicButton, false);
        audio.setBackgroundMusicVolume(0.f);
    }
    if (!player->SoundEffect()) {
        showSwitch(m_ptrSoundButton, false);
        audio.setEffectsVolume(0.f);
    }
    if (m_ptrPlayButton && !m_bStarted) m_ptrPlayButton->setTouchEnabled(true);
}

void Cover::askAboutProfile() {
    if (m_ptrPlayButton) m_ptrPlayButton->setTouchEnabled(false);
    auto text = [](const char* key) {
        std::string line = MainMenu::getString(key);
        Util::StringReplace(line, "{reason}", ProfileStartup::reason());
        return line;
    };
    if (!MainMenu::m_ptrStrings) MainMenu::setupLanguage4Strings();
    const auto retry = [this, text]() {
        if (ProfileStartup::retry()) {
            showProfile();
            return true;
        }
        if (Notice* shown = Notice::current()) shown->setText(text(STILL_UNREADABLE_KEY));
        return false;
    };
    const auto playUnsaved = [this]() {
        ProfileStartup::playWithoutSaving();
        showProfile();
        return true;
    };
    Notice::show(this, Notice::Kind::ProfileUnreadable, text(UNREADABLE_TITLE_KEY), text(UNREADABLE_TEXT_KEY),
                          {{text(RETRY_KEY), retry, true}, {text(PLAY_UNSAVED_KEY), playUnsaved, false}});
}

void Cover::onExit() {
    if (m_ptrKeyListener) {
        engine::EventDispatcher::getInstance().removeListener(m_ptrKeyListener);
        m_ptrKeyListener = nullptr;
    }
    Layer::onExit();
}

void Cover::useChinesePictures() {
    using Source = engine::Widget::ImageSource;
    auto& frames = engine::SpriteFrameCache::getInstance();
    // A pack without the Chinese sheet keeps the layout's pictures rather than blank buttons.
    auto has = [&frames](const char* name) { return frames.getSpriteFrameByName(name) != nullptr; };
    if (m_ptrLogo && has("logo_cn.png")) {
        m_ptrLogo->loadTexture("logo_cn.png", Source::Frame);
        m_ptrLogo->setScale(LOGO_SCALE_CN);
    }
    // Swaps both pictures or neither, so a button never shows a Chinese face at rest and the
    // layout's one when pressed.
    auto swap = [&has](engine::Button* button, const char* normal, const char* pressed) {
        if (!button || !has(normal) || !has(pressed)) return;
        button->loadTextureNormal(normal, Source::Frame);
        button->loadTexturePressed(pressed, Source::Frame);
    };
    swap(m_ptrRateButton, "rate_cn.png", "rate-1_cn.png");
    swap(m_ptrMoreButton, "share_cn.png", "share-1_cn.png");
    swap(m_ptrPlayButton, "start_cn.png", "start-1_cn.png");
}

void Cover::showSwitch(engine::Button* button, bool on) {
    // The looks are inverted: "off" is the pressed look, so on = false passes true.
    if (button) button->showPressedLook(!on);
}

bool Cover::isSwitchOn(const engine::Button* button) {
    // The state is read back from the picture, not from the player's settings. A missing button or
    // one without a normal image counts as off.
    return button && button->getNormalImage() && button->getNormalImage()->isVisible();
}

void Cover::MenuStartCallback(engine::Ref*, engine::Widget::TouchEventType event) {
    // Not before the profile has loaded (the player answers the title's question first).
    if (event != engine::Widget::TOUCH_ENDED || m_bStarted || Notice::current()) return;
    m_bStarted = true;
    if (m_ptrPlayButton) m_ptrPlayButton->setTouchEnabled(false);
    if (Player::getInstance()->m_ptrHero) {
        // The menu was built before and not left for a battle: its pictures are still loaded.
        if (engine::Scene* menu = Loading::menuOrTitle())
            engine::Director::getInstance().replaceScene(menu, engine::SceneTransition::SlideInFromRight);
        Loading::s_bIsBattleFieldToMainMenu = false;
    } else {
        Loading::loading(Loading::TITLE_TO_MAIN_MENU, this);
    }
    playButtonSound();
}

void Cover::rateButtonCallback(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    JniUtil::rate();
}

void Cover::MusicButtonCallback(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    Player* player = Player::getInstance();
    engine::Audio& audio = engine::Audio::getInstance();
    // The stored setting decides, not the button's look; look, volume and setting then change
    // together so that they keep agreeing.
    if (player->MusicEffect()) {
        showSwitch(m_ptrMusicButton, false);
        // The track is silenced, not stopped, so switching back on usually needs only the volume.
        audio.setBackgroundMusicVolume(0.f);
        player->updateMusicEffect(false);
    } else {
        showSwitch(m_ptrMusicButton, true);
        audio.setBackgroundMusicVolume(1.f);
        player->updateMusicEffect(true);
        // Needed when the title was entered with music off, because onEnter() started no track
        // then.
        playTitleMusicUnlessPlaying();
    }
}

void Cover::SoundButtonCallback(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    Player* player = Player::getInstance();
    engine::Audio& audio = engine::Audio::getInstance();
    if (player->SoundEffect()) {
        showSwitch(m_ptrSoundButton, false);
        audio.setEffectsVolume(0.f);
        player->updateSoundEffect(false);
    } else {
        showSwitch(m_ptrSoundButton, true);
        audio.setEffectsVolume(1.f);
        player->updateSoundEffect(true);
        // Played last, once the volume is back at 1 and the setting is stored, so the player hears
        // that sound is on. Switching off makes no click.
        playButtonSound();
    }
}

void Cover::onKeyReleased(engine::KeyCode key) {
    // Back is ignored while a loading overlay exists, so the game does not quit in the middle of
    // loading.
    if (key != engine::KeyCode::Back || Loading::s_ptrLoading) return;
    engine::Audio::getInstance().stopBackgroundMusic();
    engine::Director::getInstance().end();
}
