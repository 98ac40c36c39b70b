/*
 * Runs the battle's heads-up display: life and mana bottles, coin and crystal figures, radar,
 * arrival bar and pause button. init finds the layout's widgets first, since wiring, placement and
 * the effects all work on those pointers, and update then moves the hero's dot and the arrival bar
 * and restores mana. updateHP and updateMP turn the hero's values into liquid height, flame and
 * cracks, and decide whether a refill is on offer. A bought refill goes through payRefill, the
 * fill action and closeRefill in that order; a revive uses the same fill actions without payment.
 * The hero is shared with the rest of the battle and not owned here.
 */
#include "battle/BattleDashBoard.h"

#include "battle/BattleComplete.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "battle/ReviveLayer.h"
#include "catalogue/Achievement.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/animation/Animate.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/MaskNode.h"
#include "engine/node/Sprite.h"
#include "engine/node/SpriteBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextAtlas.h"

#include <algorithm>
#include <string>

namespace {

constexpr engine::Color3B GREY{128, 128, 128};
// The price pulses between these two scales, so once started it never shrinks back to its plain
// size.
constexpr float COST_PULSE_BIG = 1.6f;
constexpr float COST_PULSE_SMALL = 1.4f;
constexpr float CRYSTAL_LABEL_POP = 2.5f;
constexpr float CRYSTAL_LABEL_POP_TIME = 0.3f;
constexpr float LIQUID_RISE_TIME = 0.5f;
constexpr float LIQUID_RISE_RATE = 0.35f;
constexpr int REFILL_EFFECT_Z = 300;
constexpr int HP_EFFECT_REPEATS = 7;
constexpr float REFILL_FRAME_TIME = 0.083f;
constexpr int REFILL_FRAMES = 5;
constexpr int FLAME_FRAMES = 5;
constexpr float FLAME_FRAME_TIME = 0.1f;
constexpr int BAR_GLOW_FRAMES = 7;
constexpr float BAR_GLOW_FRAME_TIME = 0.1f;
constexpr float LABEL_CHAR_OFFSET = -5.f;
constexpr float CHINESE_STAGE_LABEL_SHIFT = 8.f;
constexpr float PAUSE_DROP = 10.f;
constexpr uint8_t PAUSE_VEIL_OPACITY = 150;

// Unlike its callers, this helper does not test the root; init gives up before the first lookup
// when the layout is missing.
template <class T> T* widget(engine::Node* root, const char* name) {
    return engine::findWidgetAs<T>(root, name);
}

int decimalDigits(int value) {
    int digits = 1;
    // Counts by dividing until one digit is left, so 0 and 7 give 1 and 123 gives 3. The sign is
    // not counted.
    for (int v = value < 0 ? -value : value; v >= 10; v /= 10)
        ++digits;
    return digits;
}

void setAtlasText(engine::TextAtlas* label, int value) {
    if (label) label->setStringValue(std::to_string(value));
}

} // namespace

BattleDashBoard* BattleDashBoard::create() {
    return engine::createAutoreleased<BattleDashBoard>();
}

BattleDashBoard::~BattleDashBoard() {
    // Balances the retain in initCostLabels. The pointer is still null if init stopped early.
    if (m_ptrPulseAction) m_ptrPulseAction->release();
}

bool BattleDashBoard::init() {
    if (!Node::init()) return false;
    m_ptrLayout = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrLayout) return false;
    addChild(m_ptrLayout);
    // A pad plays the battle with its own buttons (shoot, skills, Start for the pause): the
    // dashboard's buttons take no pad focus, so A shoots instead of pressing one of them.
    m_ptrLayout->setPadFocusable(false);
    Player* player = Player::getInstance();
    // Kept for the whole battle without taking ownership. The methods below test it, because there
    // may be no hero.
    m_ptrHero = player->m_ptrHero;

    m_ptrGoldLabel = widget<engine::TextAtlas>(m_ptrLayout, "LabelGold");
    m_ptrCrystalLabel = widget<engine::TextAtlas>(m_ptrLayout, "LabelDiamond");
    for (engine::TextAtlas* label : {m_ptrGoldLabel, m_ptrCrystalLabel})
        if (label) label->setCharOffset(LABEL_CHAR_OFFSET);
    setAtlasText(m_ptrGoldLabel, player->Coin());
    setAtlasText(m_ptrCrystalLabel, player->Crystal());

    // These steps depend on each other: lookups fill the pointers, placeWidgets creates
    // m_ptrBarFrame for the glow below, and it also moves the progress icon whose position is
    // recorded further down.
    findWidgets();
    connectCallbacks();
    initCostLabels();
    placeWidgets();
    initRadar();
    m_ptrHPFlame = createFlameEffectInBottle(HP);
    m_ptrMPFlame = createFlameEffectInBottle(MP);
    // The first figures come from the profile's current level; from the first updateHP or updateMP
    // on, the hero's own values replace them.
    setAtlasText(m_ptrHPLabel, player->m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL));
    setAtlasText(m_ptrMPLabel, player->m_mp.getValueByLv(HeroProperty::CURRENT_LEVEL));
    m_ptrHPBottle = createBottle("ui-6_l.png", m_ptrHPGlass);
    m_ptrMPBottle = createBottle("ui-6_r.png", m_ptrMPGlass);

    m_ptrBarAnimation = engine::Sprite::create();
    m_ptrBarAnimation->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    if (m_ptrBarFrame) m_ptrBarAnimation->setPosition(m_ptrBarFrame->getPosition());
    if (engine::Action* glow =
            Util::CreateAnimationAction(BAR_GLOW_FRAMES, "ry000", BAR_GLOW_FRAME_TIME, true))
        m_ptrBarAnimation->runAction(glow);
    // The glow lies at -1, just above the bar's frame at -2.
    addChild(m_ptrBarAnimation, -1);

    if (BattleField* field = BattleField::s_ptrBattleField; field && field->m_ptrBattleLayer)
        m_nComingTime = field->m_ptrBattleLayer->m_nComingTime;
    // Taken after placeWidgets has moved the icon to the right end of the bar. update measures the
    // icon's whole journey from here, so reading it earlier would shift every later position.
    if (m_ptrProgressIcon) m_fProgressIconStartX = m_ptrProgressIcon->getPositionX();
    scheduleUpdate();
    initRecoveryCondition();

    if (Cover::isChinese() && m_ptrStageView) {
        m_ptrStageView->loadTexture("ui-2_09_cn.png", engine::Widget::ImageSource::Frame);
        // The label moves 8 units left to go with the Chinese stage picture.
        if (m_ptrStageLabel)
            m_ptrStageLabel->setPositionX(m_ptrStageLabel->getPositionX() - CHINESE_STAGE_LABEL_SHIFT);
    }
    return true;
}

