// BattleDashBoard: the battle's heads-up display: life and mana bottles with paid refills, currencies, stage,
// arrival progress, radar and the pause button.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"
#include "engine/ui/Widget.h"

#include <string>

namespace engine {
class Action;
class Button;
class ImageView;
class LoadingBar;
class MaskNode;
class Sprite;
class SpriteBatch;
class TextAtlas;
} // namespace engine
class Hero;

// Whoever changes the hero's HP or MP calls updateHP / updateMP at once. The battle scene, the
// pause overlay, the hero and the battle layer also reach the members below directly (they show
// and slide the widgets, switch touches, add radar dots).
class BattleDashBoard : public engine::Node {
public:
    enum HP_MP : int { HP = 0, MP = 1 };

    static constexpr float FADE_IN_TIME = 0.2f;
    static constexpr float FADE_OUT_TIME = 0.2f;
    static constexpr float FADE_DELAY_TIME = 0.8f;

    static constexpr const char* LAYOUT_FILE = "BattleField_UIBottom_1/BattleField_UIBottom_1.ExportJson";
    // Refills are offered at or below this share of the maximum; on stage 1 almost at once.
    static constexpr float RECOVER_RATIO = 0.9f;
    static constexpr float FIRST_STAGE_RECOVER_RATIO = 0.99f;
    // One mana point comes back every this many seconds.
    static constexpr float MP_RECOVER_INTERVAL = 2.0f;
    // Below this share of life the hero is dead for the dashboard: both refills are disabled.
    static constexpr float DEAD_RATIO = 0.001f;
    static constexpr int RADAR_CAPACITY = 29;
    // 2 crystals a refill, one more every 50 stages, at most 10.
    static constexpr int COST_STAGES = 50;
    static constexpr int COST_BASE = 2;
    static constexpr int COST_CAP = 10;
    static constexpr float HERO_IMMORTAL_AFTER_REFILL = 3.0f;
    // The rising "-n crystals" figure (also the button panel's for a bought grenade).
    static constexpr int DAMAGE_DIGIT_SIZE = 34;
    static constexpr float DAMAGE_DIGIT_OFFSET = -8.f;

    // Null when the layout cannot be read.
    static BattleDashBoard* create();
    bool init() override;
    ~BattleDashBoard() override;
    BattleDashBoard() = default;

    void update(float dt) override;

    void updateHP();
    void updateMP();
    void updateCrystal(int cost);
    float calcRatioX() const;
    float calcRatioY() const;
    void setHP_MPButtonTouchable(int which, bool touchable);
    // Each refill button takes touches again exactly when its refill is on offer (the pause
    // overlay's resume, the revive).
    void restoreHP_MPButtonTouchable();
    void showPauseDialog();
    int getHPMPCrystalCost() const;
    void initRecoveryCondition();
    void runHPRecoverAction();
    void runMPRecoverAction();
    // A revived hero's full bottles, and the refill buttons his death disabled: the offer's
    // closing re-enables them while he still has no life, so only his revive can.
    void refillAfterRevive();
    engine::Sprite* createFlameEffectInBottle(int which);
    void HP_MPButtonCallBack(int value, engine::Sprite* flame, engine::MaskNode* bottle,
                             engine::TextAtlas* label, engine::ImageView* cracks1,
                             engine::ImageView* cracks2);
    void showCrystalReduce(int cost, engine::Node* button);

    // The "-n" label with its crystal, and its rise; the caller places it and adds it.
    static engine::Node* createCrystalReduceLabel(int crystals);
    static float minusSignWidth(engine::Node* label);
    static void runCrystalReduceAction(engine::Node* label);

