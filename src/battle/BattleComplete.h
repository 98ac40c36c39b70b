// BattleComplete: the result panel at the end of a battle: pays the rewards, advances the stage and leads
// back to the menu.
#pragma once

#include "engine/node/Node.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
class ImageView;
class TextAtlas;
} // namespace engine

// Created hidden once per battle and kept by the battle scene until it leaves. showBattleResult
// runs once, when the panel is shown.
class BattleComplete : public engine::Node {
public:
    static constexpr const char* LAYOUT_FILE = "WinScene_1/WinScene_1.ExportJson";
    // Every reward part has its cap.
    static constexpr int STAGE_COIN_CAP = 10000;
    static constexpr int PER_KILL_CAP = 100;
    static constexpr int LIFE_COIN_CAP = 10000;
    static constexpr int CRYSTAL_BASE_CAP = 10;
    static constexpr int LIFE_CRYSTAL_PERCENT = 50;
    static constexpr int SKILL_COUNT = 12;
    static constexpr int GUN_COUNT = 30;

    static BattleComplete* create();
    bool init() override;
    void onEnter() override;

    // Pays the rewards and sets up the won or the lost page.
    void showBattleResult();
    void applyBattleReward();
    // The achievement counts held back during the battle, written in their fixed order. Every
    // way out of a battle saves them, not only the result panel.
    static void saveInBattleAchievements();

    void continueCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);
    void freeCoinCallBack(engine::Ref* sender, engine::Widget::TouchEventType event);

    // --- the reward rules, for the stage played (before it advances) ---
    static int crystalBase(int stage);
    static int lifePercent(int life, int maxLife);
    static int winCoins(int stage, int kills, int life);
    static int winCrystals(int stage, int lifePercent);
    // The crystals a lost battle still gives: sometimes after a long fight, or when crystals
    // bought a refill. `seconds` and `comingTime` are the battle's elapsed and arrival seconds.
    static int lossCrystals(int stage, int seconds, int comingTime, bool crystalRefillBought);

    // What the last showBattleResult paid (tests and the event log read it).
    int m_nRewardCoins = 0;
    int m_nRewardCrystals = 0;
    bool m_bResultShown = false;
    // The profile index of the jewel the win dropped, -1 for none (the battle log's).
    int m_nDroppedJewel = -1;

    BattleComplete() = default;

private:
    void bindUItoControllor();
    void showCounters(int kills, const char* life, int lifeOffset, int coins, int crystals);
    void dropJewel();
    void addBossStageGrenade();
    void unlockNewItems(int newStage);

    engine::Widget* m_ptrLayout = nullptr;
};
