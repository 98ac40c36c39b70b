// JavaString: UTF-8 game texts turned into Java strings.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

class JavaString {
public:
    // The UTF-16 units of a UTF-8 text. A malformed sequence becomes U+FFFD rather than reaching
    // the VM: NewStringUTF expects the VM's own modified UTF-8 and misreads four-byte sequences.
    static std::vector<jchar> toUtf16(const std::string& utf8);
    // A new local reference (the caller deletes it), or null with the exception cleared.
    static jstring create(JNIEnv* env, const std::string& utf8);
};