void BattleDashBoard::findWidgets() {
    // A widget that is not found leaves a null pointer, and the methods below test for that before
    // use, so a reduced layout loses only the matching part of the display.
    engine::Node* root = m_ptrLayout;
    m_ptrGoldView = widget<engine::ImageView>(root, "View_Gold");
    m_ptrCrystalView = widget<engine::ImageView>(root, "View_Diamond");
    m_ptrHPLabel = widget<engine::TextAtlas>(root, "Label_CurrentHP");
    m_ptrMPLabel = widget<engine::TextAtlas>(root, "Label_CurrentMP");
    m_ptrRadarView = widget<engine::ImageView>(root, "View_Radar");
    m_ptrHPButton = widget<engine::Button>(root, "Button_HP");
    m_ptrMPButton = widget<engine::Button>(root, "Button_MP");
    m_ptrHPCrystal = widget<engine::ImageView>(root, "HPRecoverCrystal");
    m_ptrMPCrystal = widget<engine::ImageView>(root, "MPRecoverCrystal");
    m_ptrHPCostLabel = widget<engine::TextAtlas>(root, "HPCrystalCost");
    m_ptrMPCostLabel = widget<engine::TextAtlas>(root, "MPCrystalCost");
    m_ptrPauseButton = widget<engine::Button>(root, "Button_Pause");
    m_ptrPauseEnlarge = widget<engine::ImageView>(root, "PauseButtonEnlargeImage");
    m_ptrProgressBar = widget<engine::LoadingBar>(root, "LoadingBar");
    m_ptrHPBroke1 = widget<engine::ImageView>(root, "View_HPBroke1");
    m_ptrHPBroke2 = widget<engine::ImageView>(root, "View_HPBroke2");
    m_ptrMPBroke1 = widget<engine::ImageView>(root, "View_MPBroke1");
    m_ptrMPBroke2 = widget<engine::ImageView>(root, "View_MPBroke2");
    m_ptrBottomPanel = widget<engine::ImageView>(root, "View_BottomPanel");
    m_ptrStageView = widget<engine::ImageView>(root, "View_Stage");
    m_ptrStageLabel = widget<engine::TextAtlas>(root, "Label_Stage");
    m_ptrProgressIcon = widget<engine::ImageView>(root, "View_ProgressIcon");
    // The glasses are looked up as plain widgets because only their place is needed, to lay the
    // liquid over them.
    m_ptrHPGlass = widget<engine::Widget>(root, "View_HP");
    m_ptrMPGlass = widget<engine::Widget>(root, "View_MP");
}

void BattleDashBoard::connectCallbacks() {
    auto hp = [this](engine::Ref* sender, engine::Widget::TouchEventType event) {
        HPButtonCallBack(sender, event);
    };
    auto mp = [this](engine::Ref* sender, engine::Widget::TouchEventType event) {
        MPButtonCallBack(sender, event);
    };
    auto pause = [this](engine::Ref* sender, engine::Widget::TouchEventType event) {
        pauseButtonCallBack(sender, event);
    };
    // Button and crystal icon share one handler, so a tap on either buys the refill. The casts
    // give both pointers one type for the list.
    for (engine::Widget* w :
         {static_cast<engine::Widget*>(m_ptrHPButton), static_cast<engine::Widget*>(m_ptrHPCrystal)})
        if (w) w->addTouchEventListener(hp);
    for (engine::Widget* w :
         {static_cast<engine::Widget*>(m_ptrMPButton), static_cast<engine::Widget*>(m_ptrMPCrystal)})
        if (w) w->addTouchEventListener(mp);
    for (engine::Widget* w :
         {static_cast<engine::Widget*>(m_ptrPauseButton), static_cast<engine::Widget*>(m_ptrPauseEnlarge)})
        if (w) w->addTouchEventListener(pause);
    // The enlarge image widens the area that pauses the game. showPauseDialog switches it off
    // together with the button.
    if (m_ptrPauseEnlarge) m_ptrPauseEnlarge->setTouchEnabled(true);
}

