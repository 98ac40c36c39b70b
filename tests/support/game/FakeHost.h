// FakeHost: the host every game test talks to: it records each call and answers payments when told to.
#pragma once

#include "core/CrashCapture.h"
#include "core/HostBridge.h"

#include <mutex>
#include <string>
#include <vector>

namespace gravok::test {

// Every call becomes one line, "method signature arg arg ...", in order of arrival; calls may
// come from any thread. A payment is only recorded: a test answers it with answerPayment (which
// enters through the same entry point the Java side calls) or not at all.
class FakeHost final : public HostBridge {
public:
    void callStaticVoid(const char* method, const char* signature) override;
    void callStaticVoidInt(const char* method, const char* signature, int value) override;
    void callStaticVoidIntInt(const char* method, const char* signature, int first, int second) override;
    void callStaticVoidBool(const char* method, const char* signature, bool value) override;
    void callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                               const std::string& second, const std::string& third) override;

    std::vector<std::string> calls() const;
    // Calls whose line starts with `method` followed by a blank.
    size_t count(const std::string& method) const;
    // The product indices passed to "payment", in order.
    std::vector<int> payments() const;
    void clear();

    // The store's answer to a payment, as the Java side delivers it (JniUtil::onAddCrystal).
    static void answerPayment(int productIndex, bool success);

private:
    void record(const char* method, const char* signature, const std::string& arguments);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The crash capture layer of the tests: remembers what it was asked, installs no handler.
class RecordingCaptureLayer final : public CrashCapture {
public:
    bool install(const std::string& directory, DumpCallback callback, void* context) override;
    bool setDirectory(const std::string& directory) override;

    int installs = 0;
    // Every directory it was given, the one of install included (even an empty one).
    std::vector<std::string> directories;
    DumpCallback callback = nullptr;
};

} // namespace gravok::test
