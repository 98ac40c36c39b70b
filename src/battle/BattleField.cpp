#include "battle/BattleField.h"

#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "core/Hooks.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"

BattleField* BattleField::s_ptrBattleField = nullptr;
bool BattleField::s_bBattleWin = false;

namespace {

bool battleIsUp() { return BattleField::s_ptrBattleField != nullptr; }

} // namespace

engine::Scene* BattleField::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (BattleField* field = create()) scene->addChild(field);
    return scene;
}

BattleField* BattleField::create() {
    return engine::createAutoreleased<BattleField>();
}

void BattleField::resetStatics() {
    s_ptrBattleField = nullptr;
    s_bBattleWin = false;
}

BattleField::~BattleField() {
    if (s_ptrBattleField == this) s_ptrBattleField = nullptr;
}

bool BattleField::init() {
    s_ptrBattleField = this;
    s_bBattleWin = false;
    engine::Director::getInstance().setDesignResolution({DESIGN_RESOLUTION_WIDTH, DESIGN_RESOLUTION_HEIGHT},
                                                         engine::ResolutionPolicy::FixedHeight);
    if (!Layer::init()) return false;
    Hooks::setBattleQuery(&battleIsUp);
    initBattleBeginInforLayer();
    addBackground();
    initBattleLayer();
    initControlButtonPanel();
    initJoyStick();
    initBattleDashBoard();
    initPauseLayer();
    initBattleCompleteLayer();
    initReviveLayer();
    addComboNum();
    if (Player::getInstance()->Stage() != 1) setAllBattleUIVisiablity(false);
    return true;
}

void BattleField::onEnter() { Layer::onEnter(); }

void BattleField::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
}

void BattleField::onExit() {
    if (s_ptrBattleField == this) s_ptrBattleField = nullptr;
    Layer::onExit();
}

void BattleField::update(float) { scrollBattleField(); }

// --- building --------------------------------------------------------------------------------

void BattleField::initBattleBeginInforLayer() {}

void BattleField::addBackground() {
    const int stage = Player::getInstance()->Stage();
    m_nBackgroundIndex = ((stage - 1) / 10) % 4 + 1;
}

void BattleField::initBattleLayer() {
    m_ptrBattleLayer = BattleLayer::create();
    if (!m_ptrBattleLayer) return;
    m_ptrBattleLayer->setAnchorPoint({0.f, 0.f});
    m_ptrBattleLayer->setPosition(0.f, 150.f);
    addChild(m_ptrBattleLayer);
}

void BattleField::initControlButtonPanel() {}
void BattleField::initJoyStick() {}
void BattleField::initBattleDashBoard() {}
void BattleField::initPauseLayer() {}
void BattleField::initBattleCompleteLayer() {}
void BattleField::initReviveLayer() {}
void BattleField::addComboNum() {}
void BattleField::setAllBattleUIVisiablity(bool) {}

// --- the battle ------------------------------------------------------------------------------

void BattleField::startBattleProcess() {
    m_bBattleStarted = true;
    scheduleUpdate();
    if (m_ptrBattleLayer) m_ptrBattleLayer->startBattleProcess();
    playBgm();
}

void BattleField::playBgm() {}

void BattleField::scrollBattleField() {
    if (!m_ptrBattleLayer || !m_ptrBattleLayer->getHero()) return;
    const float w = engine::Director::getInstance().getVisibleSize().width;
    const float x = m_ptrBattleLayer->getHero()->getPositionX();
    const float world = BattleLayer::WORLD_WIDTH;
    float offset = 0.f;
    if (x <= w / 2.f)
        offset = 0.f;
    else if (x < world - w / 2.f)
        offset = w / 2.f - x;
    else
        offset = w - world;
    if (m_ptrBackground) m_ptrBackground->setPositionX(offset);
    m_ptrBattleLayer->setPositionX(offset);
}

bool BattleField::checkBattleWin() { return s_bBattleWin; }

// --- the end ---------------------------------------------------------------------------------

void BattleField::showReviveLayer() {}
void BattleField::hideReviveLayer(bool) {}
void BattleField::showBattleCompleteLayer() {}

// --- combo and bonus -------------------------------------------------------------------------

void BattleField::playComboFireEffect() {}
void BattleField::showATKPlus() {}
void BattleField::hideATKPLus() {}
void BattleField::ShowComboFire(bool) {}

void BattleField::clearCombo() {
    m_nComboCount = 0;
    m_nComboFireMark = 0;
}

// --- shakes ----------------------------------------------------------------------------------

void BattleField::shakeWorld() {}
void BattleField::shakeWorldAbit() {}

// --- joystick --------------------------------------------------------------------------------

void BattleField::saveJoystickPosition() {}
void BattleField::reloadJoystickPosition() {}

// --- leaving ---------------------------------------------------------------------------------

void BattleField::clear() {
    engine::Director::getInstance().setTimeScale(1.0f);
    stopAllActions();
    unscheduleUpdate();
    if (m_ptrBattleLayer) m_ptrBattleLayer->clear();
    removeAllChildrenWithCleanup(true);
    m_ptrBattleLayer = nullptr;
}

void BattleField::unLoadPlistRes() {}