void BattleDashBoard::initCostLabels() {
    const int cost = getHPMPCrystalCost();
    setAtlasText(m_ptrHPCostLabel, cost);
    setAtlasText(m_ptrMPCostLabel, cost);
    if (m_ptrHPCostLabel) m_ptrHPCostLabel->setVisible(m_bHPRecoverable);
    if (m_ptrMPCostLabel) m_ptrMPCostLabel->setVisible(m_bMPRecoverable);
    // Touch starts in step with the visible price, so a bottle that offers nothing cannot be
    // pressed.
    setHP_MPButtonTouchable(HP, m_bHPRecoverable);
    setHP_MPButtonTouchable(MP, m_bMPRecoverable);

    m_ptrPulseAction = engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(FADE_IN_TIME, COST_PULSE_BIG),
                                 engine::ScaleTo::create(FADE_OUT_TIME, COST_PULSE_SMALL),
                                 engine::DelayTime::create(FADE_DELAY_TIME)));
    // The retain keeps the action valid for this object even after greyOutRefillsIfTooPoor has
    // stopped it on the label. The destructor releases it.
    m_ptrPulseAction->retain();
    if (m_ptrHPCostLabel) m_ptrHPCostLabel->runAction(m_ptrPulseAction);
    // The second label gets a copy, because a running action keeps its own progress and target.
    if (m_ptrMPCostLabel) m_ptrMPCostLabel->runAction(m_ptrPulseAction->clone());
    greyOutRefillsIfTooPoor();
}

void BattleDashBoard::greyOutRefillsIfTooPoor() {
    // Having exactly the price is enough. This method only changes the look; whether a purchase
    // goes through is decided by refillAllowed.
    if (Player::getInstance()->Crystal() >= getHPMPCrystalCost()) return;
    for (engine::TextAtlas* label : {m_ptrHPCostLabel, m_ptrMPCostLabel})
        if (label) label->stopAllActions();
    for (engine::ImageView* icon : {m_ptrHPCrystal, m_ptrMPCrystal})
        if (icon) icon->setColor(GREY);
}

void BattleDashBoard::placeWidgets() {
    const float w = engine::Director::getInstance().getVisibleSize().width;
    if (m_ptrPauseButton) {
        // Only the height comes from the layout. The horizontal place is worked out from the
        // visible width, so the button keeps to the right edge on any screen shape.
        const engine::Vec2 layoutPosition = m_ptrPauseButton->getPosition();
        m_ptrPauseButton->setPosition(w - m_ptrPauseButton->getContentSize().width,
                                      layoutPosition.y - PAUSE_DROP);
    }
    if (m_ptrBottomPanel) m_ptrBottomPanel->setPositionX(w / 2.f);
    m_ptrBarFrame = engine::Sprite::createWithSpriteFrameName("ui6_03.png");
    // The empty sprite stands in when the frame picture is missing, so that the code below and in
    // init can rely on m_ptrBarFrame.
    if (!m_ptrBarFrame) m_ptrBarFrame = engine::Sprite::create();
    m_ptrBarFrame->setPosition(w / 2.f, m_ptrProgressIcon ? m_ptrProgressIcon->getPositionY() : 0.f);
    addChild(m_ptrBarFrame, -2);

    const engine::Vec2 frame = m_ptrBarFrame->getPosition();
    const float frameRight = frame.x + m_ptrBarFrame->getContentSize().width / 2.f;
    if (m_ptrStageLabel) {
        m_ptrStageLabel->setCharOffset(LABEL_CHAR_OFFSET);
        // The text must be set before the label is measured below, as its width depends on the
        // number of digits.
        setAtlasText(m_ptrStageLabel, Player::getInstance()->Stage());
    }
    if (m_ptrStageView && m_ptrPauseButton) {
        const float pauseLeft =
            m_ptrPauseButton->getPositionX() - m_ptrPauseButton->getContentSize().width / 2.f;
        const float labelWidth = m_ptrStageLabel ? m_ptrStageLabel->getContentSize().width : 0.f;
        // The stage view sits half a gap right of the bar's frame. With pauseLeft 900, frameRight
        // 600, a view of 100, a label of 40 and stage 12, the gap is 900 - 600 - 100 - 40 + 20 =
        // 180, so x is 690.
        const float gap = pauseLeft - frameRight - m_ptrStageView->getContentSize().width - labelWidth +
                          10.f * static_cast<float>(decimalDigits(Player::getInstance()->Stage()));
        m_ptrStageView->setPosition(frameRight + gap / 2.f, frame.y);
    }
    if (m_ptrProgressBar) {
        m_ptrProgressBar->setPosition(frame);
        // Puts the icon flush with the bar's right end: a bar 400 wide centred at 480 and an icon
        // 40 wide give 480 + 200 - 20 = 660.
        if (m_ptrProgressIcon)
            m_ptrProgressIcon->setPosition(frame.x + m_ptrProgressBar->getContentSize().width / 2.f -
                                               m_ptrProgressIcon->getContentSize().width / 2.f,
                                           frame.y);
    }
}

