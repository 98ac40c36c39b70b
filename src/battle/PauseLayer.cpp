#include "battle/PauseLayer.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"

PauseLayer* PauseLayer::create() {
    return engine::createAutoreleased<PauseLayer>();
}

bool PauseLayer::init() {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    if (!initWithColor(engine::Color4B{0, 0, 0, 0}, visible.width, visible.height)) return false;
    // The colour and opacity the dashboard gives the dialog darken the battle behind it, not the
    // dialog's own pictures.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    engine::Widget* layout = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!layout) return false; // no dialog at all rather than a pause nobody can leave
    engine::Layer* ui = engine::Layer::create();
    addChild(ui);
    ui->addChild(layout);
    const engine::Size& size = getContentSize();
    ui->setAnchorPoint({0.5f, 0.5f});
    ui->setPosition(size.width / 2.f - HALF_WIDTH, size.height / 2.f - HALF_HEIGHT);
    layout->setPositionY(layout->getPositionY() + LIFT);

    m_ptrResumeButton = engine::findWidgetAs<engine::Button>(layout, "ButtonResume");
    m_ptrQuitButton = engine::findWidgetAs<engine::Button>(layout, "ButtonQuit");
    m_ptrRestartButton = engine::findWidgetAs<engine::Button>(layout, "ButtonRestart");
    if (m_ptrResumeButton)
        m_ptrResumeButton->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType e) { resumeButtonCallBack(s, e); });
    if (m_ptrQuitButton)
        m_ptrQuitButton->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType e) { quitButtonCallBack(s, e); });
    if (m_ptrRestartButton)
        m_ptrRestartButton->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType e) { restartButtonCallBack(s, e); });

    m_ptrPauseImage = engine::findWidgetAs<engine::ImageView>(layout, "ImagePause");
    if (m_ptrPauseImage && Cover::isChinese())
        m_ptrPauseImage->loadTexture(TITLE_FRAME_CN, engine::Widget::ImageSource::Frame);
    return true;
}

void PauseLayer::resumeButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    engine::Director::getInstance().resume();
    // The battle scene keeps its reference for the next pause.
    removeFromParentAndCleanup(true);

    BattleField* field = BattleField::s_ptrBattleField;
    BattleDashBoard* dashboard = field ? field->m_ptrDashBoard : nullptr;
    if (dashboard) {
        if (dashboard->m_ptrPauseButton) dashboard->m_ptrPauseButton->setTouchEnabled(true);
        if (dashboard->m_ptrPauseEnlarge) dashboard->m_ptrPauseEnlarge->setTouchEnabled(true);
    }

    Player* player = Player::getInstance();
    if (player->MusicEffect() && field) {
        if (field->m_bMusicPaused)
            engine::Audio::getInstance().resumeBackgroundMusic();
        else
            field->playBgm();
    }

    // Pausing stopped every effect, the gatling's loop with them: it comes back as one shot.
    Hero* hero = player->m_ptrHero;
    if (hero && hero->m_nLoopSoundId != 0 && hero->getHeroState() == Hero::ARMATURE_GUN_SKILL) {
        const int id = Util::playSound(GATLING_SOUND, true, false);
        hero->m_nLoopSoundId = id < 0 ? 0u : static_cast<unsigned>(id);
    }

    // Each refill button comes back as its own offer stands, not both at once: a full bottle
    // must not become refillable by pausing.
    if (dashboard) dashboard->restoreHP_MPButtonTouchable();
    JniUtil::AdmobSetAdViewVisiblity(false, JniUtil::AD_POSITION_BOTTOM_RIGHT);
}

void PauseLayer::quitButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event == engine::Widget::TOUCH_ENDED) quitOrRestart();
}

void PauseLayer::restartButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event == engine::Widget::TOUCH_ENDED) quitOrRestart();
}

void PauseLayer::quitOrRestart() {
    BattleField* field = BattleField::s_ptrBattleField;
    if (!field) return;
    field->leaveBattle();
}
