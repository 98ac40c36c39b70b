// JniHostBridge: the host calls carried out as static void methods of the Java activity class.
#pragma once

#include <jni.h>

#include "core/HostBridge.h"
#include "core/JniUtil.h"

// One instance lives in the library; JNI_OnLoad binds it to the VM and installs it. The class is
// resolved there, once, as a global reference: FindClass on a thread the game attached itself
// would search the system class loader, which cannot see the app's classes.
class JniHostBridge final : public HostBridge {
public:
    static JniHostBridge& getInstance();

    // Keeps the VM and looks the activity class up with the loading thread's class loader. A VM
    // without the class still binds: every call is then dropped. Binding again to the same VM
    // does nothing, so a second loader of the library cannot drop the class reference.
    void bind(JavaVM* vm, JNIEnv* env);
    void unbind(JNIEnv* env);
    bool hasActivityClass() const { return m_activityClass != nullptr; }

    void callStaticVoid(const char* method, const char* signature) override;
    void callStaticVoidInt(const char* method, const char* signature, int value) override;
    void callStaticVoidIntInt(const char* method, const char* signature, int first, int second) override;
    void callStaticVoidBool(const char* method, const char* signature, bool value) override;
    void callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                               const std::string& second, const std::string& third) override;

private:
    // The calling thread's environment, attaching the thread when the VM does not know it yet.
    JNIEnv* currentEnv() const;
    // Fills info with the environment, a local reference to the class and the method id; false
    // (with any pending exception cleared) when one of them cannot be had.
    bool getStaticMethodInfo(JniUtil::JniMethodInfo& info, const char* method, const char* signature) const;
    // Clears what the Java method may have thrown and drops the local class reference.
    static void finishCall(JniUtil::JniMethodInfo& info);
    // Looks the method up, calls it with the JNI-typed arguments and finishes the call.
    template <class... Args>
    void callResolved(const char* method, const char* signature, Args... args);

    JavaVM* m_ptrVm = nullptr;
    jclass m_activityClass = nullptr;
};
