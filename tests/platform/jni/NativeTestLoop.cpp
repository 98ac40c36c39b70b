// Test-only natives of com.qel.gravok.NativeTestLoop: a headless game loop on a native thread of
// its own, which the JVM test holds, steps and reads while Java threads call the entry points.
#include "CrashHandler.h"
#include "JniHostBridge.h"
#include "core/AppDelegate.h"
#include "core/GameStartup.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "engine/app/Engine.h"
#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <jni.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// What the test reads back, copied on the loop thread so no game state is read from Java threads.
enum StateSlot {
    SLOT_COIN,
    SLOT_CRYSTAL,
    SLOT_LOGIN_AWARD,
    SLOT_WEEKEND,
    SLOT_PENDING_STORE_RESULTS,
    SLOT_APPLIED_STORE_RESULTS,
    SLOT_LAST_ADDITIONAL_INDEX,
    SLOT_LAST_ADDITIONAL_SUCCESS,
    SLOT_FRAMES,
    SLOT_COUNT
};

class Loop {
public:
    void start(std::string writableDir) {
        m_thread = std::thread([this, dir = std::move(writableDir)] { run(dir); });
        // Wait until the game has launched.
        runAndWait([] {});
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void setHeld(bool held) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = held;
        }
        m_wake.notify_all();
    }

    // Held: steps exactly n frames. Running: waits until n more frames have gone by.
    void stepFrames(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const long target = m_frames + n;
        m_framesOwed += m_held ? n : 0;
        m_wake.notify_all();
        m_done.wait(lock, [&] { return m_frames >= target; });
    }

    // Runs fn on the loop thread between two frames (also while held) and waits for it.
    void runAndWait(std::function<void()> fn) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const long ticket = ++m_tasksPosted;
        m_tasks.push_back(std::move(fn));
        m_wake.notify_all();
        m_done.wait(lock, [&] { return m_tasksDone >= ticket; });
    }

    int m_nAppliedStoreResults = 0; // loop thread only
    int m_nLastAdditionalIndex = -1;
    bool m_bLastAdditionalSuccess = false;
    long framesOnLoop() const { return m_loopFrames; }

