// The library's doors from Java: the load hook and the activity's native methods.
#include "CrashHandler.h"
#include "JniHostBridge.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/HostBridge.h"
#include "core/JniUtil.h"
#include "engine/base/Log.h"

#include <jni.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) return JNI_VERSION_1_4;
    JniHostBridge& bridge = JniHostBridge::getInstance();
    bridge.bind(vm, static_cast<JNIEnv*>(env));
    Hooks::setHost(&bridge);
    if (!bridge.hasActivityClass())
        engine::logDebug("gravok: the activity class is not there; host calls are dropped");
    // Crash capture goes in now, before anything else of the game runs. The VM's own handlers
    // were installed first and keep the signals they use: the platform's signal chaining (ART's
    // sigchain; HotSpot's libjsig) gives the VM every signal first and hands ours only what it
    // does not claim, and after a dump ours hands the signal on to the handler installed before
    // it. The activity tells its writable folder only once its engine starts: the dump folder is
    // handed over then, and a crash before it leaves no dump.
    Hooks::setCaptureLayer(&crash::CrashHandler::instance());
    GameStartup::nativeInit();
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) env = nullptr;
    if (Hooks::host() == &JniHostBridge::getInstance()) Hooks::setHost(nullptr);
    JniHostBridge::getInstance().unbind(static_cast<JNIEnv*>(env));
}

// The four entry points may arrive on any Java thread; JniUtil only posts their effects to the
// game's main thread.
JNIEXPORT void JNICALL Java_com_qel_gravok_GameActivity_nativeOnWindowFocusChanged(JNIEnv*, jobject,
                                                                                   jboolean hasFocus) {
    JniUtil::onWindowFocusChanged(hasFocus != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_qel_gravok_GameActivity_addFreeCoin(JNIEnv*, jobject, jint coins) {
    JniUtil::onAddFreeCoin(static_cast<int>(coins));
}

JNIEXPORT void JNICALL Java_com_qel_gravok_GameActivity_awardCrystal(JNIEnv*, jobject, jint day,
                                                                     jboolean weekend) {
    JniUtil::onAwardCrystal(static_cast<int>(day), weekend != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_qel_gravok_GameActivity_addCrystal(JNIEnv*, jobject, jint productIndex,
                                                                   jboolean success) {
    JniUtil::onAddCrystal(static_cast<int>(productIndex), success != JNI_FALSE);
}

} // extern "C"
