/*
 * Settles a finished battle and shows the outcome. The battle scene calls showBattleResult, which
 * pays through applyBattleReward using the stage just played, picks the won or the lost page, and
 * after a win moves the player to the next stage and flags what it unlocks. The static reward
 * rules do the arithmetic without touching any state, while the amounts paid stay in members for
 * later reading. Payment has to come before the stage advances, because crystals, coins and the
 * grenade all depend on the stage number. The layout may be absent: lookups then give null and the
 * payment still runs.
 */
#include "battle/BattleComplete.h"

#include "battle/BattleDashBoard.h"
#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "catalogue/Achievement.h"
#include "catalogue/HeroProperty.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/BattleLog.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextAtlas.h"
#include "menu/JewelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using engine::Widget;

// A null root gives null instead of a search, which is what lets the rest of the panel run without
// a layout. The setters below skip a widget that was not found.
template <class T> T* widget(Widget* root, const char* name) {
    return root ? engine::findWidgetAs<T>(root, name) : nullptr;
}

void showWidget(Widget* root, const char* name, bool visible) {
    if (Widget* w = widget<Widget>(root, name)) w->setVisible(visible);
}

void setTouchable(Widget* root, const char* name, bool touchable) {
    if (Widget* w = widget<Widget>(root, name)) w->setTouchEnabled(touchable);
}

void setAtlas(Widget* root, const char* name, const std::string& text, float offset) {
    if (auto* label = widget<engine::TextAtlas>(root, name)) {
        label->setCharOffset(offset);
        label->setStringValue(text);
    }
}

void showFrame(Widget* root, const char* name, const char* frame) {
    if (auto* image = widget<engine::ImageView>(root, name))
        image->loadTexture(frame, Widget::ImageSource::Frame);
}

} // namespace

BattleComplete* BattleComplete::create() {
    return engine::createAutoreleased<BattleComplete>();
}

bool BattleComplete::init() {
    if (!Node::init()) return false;
    m_ptrLayout = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!m_ptrLayout) return true; // the rewards are still paid; there is just nothing to see
    engine::Layer* ui = engine::Layer::create();
    addChild(ui);
    ui->addChild(m_ptrLayout);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const engine::Size size = m_ptrLayout->getContentSize();
    // Centred in the visible area: the battle scene slides the whole panel in from above.
    m_ptrLayout->setPosition(visible.width / 2.f - size.width / 2.f,
                             engine::Director::getInstance().getVisibleOrigin().y +
                                 (visible.height - size.height) / 2.f);
    bindUItoControllor();
    return true;
}

void BattleComplete::bindUItoControllor() {
    // The listeners capture this raw, so they must not outlive the panel. The buttons belong to
    // the layout, which is a descendant of this node.
    if (auto* share = widget<engine::Button>(m_ptrLayout, "ButtonFailShare"))
        share->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType e) { freeCoinCallBack(s, e); });
    // Retry and continue share one handler: both leave the battle, and the stage reached by then
    // decides what is played next.
    for (const char* name : {"ButtonFailRetry", "ButtonWinContinue"})
        if (auto* button = widget<engine::Button>(m_ptrLayout, name))
            button->addTouchEventListener(
                [this](engine::Ref* s, Widget::TouchEventType e) { continueCallBack(s, e); });
}

void BattleComplete::onEnter() {
    Node::onEnter();
    // The share picture is set for every language first; the Chinese branch below then replaces it
    // again.
    showFrame(m_ptrLayout, "ImageFailShare", "winShare.png");
    if (!Cover::isChinese()) return;
    showFrame(m_ptrLayout, "ImageVictory", "win_cn.png");
    showFrame(m_ptrLayout, "ImageFailed", "fail_cn.png");
    showFrame(m_ptrLayout, "ImageWinContinue", "continue_cn.png");
    showFrame(m_ptrLayout, "ImageWinShare", "shareincomplete_cn.png");
    showFrame(m_ptrLayout, "ImageFailShare", "shareincomplete_cn.png");
    showFrame(m_ptrLayout, "ImageFailRetry", "retry_cn.png");
    showFrame(m_ptrLayout, "View_Kill", "kill_cn.png");
    showFrame(m_ptrLayout, "View_Life", "life_cn.png");
    showFrame(m_ptrLayout, "View_Bonus", "bonus_cn.png");
}

// --- the rules ---------------------------------------------------------------------------