void BattleDashBoard::initRadar() {
    if (!m_ptrRadarView) return;
    m_ptrRadarView->setAnchorPoint(engine::Vec2{0.f, 0.f});
    m_ptrRadarBatch = engine::SpriteBatch::create("Battle/common_effect.png", RADAR_CAPACITY);
    // Without the batch or the dot's picture the radar simply stays empty; update tests
    // m_ptrHeroDot before moving it.
    if (!m_ptrRadarBatch) return;
    m_ptrRadarView->addChild(m_ptrRadarBatch, 0);
    m_ptrHeroDot = engine::Sprite::createWithSpriteFrameName("RadarHero.png");
    if (!m_ptrHeroDot) return;
    m_ptrHeroDot->setAnchorPoint(engine::Vec2{0.5f, 0.2f});
    // The same rotation update uses for direction 1, so the dot does not jump on the first frame.
    m_ptrHeroDot->setRotation(90.f);
    m_ptrRadarBatch->addChild(m_ptrHeroDot, 0);
}

engine::MaskNode* BattleDashBoard::createBottle(const char* liquid, engine::Widget* glass) {
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(liquid);
    // Stencil and content use the same picture. Later only the stencil moves, so the liquid
    // appears to sink while its image stays in place.
    engine::Sprite* content = engine::Sprite::createWithSpriteFrameName(liquid);
    // A mask needs a stencil even without a picture, and sinkLiquid and the refill action both
    // move it.
    if (!stencil) stencil = engine::Sprite::create();
    engine::MaskNode* bottle = engine::MaskNode::create(stencil);
    if (content) bottle->addChild(content);
    // The glass position is taken in world space but used as a position inside this node, which
    // relies on the dashboard sitting unmoved and unscaled at the origin.
    if (glass) bottle->setPosition(glass->convertToWorldSpace(glass->getAnchorPointInPoints()));
    addChild(bottle, -1);
    return bottle;
}

engine::Sprite* BattleDashBoard::createFlameEffectInBottle(int which) {
    engine::Sprite* flame = engine::Sprite::create();
    if (engine::Action* burn = Util::CreateAnimationAction(FLAME_FRAMES, which == HP ? "ui-6_l-" : "ui-6_r-",
                                                           FLAME_FRAME_TIME, true))
        flame->runAction(burn);
    // The flame burns unseen until placeFlame gives it a size and a place.
    flame->setVisible(false);
    flame->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    addChild(flame);
    return flame;
}

int BattleDashBoard::getHPMPCrystalCost() const {
    // The price goes up by one every COST_STAGES stages, starting from COST_BASE and ending at
    // COST_CAP. It is computed from the stage on each call, so the price shown and the price paid
    // follow the same rule.
    return std::min(Player::getInstance()->Stage() / COST_STAGES + COST_BASE, COST_CAP);
}

void BattleDashBoard::initRecoveryCondition() {
    // The first stage uses its own threshold for offering a refill. It replaces both ratios before
    // refreshRecoverOffer first compares against them.
    if (Player::getInstance()->Stage() == 1) {
        m_fHPRecoverRatio = FIRST_STAGE_RECOVER_RATIO;
        m_fMPRecoverRatio = FIRST_STAGE_RECOVER_RATIO;
    }
}

float BattleDashBoard::calcRatioX() const {
    const float width = m_ptrRadarView ? m_ptrRadarView->getContentSize().width : 0.f;
    // World units per radar unit. Without a radar view or width the ratio is 1, which keeps update
    // from dividing by zero.
    return width > 0.f ? BattleLayer::WORLD_WIDTH / width : 1.f;
}

float BattleDashBoard::calcRatioY() const {
    const float height = m_ptrRadarView ? m_ptrRadarView->getContentSize().height : 0.f;
    // The vertical counterpart maps 60 percent of the design height onto the radar's height, with
    // the same fallback of 1.
    return height > 0.f ? BattleField::DESIGN_RESOLUTION_HEIGHT * 0.6f / height : 1.f;
}

// --- per frame ----------------------------------------------------------------------------------

void BattleDashBoard::update(float dt) {
    m_fMPRecoverTimer += dt;
    if (m_bMPAutoRecover && m_fMPRecoverTimer >= MP_RECOVER_INTERVAL) {
        // The timer restarts below even when mana is full, so after mana is spent the first point
        // may come sooner than a full interval. One frame gives at most one point, however long it
        // lasted.
        if (m_ptrHero && m_ptrHero->m_nMP < m_ptrHero->m_nMaxMP) {
            ++m_ptrHero->m_nMP;
            updateMP();
        }
        m_fMPRecoverTimer = 0.f;
    }

    if (m_ptrHero && m_ptrHeroDot) {
        m_ptrHeroDot->setRotation(m_ptrHero->getDirection() == 1 ? 90.f : -90.f);
        // Both axes use the horizontal ratio, so distances on the radar keep the proportions of
        // the field.
        const float ratio = calcRatioX();
        m_ptrHeroDot->setPosition(m_ptrHero->getPositionX() / ratio, m_ptrHero->getPositionY() / ratio);
        // Copying the hero's order lets the dots overlap in the radar the way the figures do on
        // the field.
        m_ptrHeroDot->setLocalZOrder(m_ptrHero->getLocalZOrder());
    }

    // Time runs only once the battle has started, so given an arrival period the bar waits at full
    // until then.
    if (BattleField::s_ptrBattleField && BattleField::s_ptrBattleField->m_bBattleStarted) m_fBattleTime += dt;

    // With no arrival period there is nothing left to wait for: the bar reads empty.
    const float o = m_nComingTime > 0 ? m_fBattleTime / static_cast<float>(m_nComingTime) * 100.f : 100.f;
    // o is the share of the arrival time already gone: 15 of 60 seconds makes it 25, and the bar
    // shows 75.
    if (m_ptrProgressBar) m_ptrProgressBar->setPercent(100.f - o);
    if (o <= 100.f && m_ptrProgressIcon && m_ptrProgressBar) {
        // The icon travels left with the shrinking bar. A bar of 400 and an icon of 40 give a
        // travel of 380, so at 25 percent it has moved 95. Past 100 percent it stays where it was.
        const float travel =
            m_ptrProgressBar->getContentSize().width - m_ptrProgressIcon->getContentSize().width / 2.f;
        m_ptrProgressIcon->setPositionX(m_fProgressIconStartX - travel * o / 100.f);
    }
}

