#include "core/JniUtil.h"

#include "battle/BattleField.h"
#include "core/GameStatics.h"
#include "core/HostBridge.h"
#include "core/Hooks.h"
#include "core/Player.h"
#include "core/StorePacks.h"
#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

static const GameStatics::Registration s_statics("JniUtil", &JniUtil::resetStatics);

namespace {

struct StoreResult {
    int productIndex;
    bool success;
};

// Main thread only: filled by the posted effect of onAddCrystal, emptied one result per frame.
std::deque<StoreResult> s_pendingStoreResults;

constexpr int FIRST_LOGIN_DAY = 1;
constexpr int LAST_LOGIN_DAY = 7;

// Host results that arrive while no engine takes them (before the first launch, or after
// engineStopping) wait here, in order of arrival, for the next launch: a paid pack or a login
// award is never dropped. Guarded by s_hostResultMutex, since the host calls from its own threads.
std::mutex s_hostResultMutex;
bool s_bTakingHostResults = false;
std::vector<std::function<void()>> s_heldHostResults;

void postToMainThread(std::function<void()> effect) {
    std::lock_guard lock(s_hostResultMutex);
    if (s_bTakingHostResults) {
        engine::Director::getInstance().runOnMainThread(std::move(effect));
        return;
    }
    s_heldHostResults.push_back(std::move(effect));
}

template <class Call> void withHost(Call&& call) {
    if (HostBridge* host = Hooks::host()) call(*host);
}

void applyStoreResult(const StoreResult& result) {
    if (StorePacks::isPack(result.productIndex)) {
        const int index = result.productIndex;
        const int amount = StorePacks::creditedAmount(index, MainMenu::s_bIsWeekend);
        MainMenu::s_bIsPay4Coin = StorePacks::isCoinPack(index);
        if (MainMenu::s_bIsPay4Coin)
            Player::getInstance()->upgradeCoinFromHost(amount, false);
        else
            Player::getInstance()->upgradeCrystalFromHost(amount, false);
        MainMenu::s_nPay4Money = StorePacks::AMOUNT[index];
        MainMenu::s_nAddtionalPayIndex = -1;
    } else {
        MainMenu::s_nAddtionalPayIndex = result.productIndex;
        MainMenu::s_bAddtionalPaySuccess = result.success;
    }
    MainMenu::s_bNeedUpdateCoinCrystal = true;
}

} // namespace

// ---- Calls into the host ---------------------------------------------------------------------

void JniUtil::sendDumpFiles() {
    withHost([](HostBridge& host) {
        host.callStaticVoid(SEND_DUMP_FILE_METHOD_NAME, SEND_DUMP_FILE_METHOD_SIGNATURE);
    });
}

void JniUtil::flurryLogEvent(const std::string& event, const std::string& key, const std::string& value) {
    withHost([&](HostBridge& host) {
        host.callStaticVoidStrings(FLURRY_LOG_EVENT_METHOD_NAME, FLURRY_LOG_EVENT_METHOD_SIGNATURE, event,
                                   key, value);
    });
}

void JniUtil::rate() {
    withHost([](HostBridge& host) { host.callStaticVoid(RATE_METHOD_NAME, RATE_METHOD_SIGNATURE); });
}

void JniUtil::share() {
    withHost([](HostBridge& host) { host.callStaticVoid(SHARE_METHOD_NAME, SHARE_METHOD_SIGNATURE); });
}

void JniUtil::showLoadProgress(bool show) {
    withHost([show](HostBridge& host) {
        host.callStaticVoidInt(SHOW_LOAD_PROGRESS_METHOD_NAME, SHOW_LOAD_PROGRESS_METHOD_SIGNATURE,
                               show ? VIEW_VISIBLE : VIEW_GONE);
    });
}

void JniUtil::payment(int productIndex) {
    withHost([productIndex](HostBridge& host) {
        host.callStaticVoidInt(PAYMENT_METHOD_NAME, PAYMENT_METHOD_SIGNATURE, productIndex);
    });
}

void JniUtil::checkBuyCache(bool saved) {
    withHost([saved](HostBridge& host) {
        host.callStaticVoidInt(CHECK_BUY_CACHE_METHOD_NAME, CHECK_BUY_CACHE_METHOD_SIGNATURE, saved ? 1 : 0);
    });
}