int BattleComplete::crystalBase(int stage) {
    // The cap applies before the bonus, so the result can reach 12. Stage 50 gives 50 / 50 + 1 =
    // 2, plus 2 for a multiple of ten, so 4; stage 5 gives 1 + 1 = 2.
    int base = std::min(stage / 50 + 1, CRYSTAL_BASE_CAP);
    // Tens are tested before fives, since every multiple of ten is also a multiple of five and
    // would otherwise get the smaller bonus.
    if (stage % 10 == 0)
        base += 2;
    else if (stage % 5 == 0)
        base += 1;
    return base;
}

int BattleComplete::lifePercent(int life, int maxLife) {
    // Without a positive maximum there is nothing to divide by, so any life left counts as full.
    if (maxLife <= 0) return life > 0 ? 100 : 0;
    // The product is taken in 64 bits so that a large life total cannot overflow. The division
    // drops the fraction: 149 of 300 is 49 percent and just misses the extra crystal of
    // winCrystals.
    const int64_t percent = 100LL * life / maxLife;
    return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

int BattleComplete::winCoins(int stage, int kills, int life) {
    // Stage 12 with 20 kills and 150 life: 11 * 10 + 100 = 210 for the stage, 20 * (12 / 10 + 7) =
    // 160 for the kills and 2 * 150 = 300 for the life, 670 coins together.
    const int64_t stagePart = std::min<int64_t>((static_cast<int64_t>(stage) - 1) * 10 + 100, STAGE_COIN_CAP);
    // The rate rises by one coin every ten stages and meets its cap of 100 at stage 930.
    const int64_t perKill = std::min(stage / 10 + 7, PER_KILL_CAP);
    const int64_t lifePart = std::min<int64_t>(static_cast<int64_t>(std::trunc(2.0 * life)), LIFE_COIN_CAP);
    // Negative life counts as zero instead of eating into the other parts. The number of kills has
    // no cap of its own, so the sum is kept in 64 bits and clamped to what an int holds.
    const int64_t total = stagePart + static_cast<int64_t>(kills) * perKill + std::max<int64_t>(lifePart, 0);
    return static_cast<int>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

int BattleComplete::winCrystals(int stage, int percent) {
    return crystalBase(stage) + (percent >= LIFE_CRYSTAL_PERCENT ? 1 : 0);
}

int BattleComplete::lossCrystals(int stage, int seconds, int comingTime, bool crystalRefillBought) {
    // Stage 1 has a base of 1, and 1 / 2 is 0, so the floor of 1 keeps the range for the random
    // draw valid. Stage 50 has a base of 4 and draws from 1 to 2.
    const int half = std::max(crystalBase(stage) / 2, 1);
    // Long means past two thirds of the arrival time, or 80 seconds in any case. With an arrival
    // time of 60 the limit is 40, so second 41 qualifies.
    if (seconds > (2 * comingTime) / 3 || seconds >= 80) {
        if (Util::random(0, 8) <= 2) return Util::random(1, half);
    }
    // A failed roll after a long fight also ends up here, so a bought refill still earns its
    // consolation.
    return crystalRefillBought ? Util::random(1, half) : 0;
}

// --- paying --------------------------------------------------------------------------------

void BattleComplete::saveInBattleAchievements() {
    const auto& list = Player::getInstance()->m_vAchievements;
    for (Achievement::AchievementType type :
         {Achievement::FlameAndBBQ, Achievement::MonsterKiller, Achievement::MoneyTotal,
          Achievement::HPRecover, Achievement::MPRecover, Achievement::ComboNumber,
          Achievement::CombineSkillRelease}) {
        // The enum value doubles as the index into the profile's list. A short list or an empty
        // slot is skipped.
        const size_t index = static_cast<size_t>(type);
        if (index < list.size() && list[index]) list[index]->saveCurrentStatus2UserDefault();
    }
}

void BattleComplete::showCounters(int kills, const char* life, int lifeOffset, int coins, int crystals) {
    setAtlas(m_ptrLayout, "Label_KillNum", Util::TtoS(kills), -4.f);
    setAtlas(m_ptrLayout, "Label_LifeNum", life, static_cast<float>(lifeOffset));
    setAtlas(m_ptrLayout, "LabelAtlasGold", Util::TtoS(coins), -3.f);
    setAtlas(m_ptrLayout, "LabelAtlasDiamond", Util::TtoS(crystals), -3.f);
}

void BattleComplete::applyBattleReward() {
    Player* player = Player::getInstance();
    // This must still be the stage just fought; showBattleResult advances it only after this
    // method has returned.
    const int stage = player->Stage();
    const int kills = BattleLayer::m_nMonsterKilled;
    m_nRewardCoins = 0;
    m_nRewardCrystals = 0;

    if (BattleField::s_bBattleWin) {
        const Hero* hero = player->m_ptrHero;
        const int life = hero ? hero->m_nHP : 0;
        // The percentage is measured against the profile's life at the current level, not against
        // the maximum the hero object carries. With no hero the life is 0, and so is the
        // percentage.
        const int percent = lifePercent(life, player->m_hp.getValueByLv(HeroProperty::CURRENT_LEVEL));
        m_nRewardCoins = winCoins(stage, kills, life);
        m_nRewardCrystals = winCrystals(stage, percent);
        // The coins are counted before the save below, because MoneyTotal is among the counts that
        // it writes.
        Achievement::CheckAchievement(Achievement::MoneyTotal, m_nRewardCoins);
        Achievement::CheckAchievement(Achievement::CrystalTotal, m_nRewardCrystals);
        saveInBattleAchievements();
        player->upgradeCoin(m_nRewardCoins, true);
        player->upgradeCrystal(m_nRewardCrystals, true);
        const std::string lifeText = Util::TtoS(percent) + "%";
        showCounters(kills, lifeText.c_str(), -2, m_nRewardCoins, m_nRewardCrystals);
        dropJewel();
        const bool bossStage = stage % 5 == 0;
        showWidget(m_ptrLayout, "ImageGrenade", bossStage);
        showWidget(m_ptrLayout, "LabelAtlasGrenade", bossStage);
        if (bossStage) addBossStageGrenade();
    } else {
        saveInBattleAchievements();
        const BattleLayer* layer =
            BattleField::s_ptrBattleField ? BattleField::s_ptrBattleField->m_ptrBattleLayer : nullptr;
        // A consolation the panel shows is also paid: a figure on screen that never arrives
        // would be a lie to the player.
        m_nRewardCrystals = layer ? lossCrystals(stage, layer->m_nComingSeconds, layer->m_nComingTime,
                                                 layer->m_bCrystalRecoveryUsed)
                                  : 0;
        // With no battle layer or no luck the amount is zero and the profile is left alone.
        if (m_nRewardCrystals > 0) player->upgradeCrystal(m_nRewardCrystals, true);
        showCounters(kills, "0%", -4, 0, m_nRewardCrystals);
        showWidget(m_ptrLayout, "View_Jewel", false);
        showWidget(m_ptrLayout, "ImageGrenade", false);
        showWidget(m_ptrLayout, "LabelAtlasGrenade", false);
    }

    // The dashboard does not watch the profile, so its gold and crystal figures are refreshed here
    // by hand after the payment.
    if (BattleField* field = BattleField::s_ptrBattleField; field && field->m_ptrDashBoard) {
        BattleDashBoard* dashboard = field->m_ptrDashBoard;
        if (dashboard->m_ptrGoldLabel) dashboard->m_ptrGoldLabel->setStringValue(Util::TtoS(player->Coin()));
        if (dashboard->m_ptrCrystalLabel)
            dashboard->m_ptrCrystalLabel->setStringValue(Util::TtoS(player->Crystal()));
    }
    player->updateGrenade(0, true);
    BATTLE_LOG("reward", {{"won", BattleField::s_bBattleWin ? 1 : 0},
                          {"stage", stage},
                          {"kills", kills},
                          {"coins", m_nRewardCoins},
                          {"crystals", m_nRewardCrystals},
                          {"jewel", m_nDroppedJewel}});
}

void BattleComplete::dropJewel() {
    showWidget(m_ptrLayout, "View_Jewel", true);
    Jewel* dropped = Jewel::DropAJewel();
    // Without a drop the jewel view stays shown but empty, and m_nDroppedJewel keeps its -1.
    if (!dropped) return;
    if (auto* view = widget<engine::ImageView>(m_ptrLayout, "View_Jewel")) {
        if (engine::Sprite* sprite = dropped->createJewelSprite()) {
            sprite->setAnchorPoint({0.f, 0.f});
            view->addChild(sprite);
        }
        view->setScale(1.1f);
    }
    Player* player = Player::getInstance();
    // The profile stores jewels in runs of LEVEL_COUNT, one run per type: type 0 fills indices 0
    // to LEVEL_COUNT - 1, and type 1 starts at LEVEL_COUNT.
    const int index = static_cast<int>(dropped->getJewelType()) * Jewel::LEVEL_COUNT +
                      static_cast<int>(dropped->getJewelLevel());
    if (index < 0 || static_cast<size_t>(index) >= player->m_vJewels.size()) return;
    Jewel* stock = player->m_vJewels[static_cast<size_t>(index)];
    if (!stock) return;
    // The test for a first jewel of this kind has to precede increaseJewel, which changes the
    // count it looks at.
    if (stock->getJewelCount() == Jewel::NEVER_OWNED) {
        player->updateJewelNew(true);
        player->updateJewelNewID(index);
    }
    stock->increaseJewel(1);
    m_nDroppedJewel = index;
    // The jewel tab of the menu that follows opens on it.
    JewelLayer::s_nLastShown = index;
}

void BattleComplete::addBossStageGrenade() {
    Player* player = Player::getInstance();
    // The grenade is credited before the panel is looked up, so it is earned even when there is no
    // control panel to show it.
    player->updateGrenade(1, false);
    const int grenades = player->Grenade();
    BattleField* field = BattleField::s_ptrBattleField;
    if (!field || !field->m_ptrControlPanel) return;
    ControlButtonPanel* panel = field->m_ptrControlPanel;
    panel->setGrenadeLabelBackground(grenades);
    panel->setGrenadeLabelCharOffsetAndPosition();
    if (panel->m_ptrGrenadeLabel) panel->m_ptrGrenadeLabel->setString(Util::TtoS(grenades));
}

void BattleComplete::unlockNewItems(int newStage) {
    Player* player = Player::getInstance();
    // On reaching stage 2 the skills are passed over and only weapons can be flagged as new.
    if (newStage != 2) {
        const auto& skills = player->m_vSkills;
        for (int i = 0; i < SKILL_COUNT && static_cast<size_t>(i) < skills.size(); ++i) {
            if (skills[static_cast<size_t>(i)] &&
                skills[static_cast<size_t>(i)]->getBaseUnlockGameStage() == newStage) {
                player->updateSkillNew(true);
                player->updateSkillNewID(i);
                // The first skill that matches wins. The weapon loop below has no such break, so
                // when several guns unlock at the same stage the last one's index is kept.
                break;
            }
        }
    }
    const auto& guns = player->m_vWeapons;
    for (int i = 0; i < GUN_COUNT && static_cast<size_t>(i) < guns.size(); ++i) {
        if (guns[static_cast<size_t>(i)] &&
            guns[static_cast<size_t>(i)]->getPaidUnlockGameStage() == newStage) {
            player->updateWeaponNew(true);
            player->updateWeaponNewID(i);
        }
    }
}

void BattleComplete::showBattleResult() {
    if (m_bResultShown) return; // the rewards are paid once, whoever asks again
    m_bResultShown = true;
    // Paying comes first because it reads the stage that was played and fills in the counters of
    // the page shown next.
    applyBattleReward();
    const bool won = BattleField::s_bBattleWin;
    showWidget(m_ptrLayout, "WinView", won);
    showWidget(m_ptrLayout, "FailView", !won);
    // Touch follows the visible page, so a button of the hidden page cannot react.
    setTouchable(m_ptrLayout, "ButtonFailShare", !won);
    setTouchable(m_ptrLayout, "ButtonFailRetry", !won);
    setTouchable(m_ptrLayout, "ButtonWinContinue", won);
    setTouchable(m_ptrLayout, "ButtonWinShare", won);
    setAtlas(m_ptrLayout, "Label_KillNum", Util::TtoS(BattleLayer::m_nMonsterKilled), -4.f);
    if (!won) return;

    Player* player = Player::getInstance();
    // The stage is read before upgradeStage: after winning stage 5 it would already be 6 and the
    // grenade would be hidden.
    const bool bossStage = player->Stage() % 5 == 0;
    showWidget(m_ptrLayout, "ImageGrenade", bossStage);
    showWidget(m_ptrLayout, "LabelAtlasGrenade", bossStage);
    if (Widget* halo = widget<Widget>(m_ptrLayout, "ImageWinHalo"))
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.f, 360.f)));
    // The title swells to 1.3 and back in 0.3 seconds, then rests for 4 seconds before the next
    // beat.
    if (Widget* title = widget<Widget>(m_ptrLayout, "ImageVictory"))
        title->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f), engine::ScaleTo::create(0.1f, 1.0f),
                                     engine::DelayTime::create(4.f))));

    // The order matters: unlockNewItems needs the stage just reached, so winning stage 9 looks for
    // items that unlock at 10.
    player->upgradeStage();
    unlockNewItems(player->Stage());
    Achievement::CheckAchievement(Achievement::StagePass, 1);
}

void BattleComplete::continueCallBack(engine::Ref*, Widget::TouchEventType event) {
    // Only the release counts; acting on every touch event would ask to leave more than once for a
    // single tap.
    if (event != Widget::TOUCH_ENDED) return;
    if (BattleField::s_ptrBattleField) BattleField::s_ptrBattleField->leaveBattle();
}

void BattleComplete::freeCoinCallBack(engine::Ref*, Widget::TouchEventType event) {
    if (event == Widget::TOUCH_ENDED) JniUtil::share();
}
