// CoreFixture: a headless engine over temporary asset and writable folders, a recording host and a fresh
// profile.
#pragma once

#include "backends/headless/HeadlessPlatform.h"
#include "core/HostBridge.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gravok::test {

// Remembers every host call as one line: "method signature arg arg ...".
class RecordingHost final : public HostBridge {
public:
    void callStaticVoid(const char* method, const char* signature) override { record(method, signature, ""); }
    void callStaticVoidInt(const char* method, const char* signature, int value) override {
        record(method, signature, " " + std::to_string(value));
    }
    void callStaticVoidIntInt(const char* method, const char* signature, int first, int second) override {
        record(method, signature, " " + std::to_string(first) + " " + std::to_string(second));
    }
    void callStaticVoidBool(const char* method, const char* signature, bool value) override {
        record(method, signature, value ? " true" : " false");
    }
    void callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                               const std::string& second, const std::string& third) override {
        record(method, signature, " " + first + " " + second + " " + third);
    }

    std::vector<std::string> calls;

private:
    void record(const char* method, const char* signature, const std::string& args) {
        calls.push_back(std::string(method) + " " + signature + args);
    }
};

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the asset root (parents created).
    void writeAsset(const std::string& name, const std::string& contents);
    // An XML property list whose root dict holds these key/string pairs.
    static std::string plist(const std::vector<std::pair<std::string, std::string>>& entries);

    // A new profile over the same store, as after a restart of the process. The store is read
    // back from its file, so only what was flushed survives.
    void restartProcess();
    // Lines logged at warning level or above since SetUp.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // Steps one frame of the director (runs what was posted to the main thread).
    void stepFrame();

    std::filesystem::path m_assets;
    std::filesystem::path m_writable;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    RecordingHost m_host;

private:
    void boot();
    void resetGameStatics();

    std::vector<std::string> m_warnings;
    engine::Log::Sink m_previousSink;
};

} // namespace gravok::test