// --- the bottles --------------------------------------------------------------------------------

float BattleDashBoard::fullness(int which) const {
    // No hero reads as empty, so callers that must tell a missing hero from a dead one test the
    // pointer themselves.
    if (!m_ptrHero) return 0.f;
    const int value = which == HP ? m_ptrHero->m_nHP : m_ptrHero->m_nMP;
    const int max = which == HP ? m_ptrHero->m_nMaxHP : m_ptrHero->m_nMaxMP;
    return max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.f;
}

void BattleDashBoard::crackGlass(engine::ImageView* first, engine::ImageView* second, bool badly) {
    // Light damage shows the first crack and leaves the second as it is; bad damage swaps the
    // first for the second. Only a refill clears them both.
    if (!badly) {
        if (first) first->setVisible(true);
        return;
    }
    if (second) second->setVisible(true);
    if (first) first->setVisible(false);
}

void BattleDashBoard::refreshRecoverOffer(int which) {
    if (!m_ptrHero) return;
    const bool life = which == HP;
    const float a = fullness(which);
    // A reference, so the assignment below writes straight into the member for the chosen bottle.
    bool& offered = life ? m_bHPRecoverable : m_bMPRecoverable;
    // The threshold itself counts: with a ratio of 0.5, 60 of 120 is offered and 61 is not. Price
    // and touch then follow the same flag.
    offered = a <= (life ? m_fHPRecoverRatio : m_fMPRecoverRatio);
    if (engine::TextAtlas* cost = life ? m_ptrHPCostLabel : m_ptrMPCostLabel) cost->setVisible(offered);
    setHP_MPButtonTouchable(which, offered);
}

void BattleDashBoard::updateHP() {
    if (!m_ptrHero) return;
    setAtlasText(m_ptrHPLabel, m_ptrHero->m_nHP);
    // The offer is renewed before the early return below, so a bottle that has become full again
    // also withdraws its price.
    refreshRecoverOffer(HP);
    const float a = fullness(HP);
    BottleBand band = sinkLiquid(m_ptrHPBottle, m_ptrHPFlame, a);
    // A full or missing bottle has no lowered surface to put a flame on.
    if (!band.sunk) return;
    const engine::Vec2 r = band.position;
    const float h = band.height, q = band.q, e = 1.f - a;
    engine::Sprite* flame = m_ptrHPFlame;
    if (a >= 0.75f && a < 0.95f) {
        // The flame grows as life falls: at 0.8 the scale is 4 * 0.2 * 1.16 = 0.928, and at 0.75
        // it reaches 1.16, exactly where the next band begins.
        const float s = 4.f * e * 1.16f;
        // q is zero or negative, the distance the liquid has sunk. With h = 100 and a = 0.8 it is
        // -20, so x shifts by (-20 + 26) * 1.2 - 3 = 4.2 and y by 50 - 20 - 3.248 = 26.752.
        placeFlame(flame, s, r.x + (q + 26.f) * 1.2f - 3.f, r.y + h / 2.f + q - 3.5f * s);
    } else if (a >= 0.2f && a < 0.75f) {
        // From here the flame shrinks slowly: at 0.35 the scale is (1 - 0.4 * 0.55) * 1.16, about
        // 0.905.
        const float s = (1.f - (0.75f - a) * 0.55f) * 1.16f;
        placeFlame(flame, s, r.x - (q + 26.f) * 0.13f - 3.f * s, r.y + h / 2.f + q - 3.5f * s);
        // The flame band starts at 0.75, but the glass cracks only from 0.6 down.
        if (a <= 0.6f) crackGlass(m_ptrHPBroke1, m_ptrHPBroke2, false);
    } else if (a > DEAD_RATIO && a < 0.2f) {
        // Near the bottom the size follows the life one to one: at 0.1 the scale is 0.7 - 0.1 =
        // 0.6.
        const float s = 0.7f - (0.2f - a);
        placeFlame(flame, s, r.x + 1.f, r.y + q + h / 2.f - 3.f);
        crackGlass(m_ptrHPBroke1, m_ptrHPBroke2, true);
    } else if (a < DEAD_RATIO) {
        if (flame) flame->setVisible(false);
        // A dead hero buys no refill: both bottles stay shut until a revive brings him back.
        for (engine::Button* button : {m_ptrHPButton, m_ptrMPButton})
            if (button) button->setEnabled(false);
    }
}

