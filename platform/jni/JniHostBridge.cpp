/*
 * Carries host calls to static void methods of a Java class over JNI. bind must have stored the VM
 * and a global class reference first; after that each call gets the environment of its own thread,
 * resolves the method by name and signature, calls it and lets finishCall clean up. If the VM, the
 * class or the method is missing, the call is dropped without an error.
 */
#include "JniHostBridge.h"

#include "JavaString.h"

namespace {

// A thread we attached is detached when it ends; a thread the VM attached itself is left alone.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

} // namespace

JniHostBridge& JniHostBridge::getInstance() {
    static JniHostBridge s_bridge;
    return s_bridge;
}

void JniHostBridge::bind(JavaVM* vm, JNIEnv* env) {
    if (vm == nullptr || env == nullptr || m_ptrVm == vm) return;
    // Kept before the lookup, so a failed FindClass still leaves the VM bound, and a repeated bind
    // to it does not search again.
    m_ptrVm = vm;
    jclass local = env->FindClass(JniUtil::ACTIVITY_CLASS_NAME);
    if (local == nullptr) {
        // A failed FindClass leaves a Java exception pending, and most JNI functions must not be
        // called until it is cleared.
        env->ExceptionClear();
        return;
    }
    // The local reference belongs to this thread and this native call; the global one stays valid
    // on every thread until unbind deletes it.
    m_activityClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
}

void JniHostBridge::unbind(JNIEnv* env) {
    if (m_activityClass != nullptr && env != nullptr) env->DeleteGlobalRef(m_activityClass);
    m_activityClass = nullptr;
    m_ptrVm = nullptr;
}

JNIEnv* JniHostBridge::currentEnv() const {
    if (m_ptrVm == nullptr) return nullptr;
    void* env = nullptr;
    const jint state = m_ptrVm->GetEnv(&env, JNI_VERSION_1_4);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
#ifdef __ANDROID__
    const jint rc = m_ptrVm->AttachCurrentThread(&attached, nullptr);
#else
    const jint rc = m_ptrVm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr);
#endif
    if (rc != JNI_OK) return nullptr;
    // Reached only after our own attach. GetEnv then answers JNI_OK on this thread, so it is
    // attached once and detached by t_attached when it ends.
    t_attached.vm = m_ptrVm;
    return attached;
}

bool JniHostBridge::getStaticMethodInfo(JniUtil::JniMethodInfo& info, const char* method,
                                        const char* signature) const {
    if (m_activityClass == nullptr) return false;
    JNIEnv* env = currentEnv();
    if (env == nullptr) return false;
    // A local copy lets finishCall delete the reference it is handed without touching the shared
    // global one.
    jclass cls = static_cast<jclass>(env->NewLocalRef(m_activityClass));
    if (cls == nullptr) return false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (id == nullptr) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

void JniHostBridge::finishCall(JniUtil::JniMethodInfo& info) {
    auto* env = static_cast<JNIEnv*>(info.env);
    // Whatever the Java side throws stays there: the game carries on as if the call was dropped.
    if (env->ExceptionCheck()) env->ExceptionClear();
    // A thread attached from native code has no return to Java that would free its local
    // references, so the call frees its own.
    env->DeleteLocalRef(static_cast<jclass>(info.classID));
    info = {};
}

// The arguments pass through C varargs unchecked, so callers convert them to JNI types that match
// the signature.
template <class... Args>
void JniHostBridge::callResolved(const char* method, const char* signature, Args... args) {
    JniUtil::JniMethodInfo info;
    if (!getStaticMethodInfo(info, method, signature)) return;
    auto* env = static_cast<JNIEnv*>(info.env);
    env->CallStaticVoidMethod(static_cast<jclass>(info.classID), static_cast<jmethodID>(info.methodID), args...);
    finishCall(info);
}

void JniHostBridge::callStaticVoid(const char* method, const char* signature) { callResolved(method, signature); }

void JniHostBridge::callStaticVoidInt(const char* method, const char* signature, int value) {
    callResolved(method, signature, static_cast<jint>(value));
}

void JniHostBridge::callStaticVoidIntInt(const char* method, const char* signature, int first, int second) {
    callResolved(method, signature, static_cast<jint>(first), static_cast<jint>(second));
}

void JniHostBridge::callStaticVoidBool(const char* method, const char* signature, bool value) {
    // A jboolean travels through the VM's varargs as an int.
    callResolved(method, signature, static_cast<jint>(value ? JNI_TRUE : JNI_FALSE));
}

void JniHostBridge::callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                                          const std::string& second, const std::string& third) {
    JniUtil::JniMethodInfo info;
    if (!getStaticMethodInfo(info, method, signature)) return;
    auto* env = static_cast<JNIEnv*>(info.env);
    // Each string is made only if the one before it exists, so a non-null c proves that all three
    // do.
    jstring a = JavaString::create(env, first);
    jstring b = a != nullptr ? JavaString::create(env, second) : nullptr;
    jstring c = b != nullptr ? JavaString::create(env, third) : nullptr;
    // A text the VM could not take (out of memory) drops the event rather than sending a null.
    if (c != nullptr)
        env->CallStaticVoidMethod(static_cast<jclass>(info.classID), static_cast<jmethodID>(info.methodID), a, b,
                                  c);
    for (jstring s : {a, b, c})
        if (s != nullptr) env->DeleteLocalRef(s);
    finishCall(info);
}