    void HPButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void MPButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void pauseButtonCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    float m_fHPRecoverRatio = RECOVER_RATIO;
    float m_fMPRecoverRatio = RECOVER_RATIO;
    engine::SpriteBatch* m_ptrRadarBatch = nullptr;
    engine::ImageView* m_ptrGoldView = nullptr;
    engine::ImageView* m_ptrCrystalView = nullptr;
    engine::TextAtlas* m_ptrHPLabel = nullptr;
    engine::TextAtlas* m_ptrMPLabel = nullptr;
    engine::ImageView* m_ptrRadarView = nullptr;
    engine::Button* m_ptrHPButton = nullptr;
    engine::Button* m_ptrMPButton = nullptr;
    engine::ImageView* m_ptrHPCrystal = nullptr;
    engine::ImageView* m_ptrMPCrystal = nullptr;
    engine::TextAtlas* m_ptrHPCostLabel = nullptr;
    engine::TextAtlas* m_ptrMPCostLabel = nullptr;
    engine::Action* m_ptrPulseAction = nullptr; // retained
    engine::Button* m_ptrPauseButton = nullptr;
    engine::ImageView* m_ptrPauseEnlarge = nullptr;
    engine::LoadingBar* m_ptrProgressBar = nullptr;
    engine::Sprite* m_ptrHPFlame = nullptr;
    engine::Sprite* m_ptrMPFlame = nullptr;
    engine::MaskNode* m_ptrHPBottle = nullptr;
    engine::MaskNode* m_ptrMPBottle = nullptr;
    engine::Sprite* m_ptrHeroDot = nullptr;
    engine::ImageView* m_ptrHPBroke1 = nullptr;
    engine::ImageView* m_ptrHPBroke2 = nullptr;
    engine::ImageView* m_ptrMPBroke1 = nullptr;
    engine::ImageView* m_ptrMPBroke2 = nullptr;
    engine::ImageView* m_ptrBottomPanel = nullptr;
    engine::Sprite* m_ptrBarFrame = nullptr;
    engine::ImageView* m_ptrStageView = nullptr;
    engine::TextAtlas* m_ptrStageLabel = nullptr;
    engine::TextAtlas* m_ptrGoldLabel = nullptr;
    engine::TextAtlas* m_ptrCrystalLabel = nullptr;
    engine::ImageView* m_ptrProgressIcon = nullptr;
    Hero* m_ptrHero = nullptr;
    engine::Sprite* m_ptrBarAnimation = nullptr;
    float m_fBattleTime = 0.f;
    int m_nComingTime = 0;
    float m_fProgressIconStartX = 0.f;
    float m_fMPRecoverTimer = 0.f;
    bool m_bMPAutoRecover = true;
    bool m_bHPRecoverable = false;
    bool m_bMPRecoverable = false;

private:
    static constexpr int MINUS_SIGN_TAG = 1;

    // Where a sunk liquid stands, for placing the flame on it.
    struct BottleBand {
        bool sunk = false;
        engine::Vec2 position; // the bottle's
        float height = 0.f;    // the stencil's
        float q = 0.f;         // the stencil's new y
    };

    void findWidgets();
    void connectCallbacks();
    void initCostLabels();
    void placeWidgets();
    void initRadar();
    engine::MaskNode* createBottle(const char* liquid, engine::Widget* glass);
    // Offers or withdraws one bottle's refill from its current share of the maximum.
    void refreshRecoverOffer(int which);
    BottleBand sinkLiquid(engine::MaskNode* bottle, engine::Sprite* flame, float a);
    static void placeFlame(engine::Sprite* flame, float scale, float x, float y);
    void greyOutRefillsIfTooPoor();
    bool refillAllowed(engine::Button* button) const;
    // A refill's price and its show; false (and nothing happens) when it cannot be bought.
    bool payRefill(int which);
    // The refill just bought is withdrawn until the bottle runs low again.
    void closeRefill(int which);
    // HP or MP over its maximum (0 without a hero or a maximum).
    float fullness(int which) const;
    // The first crack, or (badly) the second one in its place.
    static void crackGlass(engine::ImageView* first, engine::ImageView* second, bool badly);
    void playRefillEffect(const std::string& prefix, int repeats);

    engine::Widget* m_ptrLayout = nullptr;
    engine::Widget* m_ptrHPGlass = nullptr; // "View_HP": the bottle stands at its anchor
    engine::Widget* m_ptrMPGlass = nullptr;
};
