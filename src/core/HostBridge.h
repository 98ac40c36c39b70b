// The game's one door to the host application: static void host methods called by name and signature.
#pragma once

#include <string>

// The host (the Android activity's Java class, or the desktop stand-in) is reached only through
// this interface, so the game never sees JNI or OS headers. platform/jni and platform/desktop
// each implement it and install one instance with Hooks::setHost at native initialisation, before
// the engine starts; the caller keeps ownership and the object outlives its installation.
// With nothing installed every call is dropped, exactly like a host that lacks the method.
//
// Calls come from the game's main thread (and, for the crash dumps, from native initialisation
// before the engine starts). An implementation must not call back into the game synchronously
// (answers come back later through the JniUtil::on... entry points, from any thread), must not
// throw, and treats a missing method, VM or thread attachment as a silent no-op.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    // "()V"
    virtual void callStaticVoid(const char* method, const char* signature) = 0;
    // "(I)V"
    virtual void callStaticVoidInt(const char* method, const char* signature, int value) = 0;
    // "(II)V"
    virtual void callStaticVoidIntInt(const char* method, const char* signature, int first, int second) = 0;
    // "(Z)V"
    virtual void callStaticVoidBool(const char* method, const char* signature, bool value) = 0;
    // "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"; the texts are UTF-8.
    virtual void callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                                       const std::string& second, const std::string& third) = 0;
};
