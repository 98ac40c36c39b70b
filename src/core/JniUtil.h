// The game side of the bridge to the host's Java activity: the method table, the calls out and the entry
// points back.
#pragma once

#include <cstddef>
#include <string>

class JniUtil {
public:
    // A resolved Java method: the thread's environment, the class (a local reference the caller
    // deletes after the call) and the method id. Opaque here; only platform/jni looks inside.
    struct JniMethodInfo {
        void* env = nullptr;
        void* classID = nullptr;
        void* methodID = nullptr;
    };

    // Where an ad banner would sit; the ad calls are empty, so the value carries no behaviour.
    enum AdPositionType {
        AD_POSITION_TOP_LEFT = 0,
        AD_POSITION_TOP_CENTER = 1,
        AD_POSITION_TOP_RIGHT = 2,
        AD_POSITION_BOTTOM_LEFT = 3,
        AD_POSITION_BOTTOM_CENTER = 4,
        AD_POSITION_BOTTOM_RIGHT = 5,
    };

    // The static methods of com.qel.gravok.GameActivity.
    static constexpr const char* ACTIVITY_CLASS_NAME = "com/qel/gravok/GameActivity";

    static constexpr const char* SEND_DUMP_FILE_METHOD_NAME = "sendDumpFiles";
    static constexpr const char* SEND_DUMP_FILE_METHOD_SIGNATURE = "()V";
    static constexpr const char* SET_AD_VIEW_VISIBILITY_METHOD_NAME = "setAdViewVisiblity";
    static constexpr const char* SET_AD_VIEW_VISIBILITY_METHOD_SIGNATURE = "(II)V";
    static constexpr const char* FLURRY_LOG_EVENT_METHOD_NAME = "flurryLogEvent";
    static constexpr const char* FLURRY_LOG_EVENT_METHOD_SIGNATURE =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    static constexpr const char* MORE_SHOW_INTERSTITIAL_METHOD_NAME = "moreShowInterstitial";
    static constexpr const char* MORE_SHOW_INTERSTITIAL_METHOD_SIGNATURE = "(Z)V";
    static constexpr const char* MORE_SHOW_CATALOG_METHOD_NAME = "moreShowCatalog";
    static constexpr const char* MORE_SHOW_CATALOG_METHOD_SIGNATURE = "(Z)V";
    static constexpr const char* ADMOB_SHOW_INTERSTITIAL_METHOD_NAME = "AdmobShowInterstitial";
    static constexpr const char* ADMOB_SHOW_INTERSTITIAL_METHOD_SIGNATURE = "(Z)V";
    static constexpr const char* FREE_COIN_METHOD_NAME = "freeCoin";
    static constexpr const char* FREE_COIN_METHOD_SIGNATURE = "()V";
    static constexpr const char* RATE_METHOD_NAME = "rate";
    static constexpr const char* RATE_METHOD_SIGNATURE = "()V";
    static constexpr const char* SHARE_METHOD_NAME = "share";
    static constexpr const char* SHARE_METHOD_SIGNATURE = "()V";
    static constexpr const char* SHOW_LOAD_PROGRESS_METHOD_NAME = "showLoadProgress";
    static constexpr const char* SHOW_LOAD_PROGRESS_METHOD_SIGNATURE = "(I)V";
    static constexpr const char* PAYMENT_METHOD_NAME = "payment";
    static constexpr const char* PAYMENT_METHOD_SIGNATURE = "(I)V";
    static constexpr const char* CHECK_BUY_CACHE_METHOD_NAME = "checkBuyCache";
    static constexpr const char* CHECK_BUY_CACHE_METHOD_SIGNATURE = "(I)V";
    static constexpr const char* AWARD_CLAIMED_METHOD_NAME = "awardClaimed";
    static constexpr const char* AWARD_CLAIMED_METHOD_SIGNATURE = "()V";

    // Android view visibility codes passed by showLoadProgress.
    static constexpr int VIEW_VISIBLE = 0;
    static constexpr int VIEW_GONE = 8;

    // --- Calls into the host (main thread). Each is a silent no-op without a host. ---
    // The host sends the compressed dumps it finds in the writable folder: the files ending in
    // ".gz", and in ".zip" from earlier versions (CrashDump::s_ZipedCrashDumpFileNames).
    static void sendDumpFiles();
    static void flurryLogEvent(const std::string& event, const std::string& key, const std::string& value);
    static void rate();
    static void share();
    static void showLoadProgress(bool show);
    static void payment(int productIndex);
    static void checkBuyCache(bool saved);
    static void awardClaimed();
    // Kept for the callers' sake; the game shows no ads, so these never reach the host.
    static void AdmobSetAdViewVisiblity(bool visible, AdPositionType position);
    static void AdmobShowInterstitial(bool show);
    static void MoreShowInterstitial(bool show);
    static void MoreShowCatalog(bool show);
    static void freeCoin();

    // --- Entry points back from the host. Callable from any thread: each only posts its effect
    // to the main thread (Director::runOnMainThread), so the profile and the menu's statics are
    // never touched while the game reads them. ---
    static void onWindowFocusChanged(bool hasFocus);
    static void onAddFreeCoin(int coins);
    static void onAwardCrystal(int day, bool weekend);
    static void onAddCrystal(int productIndex, bool success);

    // --- Main thread. ---
    // Called by the per-frame update of the main menu and of the battle scene before they read
    // the purchase statics: when the previous result has been consumed (s_bNeedUpdateCoinCrystal
    // clear), applies the oldest waiting store result and returns true. One result per frame, so
    // two results that arrive between frames are both seen. While a battle runs only a revive
    // result is taken; the others stay queued, in order, for the menu.
    static bool applyPendingStoreResult();
    static int pendingStoreResultCount();

    // --- Start-up (GameStartup). Until startTakingHostResults() (the game has launched and
    // loaded its profile) and after stopTakingHostResults() (its engine is going), the entry
    // points keep their effects instead of posting them; starting posts the kept ones, in
    // order of arrival, to the next frame. Any thread. ---
    static void startTakingHostResults();
    static void stopTakingHostResults();
    static size_t heldHostResultCount();

    // Drops waiting and held results; the entry points hold again.
    static void resetStatics();
};