void JniUtil::awardClaimed() {
    withHost([](HostBridge& host) {
        host.callStaticVoid(AWARD_CLAIMED_METHOD_NAME, AWARD_CLAIMED_METHOD_SIGNATURE);
    });
}

// The game shows no ads and no cross-promotion: these stay empty on purpose.
void JniUtil::AdmobSetAdViewVisiblity(bool, AdPositionType) {}
void JniUtil::AdmobShowInterstitial(bool) {}
void JniUtil::MoreShowInterstitial(bool) {}
void JniUtil::MoreShowCatalog(bool) {}
void JniUtil::freeCoin() {}

// ---- Entry points back from the host (any thread) ---------------------------------------------
// Each validates on the main thread, where logging and the game state are safe to touch.

void JniUtil::onWindowFocusChanged(bool hasFocus) {
    if (hasFocus) return;
    postToMainThread([] {
        if (Hooks::FocusLostHandler handler = Hooks::focusLostHandler())
            handler();
        else
            engine::Audio::getInstance().stopBackgroundMusic();
    });
}

void JniUtil::onAddFreeCoin(int coins) {
    postToMainThread([coins] {
        if (coins < 0) {
            engine::logWarning("JniUtil: free coins of " + std::to_string(coins) + " ignored");
            return;
        }
        Player::getInstance()->upgradeCoinFromHost(coins, false);
    });
}

void JniUtil::onAwardCrystal(int day, bool weekend) {
    postToMainThread([day, weekend] {
        if (day < FIRST_LOGIN_DAY || day > LAST_LOGIN_DAY) {
            engine::logWarning("JniUtil: login award for day " + std::to_string(day) + " ignored");
            return;
        }
        MainMenu::s_nLoginAward = day;
        MainMenu::s_bIsWeekend = weekend;
    });
}

void JniUtil::onAddCrystal(int productIndex, bool success) {
    postToMainThread([productIndex, success] {
        if (!StorePacks::isPack(productIndex) && !StorePacks::isAdditionalProduct(productIndex)) {
            engine::logWarning("JniUtil: store result for unknown product " + std::to_string(productIndex) +
                               " ignored");
            return;
        }
        // A pack is paid for only when the purchase went through; the other products carry
        // their flag to the scene that handles them.
        if (StorePacks::isPack(productIndex) && !success) {
            engine::logInfo("JniUtil: purchase of pack " + std::to_string(productIndex) +
                            " did not complete");
            return;
        }
        s_pendingStoreResults.push_back({productIndex, success});
    });
}

// ---- Main thread ------------------------------------------------------------------------------

bool JniUtil::applyPendingStoreResult() {
    if (MainMenu::s_bNeedUpdateCoinCrystal || s_pendingStoreResults.empty()) return false;
    auto next = s_pendingStoreResults.begin();
    // A battle takes only the revive: packs and offers bought in the menu wait for it, in
    // order, and never stand in front of a revive the player is paying for now.
    if (BattleField::s_ptrBattleField)
        next = std::find_if(s_pendingStoreResults.begin(), s_pendingStoreResults.end(),
                            [](const StoreResult& r) { return r.productIndex == BattleField::REVIVE_PRODUCT; });
    if (next == s_pendingStoreResults.end()) return false;
    const StoreResult result = *next;
    s_pendingStoreResults.erase(next);
    applyStoreResult(result);
    return true;
}

int JniUtil::pendingStoreResultCount() {
    return static_cast<int>(s_pendingStoreResults.size());
}

void JniUtil::startTakingHostResults() {
    std::lock_guard lock(s_hostResultMutex);
    if (!s_heldHostResults.empty())
        engine::logInfo("JniUtil: " + std::to_string(s_heldHostResults.size()) +
                        " host result(s) that arrived before the game ran are applied now");
    for (auto& effect : s_heldHostResults) engine::Director::getInstance().runOnMainThread(std::move(effect));
    s_heldHostResults.clear();
    s_bTakingHostResults = true;
}

void JniUtil::stopTakingHostResults() {
    std::lock_guard lock(s_hostResultMutex);
    s_bTakingHostResults = false;
}

size_t JniUtil::heldHostResultCount() {
    std::lock_guard lock(s_hostResultMutex);
    return s_heldHostResults.size();
}

void JniUtil::resetStatics() {
    s_pendingStoreResults.clear();
    std::lock_guard lock(s_hostResultMutex);
    s_heldHostResults.clear();
    s_bTakingHostResults = false;
}