void BattleDashBoard::updateMP() {
    if (!m_ptrHero) return;
    setAtlasText(m_ptrMPLabel, m_ptrHero->m_nMP);
    // Follows the same steps and bands as updateHP, with the sideways flame offsets mirrored and
    // slightly different sizes for the other bottle.
    refreshRecoverOffer(MP);
    const float a = fullness(MP);
    BottleBand band = sinkLiquid(m_ptrMPBottle, m_ptrMPFlame, a);
    if (!band.sunk) return;
    const engine::Vec2 r = band.position;
    const float h = band.height, q = band.q, e = 1.f - a;
    engine::Sprite* flame = m_ptrMPFlame;
    if (a >= 0.75f && a < 0.95f) {
        const float s = 4.f * e * 1.18f;
        placeFlame(flame, s, r.x - (q + 25.f) * 1.2f + 3.f * s, r.y + h / 2.f + q - 3.f * s);
    } else if (a >= 0.2f && a < 0.75f) {
        const float s = (1.f - (0.75f - a) * 0.55f) * 1.18f;
        placeFlame(flame, s, r.x + (q + 25.f) * 0.13f + 3.f * s, r.y + h / 2.f + q - 3.f * s);
        if (a <= 0.6f) crackGlass(m_ptrMPBroke1, m_ptrMPBroke2, false);
    } else if (a > DEAD_RATIO && a < 0.2f) {
        const float s = (0.7f - (0.2f - a)) * 1.15f;
        placeFlame(flame, s, r.x, r.y + q + h / 2.f - 3.f);
        crackGlass(m_ptrMPBroke1, m_ptrMPBroke2, true);
    } else if (a < DEAD_RATIO) {
        // Running out of mana only puts out the flame. The buttons stay enabled, since the hero is
        // alive and may buy a refill.
        if (flame) flame->setVisible(false);
    }
}

BattleDashBoard::BottleBand BattleDashBoard::sinkLiquid(engine::MaskNode* bottle, engine::Sprite* flame,
                                                        float a) {
    BottleBand band;
    engine::Node* stencil = bottle ? bottle->getStencil() : nullptr;
    // The band goes back without its sunk mark, which tells the caller to place no flame.
    if (!stencil) return band;
    if (a >= 1.f) {
        // Full means the stencil is back at its origin, the same spot the refill action moves it
        // to.
        stencil->setPosition(0.f, 0.f);
        if (flame) flame->setVisible(false);
        return band;
    }
    // Above 0.95 the callers have no flame band, so a flame left from a lower level is put out
    // here.
    if (a >= 0.95f && flame) flame->setVisible(false);
    band.height = stencil->getContentSize().height;
    // The liquid sinks by the missing share of the bottle.
    stencil->setPosition(stencil->getPositionX(), -(1.f - a) * band.height);
    // A stencil 200 high at a fullness of 0.7 gives q = -60. The callers add it to the bottle's
    // position to find the surface.
    band.q = stencil->getPositionY();
    band.position = bottle->getPosition();
    band.sunk = true;
    return band;
}

void BattleDashBoard::placeFlame(engine::Sprite* flame, float scale, float x, float y) {
    if (!flame) return;
    flame->setVisible(true);
    flame->setScale(scale);
    flame->setPosition(x, y);
}

// --- refills ------------------------------------------------------------------------------------

void BattleDashBoard::setHP_MPButtonTouchable(int which, bool touchable) {
    engine::Button* button = nullptr;
    engine::ImageView* crystal = nullptr;
    if (which == HP) {
        button = m_ptrHPButton;
        crystal = m_ptrHPCrystal;
    } else if (which == MP) {
        button = m_ptrMPButton;
        crystal = m_ptrMPCrystal;
    } else {
        return;
    }
    // Touch is a separate switch from setEnabled: touch follows the offer, while the enabled state
    // is taken away by the hero's death.
    if (button) button->setTouchEnabled(touchable);
    if (crystal) crystal->setTouchEnabled(touchable);
}

void BattleDashBoard::restoreHP_MPButtonTouchable() {
    // The buttons come back only for a living hero. The offers are renewed either way, so touch
    // again matches the current values after a pause or a revive.
    if (m_ptrHero && fullness(HP) >= DEAD_RATIO)
        for (engine::Button* button : {m_ptrHPButton, m_ptrMPButton})
            if (button) button->setEnabled(true);
    refreshRecoverOffer(HP);
    refreshRecoverOffer(MP);
}

bool BattleDashBoard::refillAllowed(engine::Button* button) const {
    // The crystal icon beside a bottle takes touches like its button, but a button the hero's
    // death has disabled must not be bought through the icon either.
    if (button && !button->isEnabled()) return false;
    // The balance is compared at the moment of the tap, because it may have changed since the
    // icons were last coloured.
    return Player::getInstance()->Crystal() >= getHPMPCrystalCost();
}

bool BattleDashBoard::payRefill(int which) {
    engine::Button* button = which == HP ? m_ptrHPButton : m_ptrMPButton;
    // Everything that could refuse the purchase is tested before anything is counted or spent, so
    // a false result leaves no trace.
    if (!refillAllowed(button)) return false;
    // Read once, so the amount taken and the amount floating up from the button agree.
    const int cost = getHPMPCrystalCost();
    Achievement::CheckAchievement(which == HP ? Achievement::HPRecover : Achievement::MPRecover, 1);
    updateCrystal(cost);
    showCrystalReduce(cost, button);
    if (engine::TextAtlas* label = which == HP ? m_ptrHPCostLabel : m_ptrMPCostLabel)
        label->setVisible(false);
    return true;
}