private:
    void run(const std::string& writableDir) {
        engine::Engine engineInstance(engine::EngineConfig{{}, writableDir}, engine::Backends{});
        engine::Director::getInstance();
        // The library's load did the native initialisation; this is the engine's launch.
        AppDelegate* app = GameStartup::appDelegate();
        if (app == nullptr) app = &GameStartup::nativeInit();
        app->applicationDidFinishLaunching();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_tasks.empty() || !m_held || m_framesOwed > 0; });
            while (!m_tasks.empty()) {
                auto task = std::move(m_tasks.front());
                m_tasks.erase(m_tasks.begin());
                lock.unlock();
                task();
                lock.lock();
                ++m_tasksDone;
                m_done.notify_all();
            }
            if (m_stopping) break;
            if (m_held && m_framesOwed == 0) continue;
            if (m_framesOwed > 0) --m_framesOwed;
            lock.unlock();
            frame();
            lock.lock();
            ++m_frames;
            m_done.notify_all();
        }
        lock.unlock();
        GameStartup::engineStopping();
        engine::KeyValueStore::getInstance().commit();
        engine::Director::getInstance().purge();
        Player::resetStatics();
    }

    // One frame as the main menu sees it: the engine steps (draining what other threads posted
    // and applying the next store result), then the menu's per-frame update clears the flag
    // once it has shown the result.
    void frame() {
        engine::Director::getInstance().step(FRAME);
        ++m_loopFrames;
        if (MainMenu::s_bNeedUpdateCoinCrystal) {
            ++m_nAppliedStoreResults;
            if (MainMenu::s_nAddtionalPayIndex != -1) {
                m_nLastAdditionalIndex = MainMenu::s_nAddtionalPayIndex;
                m_bLastAdditionalSuccess = MainMenu::s_bAddtionalPaySuccess;
            }
            MainMenu::s_nAddtionalPayIndex = -1;
            MainMenu::s_bNeedUpdateCoinCrystal = false;
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::function<void()>> m_tasks;
    long m_tasksPosted = 0;
    long m_tasksDone = 0;
    long m_frames = 0;
    long m_framesOwed = 0;
    long m_loopFrames = 0; // loop thread only
    bool m_held = true;
    bool m_stopping = false;
};

std::unique_ptr<Loop> s_loop;

std::string toStdString(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

// Every call the game makes into the host, in a fixed order the Java side checks. The ad,
// cross-promotion and free-coin calls must never arrive.
void callEveryOperation() {
    JniUtil::showLoadProgress(true);
    JniUtil::showLoadProgress(false);
    JniUtil::payment(3);
    JniUtil::payment(11);
    JniUtil::checkBuyCache(true);
    JniUtil::checkBuyCache(false);
    JniUtil::flurryLogEvent("WinStage", "Win", "12");
    JniUtil::flurryLogEvent("Group-Skills", "123", "加特林+None+\xF0\x9F\x94\xA5+");
    JniUtil::flurryLogEvent("JewelBuy", "Jewel",
                            "bad\xFF"
                            "byte");
    JniUtil::flurryLogEvent("Weapon", "", "2"); // a gun of no known kind: an empty text crosses too
    JniUtil::AdmobSetAdViewVisiblity(true, JniUtil::AD_POSITION_TOP_RIGHT);
    JniUtil::AdmobShowInterstitial(true);
    JniUtil::MoreShowInterstitial(true);
    JniUtil::MoreShowCatalog(true);
    JniUtil::freeCoin();
    JniUtil::rate();
    JniUtil::share();
    JniUtil::awardClaimed();
    JniUtil::sendDumpFiles();
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_start(JNIEnv* env, jclass, jstring writableDir) {
    if (s_loop) return;
    s_loop = std::make_unique<Loop>();
    s_loop->start(toStdString(env, writableDir));
}

JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_stop(JNIEnv*, jclass) {
    if (!s_loop) return;
    s_loop->stop();
    s_loop.reset();
}

JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_hold(JNIEnv*, jclass, jboolean held) {
    if (s_loop) s_loop->setHeld(held != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_stepFrames(JNIEnv*, jclass, jint frames) {
    if (s_loop) s_loop->stepFrames(frames);
}

JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_callOperations(JNIEnv*, jclass) {
    if (s_loop) s_loop->runAndWait(callEveryOperation);
}

// Ends the process without exit-time destructors. System.exit runs them on a VM thread that the
// VM reaches through its own, uninstrumented hand-over, so ThreadSanitizer would see the static
// profile destroyed there "racing" with the loop thread that was joined long before.
JNIEXPORT void JNICALL Java_com_qel_gravok_NativeTestLoop_exitNow(JNIEnv*, jclass, jint code) {
    std::fflush(nullptr);
    _exit(static_cast<int>(code));
}

// Where crash capture writes its dumps now ("" when it is not installed or has no folder yet).
JNIEXPORT jstring JNICALL Java_com_qel_gravok_NativeTestLoop_crashDumpDirectory(JNIEnv* env, jclass) {
    crash::CrashHandler& handler = crash::CrashHandler::instance();
    return env->NewStringUTF(handler.isInstalled() ? handler.directory().c_str() : "");
}

JNIEXPORT jboolean JNICALL Java_com_qel_gravok_NativeTestLoop_hostHasActivityClass(JNIEnv*, jclass) {
    return JniHostBridge::getInstance().hasActivityClass() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jintArray JNICALL Java_com_qel_gravok_NativeTestLoop_readState(JNIEnv* env, jclass) {
    jint state[SLOT_COUNT] = {};
    if (s_loop) {
        Loop& loop = *s_loop;
        loop.runAndWait([&] {
            Player* player = Player::getInstance();
            state[SLOT_COIN] = player->Coin();
            state[SLOT_CRYSTAL] = player->Crystal();
            state[SLOT_LOGIN_AWARD] = MainMenu::s_nLoginAward;
            state[SLOT_WEEKEND] = MainMenu::s_bIsWeekend ? 1 : 0;
            state[SLOT_PENDING_STORE_RESULTS] = JniUtil::pendingStoreResultCount();
            state[SLOT_APPLIED_STORE_RESULTS] = loop.m_nAppliedStoreResults;
            state[SLOT_LAST_ADDITIONAL_INDEX] = loop.m_nLastAdditionalIndex;
            state[SLOT_LAST_ADDITIONAL_SUCCESS] = loop.m_bLastAdditionalSuccess ? 1 : 0;
            state[SLOT_FRAMES] = static_cast<jint>(loop.framesOnLoop());
        });
    }
    jintArray out = env->NewIntArray(SLOT_COUNT);
    if (out != nullptr) env->SetIntArrayRegion(out, 0, SLOT_COUNT, state);
    return out;
}

} // extern "C"
