// DesktopHostBridge: the host calls of the game answered on a desktop, to the log and a sandbox store.
#pragma once

#include "LoginSeries.h"
#include "SandboxStore.h"
#include "core/HostBridge.h"

#include <memory>
#include <string>
#include <vector>

// Analytics events and the calls a phone would turn into a share sheet, a rating page or a
// progress spinner become one log line each; payments go to the sandbox store.
class DesktopHostBridge final : public HostBridge {
public:
    explicit DesktopHostBridge(SandboxStore::Answer storeMode,
                               std::chrono::milliseconds storeDelay = SandboxStore::DEFAULT_DELAY,
                               SandboxStore::AnswerFunction storeAnswer = {});
    // The store answers in engine frames (headless).
    DesktopHostBridge(SandboxStore::Answer storeMode, int storeDelayFrames,
                      SandboxStore::AnswerFunction storeAnswer = {});

    // How the installed host's store keeps time: wall time on the desktop, frames headless.
    enum class StoreTiming { WallTime, EngineFrames };

    // What the app calls at start-up, before the engine runs: reads "--store=..." from the
    // arguments (an unknown value is logged and the default kept) and installs the host.
    static void installFromArguments(const std::vector<std::string>& arguments,
                                     StoreTiming timing = StoreTiming::WallTime);
    static void install(SandboxStore::Answer storeMode, StoreTiming timing = StoreTiming::WallTime);
    // Stops the store's thread and removes the host; call it before the engine goes away, so no
    // late answer posts to a director that no longer exists.
    static void uninstall();
    // The installed desktop host, or null.
    static DesktopHostBridge* current();

    SandboxStore& store() { return m_store; }

    // The game was opened (launched or brought back) on `date`, days since 1970-01-01: the host's
    // login series, kept in `folder` (the writable folder, with a trailing slash), moves on and
    // the day reached is reported as a phone's host reports it (JniUtil::onAwardCrystal), at most
    // once a date. The day reported, or 0 for none.
    int reportLogin(int64_t date, const std::string& folder);

    void callStaticVoid(const char* method, const char* signature) override;
    void callStaticVoidInt(const char* method, const char* signature, int value) override;
    void callStaticVoidIntInt(const char* method, const char* signature, int first, int second) override;
    void callStaticVoidBool(const char* method, const char* signature, bool value) override;
    void callStaticVoidStrings(const char* method, const char* signature, const std::string& first,
                               const std::string& second, const std::string& third) override;

private:
    static std::unique_ptr<DesktopHostBridge> s_ptrInstalled;

    SandboxStore m_store;
};