void BattleDashBoard::closeRefill(int which) {
    (which == HP ? m_bHPRecoverable : m_bMPRecoverable) = false;
    // Closed at once, so a second tap cannot pay for a bottle that is already full. The next
    // refreshRecoverOffer opens it again if the value falls.
    setHP_MPButtonTouchable(which, false);
    Util::logHpMpRecover(which == HP);
}

void BattleDashBoard::HPButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    // The event is tested first, so payRefill, which takes the crystals, runs only on the press
    // and not again on the release.
    if (event != engine::Widget::TOUCH_BEGAN || !payRefill(HP)) return;
    if (m_ptrHero) {
        // A life refill also protects the hero for a while and frees him from ice and poison; the
        // mana refill does none of this.
        m_ptrHero->setHeroImmortal(HERO_IMMORTAL_AFTER_REFILL);
        if (m_ptrHero->m_bFrozen) m_ptrHero->unFreeze();
    }
    runHPRecoverAction();
    if (m_ptrHero) m_ptrHero->clearPoison();
    closeRefill(HP);
}

void BattleDashBoard::MPButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_BEGAN || !payRefill(MP)) return;
    runMPRecoverAction();
    closeRefill(MP);
}

void BattleDashBoard::updateCrystal(int cost) {
    // The balance drops immediately, while the label keeps the old figure until it has finished
    // growing.
    Player::getInstance()->upgradeCrystal(-cost, false);
    if (!m_ptrCrystalLabel) return;
    // Ends a pop still running from the previous purchase, so that two of them do not fight over
    // the scale.
    m_ptrCrystalLabel->stopAllActions();
    // The callback captures the label instead of this and asks the profile when it fires, so it
    // shows the balance of that moment.
    engine::TextAtlas* label = m_ptrCrystalLabel;
    m_ptrCrystalLabel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(CRYSTAL_LABEL_POP_TIME, CRYSTAL_LABEL_POP),
        engine::CallFunc::create([label] { setAtlasText(label, Player::getInstance()->Crystal()); }),
        engine::ScaleTo::create(CRYSTAL_LABEL_POP_TIME, 1.f)));
}

engine::Node* BattleDashBoard::createCrystalReduceLabel(int crystals) {
    engine::DigitLabel* label =
        engine::DigitLabel::create(std::to_string(crystals), "Battle/dmg_num.png", DAMAGE_DIGIT_SIZE,
                                   DAMAGE_DIGIT_SIZE, '0', DAMAGE_DIGIT_OFFSET);
    if (!label) return nullptr;
    label->setAnchorPoint(engine::Vec2{0.f, 0.5f});
    label->setScale(1.f);
    if (engine::Sprite* minus = engine::Sprite::createWithSpriteFrameName("dmg-.png")) {
        // The sign and the crystal hang left of the digits as children, so they rise, grow and
        // vanish together with the number.
        minus->setPosition(-9.f, 17.f);
        label->addChild(minus, 0, MINUS_SIGN_TAG);
    }
    if (engine::Sprite* crystal = engine::Sprite::createWithSpriteFrameName("ui-_03.png")) {
        crystal->setPosition(-30.f, 15.f);
        label->addChild(crystal);
    }
    return label;
}

float BattleDashBoard::minusSignWidth(engine::Node* label) {
    // The tag set in createCrystalReduceLabel finds the sign again. Without one the width is 0 and
    // the label is not shifted.
    engine::Node* minus = label ? label->getChildByTag(MINUS_SIGN_TAG) : nullptr;
    return minus ? minus->getContentSize().width : 0.f;
}

void BattleDashBoard::runCrystalReduceAction(engine::Node* label) {
    // Rises 50 units while growing to one and a half times its size in 0.4 seconds, rests for half
    // a second, then removes itself, so nobody has to keep track of it.
    label->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(0.4f, engine::Vec2{0.f, 50.f}),
                                                       engine::ScaleTo::create(0.4f, 1.5f)),
                                 engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
}

void BattleDashBoard::showCrystalReduce(int cost, engine::Node* button) {
    BattleField* field = BattleField::s_ptrBattleField;
    if (cost == 0 || !button || !field) return;
    engine::Node* label = createCrystalReduceLabel(cost);
    if (!label) return;
    // The button's position is relative to its parent, but the label joins the battle field, so
    // the point goes through world space first.
    const engine::Vec2 at = button->getParent()
                                ? button->getParent()->convertToWorldSpace(button->getPosition())
                                : button->getPosition();
    // Shifted right by the width of the minus sign, because the sign sits to the left of the
    // number.
    label->setPosition(at.x + minusSignWidth(label), at.y + 70.f);
    field->addChild(label, BattleField::CONTROLS_Z);
    runCrystalReduceAction(label);
}

void BattleDashBoard::runHPRecoverAction() {
    if (!m_ptrHero) return;
    // The value jumps to full at once and only the liquid takes time to rise, so a hit during the
    // animation already counts against full life.
    m_ptrHero->m_nHP = m_ptrHero->m_nMaxHP;
    HP_MPButtonCallBack(m_ptrHero->m_nMaxHP, m_ptrHPFlame, m_ptrHPBottle, m_ptrHPLabel, m_ptrHPBroke1,
                        m_ptrHPBroke2);
    playRefillEffect("texiao-huixue-000", HP_EFFECT_REPEATS);
}

