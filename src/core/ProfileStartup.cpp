/*
 * Loads the profile at launch and decides which scene runs, as a small state machine around the
 * store's reads. start() either loads at once or puts up an empty scene and leaves a timer to call
 * tryAgain() until the files read or the tries run out. Each path to a loaded profile goes through
 * load(). retry() and playWithoutSaving() act only in the Asking state, which tryAgain() sets
 * after its last failed read.
 */
#include "core/ProfileStartup.h"

#include "core/Cover.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/storage/KeyValueStore.h"

#include <utility>

static const GameStatics::Registration s_statics("ProfileStartup", &ProfileStartup::resetStatics);

namespace {

constexpr const char* RETRY_KEY = "profile retry";

ProfileStartup::State s_eState = ProfileStartup::State::NotStarted;
std::function<void()> s_onLoaded;
int s_nRetries = 0;
// The scheduler's owner of the retry timer.
const int s_retryOwner = 0;

engine::KeyValueStore& store() {
    return engine::KeyValueStore::getInstance();
}

void load(ProfileStartup::State state) {
    // The store is told before Deserialize() runs, so the profile already belongs to an unsaved
    // run while it loads.
    if (state == ProfileStartup::State::Unsaved) store().keepThisRunUnsaved();
    s_eState = state;
    Player::getInstance()->Deserialize();
    // The callback is emptied before it is called, so it runs at most once per start().
    if (s_onLoaded) std::exchange(s_onLoaded, {})();
}

void logChoice(const char* choice) {
    JniUtil::flurryLogEvent(ProfileStartup::ANALYTICS_EVENT, "Choice", choice);
}

void retryLater();

void tryAgain() {
    ++s_nRetries;
    auto& director = engine::Director::getInstance();
    if (store().readAgainNow()) {
        // The read in start() counts as the first try, so the first timed read logs as try 2.
        engine::logInfo("ProfileStartup: the stored profile could be read on try " + std::to_string(s_nRetries + 1));
        load(ProfileStartup::State::Loaded);
        director.replaceScene(Hooks::createFirstScene());
        return;
    }
    // With RETRIES at 3, the first and second failures schedule another read and the third falls
    // through.
    if (s_nRetries < ProfileStartup::RETRIES) {
        retryLater();
        return;
    }
    JniUtil::flurryLogEvent(ProfileStartup::ANALYTICS_EVENT, "Error", ProfileStartup::reason());
    if (!Hooks::firstSceneIsTitle()) {
        // A quick battle or menu has no title to ask on: it plays, but saves nothing.
        engine::logError("ProfileStartup: the stored profile cannot be read (" + ProfileStartup::reason() +
                         "); this run plays on the defaults and saves nothing");
        load(ProfileStartup::State::Unsaved);
        director.replaceScene(Hooks::createFirstScene());
        return;
    }
    engine::logError("ProfileStartup: the stored profile cannot be read (" + ProfileStartup::reason() +
                     "); the title asks whether to retry or to play without saving");
    // Set before the first scene is created, so that scene can already see the question is open.
    // The loaded callback stays held until the player's answer reaches load().
    s_eState = ProfileStartup::State::Asking;
    director.replaceScene(Hooks::createFirstScene());
}

void retryLater() {
    // The shift doubles the wait: counts 0, 1 and 2 give 0.1, 0.2 and 0.4 seconds.
    const float delay = ProfileStartup::FIRST_RETRY_DELAY * static_cast<float>(1 << s_nRetries);
    engine::Scheduler::getInstance().scheduleOnce(&s_retryOwner, RETRY_KEY, [](float) { tryAgain(); }, delay, false);
}

} // namespace

void ProfileStartup::start(std::function<void()> loaded) {
    s_onLoaded = std::move(loaded);
    s_nRetries = 0;
    auto& director = engine::Director::getInstance();
    if (store().storedState() == engine::KeyValueStore::StoredState::Read) {
        load(State::Loaded);
        director.runWithScene(Hooks::createFirstScene());
        return;
    }
    s_eState = State::Retrying;
    // The director needs a running scene before tryAgain() can replace it.
    director.runWithScene(engine::Scene::create());
    retryLater();
}

ProfileStartup::State ProfileStartup::state() {
    return s_eState;
}

std::string ProfileStartup::reason() {
    const std::string& why = store().unreadableReason();
    return why.empty() ? "unknown" : why;
}

bool ProfileStartup::retry() {
    // Outside Asking nothing is read again: the answer is true if the profile already came from
    // the files, false otherwise.
    if (s_eState != State::Asking) return s_eState == State::Loaded;
    if (!store().readAgainNow()) {
        logChoice("retry, still unreadable");
        return false;
    }
    logChoice("retry, read");
    engine::logInfo("ProfileStartup: the stored profile could be read when the player retried");
    load(State::Loaded);
    return true;
}

void ProfileStartup::playWithoutSaving() {
    if (s_eState != State::Asking) return;
    logChoice("play without saving");
    engine::logWarning("ProfileStartup: the player plays without saving; the stored files are left as they are");
    load(State::Unsaved);
}

void ProfileStartup::resetStatics() {
    // A timer left pending would call tryAgain() after the reset. The scheduler is touched only
    // while an engine exists.
    if (engine::Engine::current()) engine::Scheduler::getInstance().unschedule(&s_retryOwner, RETRY_KEY);
    s_eState = State::NotStarted;
    s_onLoaded = nullptr;
    s_nRetries = 0;
}
