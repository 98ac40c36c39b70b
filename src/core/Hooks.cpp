/*
 * Keeps one file-local slot per hook: a setter overwrites the slot and the last value wins. The
 * pointers are only borrowed, as nothing here deletes them. Only the host slot is atomic, so the
 * others must not be set while another thread reads them.
 */
#include "core/Hooks.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "engine/node/Scene.h"

#include <atomic>

static const GameStatics::Registration s_statics("Hooks", &Hooks::resetStatics);

namespace {

// The host is installed before the engine starts and read on the main thread, by the crash
// reports at start-up and by the host's own threads: hence atomic.
std::atomic<HostBridge*> s_ptrHost{nullptr};
CrashCapture* s_ptrCapture = nullptr;
Hooks::SceneFactory s_firstScene;
Hooks::BattleQuery s_battleQuery = nullptr;
Hooks::FocusLostHandler s_focusLostHandler = nullptr;

} // namespace

void Hooks::setHost(HostBridge* host) {
    // Pairs with the acquire load in host(): a thread that sees the new pointer also sees
    // everything written to the host before this store.
    s_ptrHost.store(host, std::memory_order_release);
}

HostBridge* Hooks::host() {
    return s_ptrHost.load(std::memory_order_acquire);
}

void Hooks::setCaptureLayer(CrashCapture* capture) {
    s_ptrCapture = capture;
}

CrashCapture* Hooks::captureLayer() {
    return s_ptrCapture;
}

void Hooks::setFirstScene(SceneFactory factory) {
    s_firstScene = std::move(factory);
}

engine::Scene* Hooks::createFirstScene() {
    // Passing an empty factory to setFirstScene therefore brings the title back.
    if (!s_firstScene) return Cover::createScene();
    engine::Scene* scene = s_firstScene();
    return scene ? scene : engine::Scene::create();
}

bool Hooks::firstSceneIsTitle() {
    return !s_firstScene;
}

void Hooks::setBattleQuery(BattleQuery query) {
    s_battleQuery = query;
}

bool Hooks::isBattleUp() {
    // The null test comes first, so asking after resetStatics gives false instead of calling
    // through null.
    return s_battleQuery && s_battleQuery();
}

void Hooks::setFocusLostHandler(FocusLostHandler handler) {
    s_focusLostHandler = handler;
}

Hooks::FocusLostHandler Hooks::focusLostHandler() {
    return s_focusLostHandler;
}

void Hooks::resetStatics() {
    s_battleQuery = nullptr;
    s_focusLostHandler = nullptr;
}