void BattleDashBoard::runMPRecoverAction() {
    if (!m_ptrHero) return;
    // The same steps as for life, without any payment here; that lets refillAfterRevive use both
    // actions for free.
    m_ptrHero->m_nMP = m_ptrHero->m_nMaxMP;
    HP_MPButtonCallBack(m_ptrHero->m_nMaxMP, m_ptrMPFlame, m_ptrMPBottle, m_ptrMPLabel, m_ptrMPBroke1,
                        m_ptrMPBroke2);
    playRefillEffect("texiao-huinan-000", 1);
}

void BattleDashBoard::refillAfterRevive() {
    // Life must be filled before the last call, which enables the buttons only if the hero's life
    // is no longer at the dead level.
    runHPRecoverAction();
    runMPRecoverAction();
    restoreHP_MPButtonTouchable();
}

void BattleDashBoard::playRefillEffect(const std::string& prefix, int repeats) {
    engine::Sprite* effect = engine::Sprite::createWithSpriteFrameName(prefix + "1.png");
    // Asked for without looping, since Repeat below needs an action that ends. Both callers have
    // already made sure there is a hero.
    engine::Action* frames = Util::CreateAnimationAction(REFILL_FRAMES, prefix, REFILL_FRAME_TIME, false);
    if (!effect || !frames) return;
    effect->setAnchorPoint(engine::Vec2{0.5f, 0.15f});
    m_ptrHero->addChild(effect, REFILL_EFFECT_Z);
    // One pass takes about 5 * 0.083 = 0.4 seconds, so the seven passes for life last almost
    // three. The sprite then fades and removes itself from the hero.
    effect->runAction(
        engine::Sequence::create(engine::Repeat::create(static_cast<engine::FiniteTimeAction*>(frames),
                                                        static_cast<unsigned>(repeats)),
                                 engine::FadeOut::create(0.05f), engine::RemoveSelf::create()));
}

void BattleDashBoard::HP_MPButtonCallBack(int value, engine::Sprite* flame, engine::MaskNode* bottle,
                                          engine::TextAtlas* label, engine::ImageView* cracks1,
                                          engine::ImageView* cracks2) {
    // The common end of both fill actions, not a touch handler: it undoes the damage that updateHP
    // and updateMP have drawn.
    for (engine::ImageView* cracks : {cracks1, cracks2})
        if (cracks) cracks->setVisible(false);
    if (flame) flame->setVisible(false);
    if (engine::Node* stencil = bottle ? bottle->getStencil() : nullptr) {
        // A rise still under way is stopped first, so only one action moves the stencil.
        stencil->stopAllActions();
        stencil->runAction(engine::EaseIn::create(engine::MoveTo::create(LIQUID_RISE_TIME, engine::Vec2{}),
                                                  LIQUID_RISE_RATE));
    }
    setAtlasText(label, value);
    // The battle layer remembers the refill, and BattleComplete reads the mark when it works out
    // the crystals of a lost battle. A revive sets it too, as it passes through here.
    if (BattleField* field = BattleField::s_ptrBattleField; field && field->m_ptrBattleLayer)
        field->m_ptrBattleLayer->m_bCrystalRecoveryUsed = true;
    // The purchase may have left too little for the other bottle, so both are checked again.
    greyOutRefillsIfTooPoor();
    Util::playSound("Audio/hero/recover.ogg", true);
}

// --- pause --------------------------------------------------------------------------------------

void BattleDashBoard::pauseButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_BEGAN) return;
    // Both refills are shut while the dialog is up; restoreHP_MPButtonTouchable opens them again
    // according to the current values.
    setHP_MPButtonTouchable(HP, false);
    setHP_MPButtonTouchable(MP, false);
    showPauseDialog();
}

void BattleDashBoard::showPauseDialog() {
    BattleField* field = BattleField::s_ptrBattleField;
    // Having a parent is what marks the pause layer as open, so a second request does not add it
    // twice.
    if (!field || !field->m_ptrPauseLayer || field->m_ptrPauseLayer->getParent()) return;
    // The dialog also stays away while the revive offer or the result panel is visible, and before
    // the battle has started.
    if (!field->m_ptrReviveLayer || field->m_ptrReviveLayer->isVisible()) return;
    if (!field->m_ptrBattleComplete || field->m_ptrBattleComplete->isVisible()) return;
    if (!m_ptrPauseButton || !field->m_bBattleStarted) return;
    JniUtil::AdmobSetAdViewVisiblity(true, JniUtil::AD_POSITION_TOP_RIGHT);
    field->m_ptrPauseLayer->setOpacity(PAUSE_VEIL_OPACITY);
    field->addChild(field->m_ptrPauseLayer, BattleField::PAUSE_Z);
    // Both pause areas are switched off so that no further press reaches them under the dialog.
    m_ptrPauseButton->setTouchEnabled(false);
    if (m_ptrPauseEnlarge) m_ptrPauseEnlarge->setTouchEnabled(false);
    engine::Audio::getInstance().stopAllEffects();
    engine::Audio::getInstance().pauseBackgroundMusic();
    // Records that the music was halted by the pause, for whoever resumes the battle.
    field->m_bMusicPaused = true;
    // Comes last, when the layer is in place and the sound is quiet, as the director then stops
    // the running scene.
    engine::Director::getInstance().pause();
}
