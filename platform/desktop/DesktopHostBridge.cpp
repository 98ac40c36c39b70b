/*
 * Answers the game's host calls on a desktop with log lines, hands payments to the sandbox store
 * and reports login awards back through JniUtil. One bridge at a time is held by a static pointer:
 * install creates it and registers it with Hooks, and uninstall takes it out again. That pointer
 * has no lock, so installing, uninstalling and asking for the current bridge must not overlap
 * across threads.
 */
#include "DesktopHostBridge.h"

#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "engine/base/Log.h"

#include <cstring>

// Owns the bridge; Hooks is given only the raw pointer, so the hook has to be cleared before this
// is reset.
std::unique_ptr<DesktopHostBridge> DesktopHostBridge::s_ptrInstalled;

namespace {
// Compares the characters, since equal names may sit at different addresses.
bool is(const char* method, const char* name) {
    return std::strcmp(method, name) == 0;
}

void logCall(const std::string& text) {
    engine::logInfo("host: " + text);
}
} // namespace

DesktopHostBridge::DesktopHostBridge(SandboxStore::Answer storeMode, std::chrono::milliseconds storeDelay,
                                     SandboxStore::AnswerFunction storeAnswer)
    : m_store(storeMode, storeDelay, std::move(storeAnswer)) {}

DesktopHostBridge::DesktopHostBridge(SandboxStore::Answer storeMode, int storeDelayFrames,
                                     SandboxStore::AnswerFunction storeAnswer)
    : m_store(storeMode, storeDelayFrames, std::move(storeAnswer)) {}

// The last value that parses wins: "--store=decline --store=off" installs Off, and an unknown
// value after them leaves Off in place and names it in the warning.
void DesktopHostBridge::installFromArguments(const std::vector<std::string>& arguments, StoreTiming timing) {
    SandboxStore::Answer mode = SandboxStore::Answer::Success;
    for (const std::string& argument : arguments) {
        if (argument.rfind("--store=", 0) != 0) continue;
        if (auto parsed = SandboxStore::parseOption(argument))
            mode = *parsed;
        else
            engine::logWarning("host: unknown " + argument +
                               " (success, decline or off); the sandbox store answers " +
                               SandboxStore::answerName(mode));
    }
    install(mode, timing);
}

void DesktopHostBridge::install(SandboxStore::Answer storeMode, StoreTiming timing) {
    // The old bridge is unhooked and its store stopped before the assignment below destroys it.
    uninstall();
    // The type of the second argument picks the constructor: an int count selects frame timing,
    // while leaving it out selects wall time with the default delay.
    s_ptrInstalled = timing == StoreTiming::EngineFrames
                         ? std::make_unique<DesktopHostBridge>(storeMode, SandboxStore::DEFAULT_DELAY_FRAMES)
                         : std::make_unique<DesktopHostBridge>(storeMode);
    Hooks::setHost(s_ptrInstalled.get());
    engine::logDebug(std::string("host: desktop, sandbox store answers ") +
                     SandboxStore::answerName(storeMode));
}

void DesktopHostBridge::uninstall() {
    if (!s_ptrInstalled) return;
    // Another host may have been set since install; it stays in place. Unhooking comes before
    // stopping the store, so calls through Hooks no longer find this bridge while it is taken
    // down.
    if (Hooks::host() == s_ptrInstalled.get()) Hooks::setHost(nullptr);
    s_ptrInstalled->m_store.stop();
    s_ptrInstalled.reset();
}

DesktopHostBridge* DesktopHostBridge::current() {
    return s_ptrInstalled.get();
}

int DesktopHostBridge::reportLogin(int64_t date, const std::string& folder) {
    LoginSeries series;
    const std::string path = folder + LoginSeries::FILE_NAME;
    // The series is read from the file on each call, so the file, not this object, remembers which
    // date was last reported.
    series.load(path);
    const std::optional<LoginSeries::Award> award = series.open(date);
    if (!award) return 0;
    // A failed save costs only a warning; the award is still reported.
    if (!series.save(path)) engine::logWarning("host: cannot keep the login series in " + path);
    logCall("login award, day " + std::to_string(award->day) + (award->weekend ? " (weekend)" : ""));
    JniUtil::onAwardCrystal(award->day, award->weekend);
    return award->day;
}

void DesktopHostBridge::callStaticVoid(const char* method, const char* /*signature*/) {
    logCall(method);
}

void DesktopHostBridge::callStaticVoidInt(const char* method, const char* /*signature*/, int value) {
    if (is(method, JniUtil::PAYMENT_METHOD_NAME)) {
        if (m_store.mode() == SandboxStore::Answer::Off)
            logCall("payment " + std::to_string(value) + " left unanswered (--store=off)");
        else
            logCall("payment " + std::to_string(value) + ", the sandbox store answers " +
                    SandboxStore::answerName(m_store.mode()));
        // Reached in Off mode too, where the store queues nothing. Other methods with one int skip
        // this branch and are only logged.
        m_store.purchase(value);
        return;
    }
    logCall(std::string(method) + " " + std::to_string(value));
}

void DesktopHostBridge::callStaticVoidIntInt(const char* method, const char* /*signature*/, int first,
                                             int second) {
    logCall(std::string(method) + " " + std::to_string(first) + " " + std::to_string(second));
}

void DesktopHostBridge::callStaticVoidBool(const char* method, const char* /*signature*/, bool value) {
    logCall(std::string(method) + (value ? " true" : " false"));
}

void DesktopHostBridge::callStaticVoidStrings(const char* method, const char* /*signature*/,
                                              const std::string& first, const std::string& second,
                                              const std::string& third) {
    // Logged as name, key and value: "level_done", "stage" and "3" give "event level_done
    // stage=3".
    if (is(method, JniUtil::FLURRY_LOG_EVENT_METHOD_NAME)) {
        logCall("event " + first + " " + second + "=" + third);
        return;
    }
    logCall(std::string(method) + " " + first + " " + second + " " + third);
}
