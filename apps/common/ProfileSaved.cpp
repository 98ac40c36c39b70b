/*
 * Settles any commit still pending, then reports from the store's own state whether the profile
 * was saved.
 */
#include "ProfileSaved.h"

#include "engine/app/Engine.h"
#include "engine/storage/KeyValueStore.h"

#include <cstdio>

namespace gravok::app {

bool checkProfileSaved(const char* program) {
    engine::Engine* current = engine::Engine::current();
    if (!current || !current->hasService<engine::KeyValueStore>()) return true;
    engine::KeyValueStore& store = current->service<engine::KeyValueStore>();
    // Comes before isSaved(), so a commit that was requested but not yet carried out counts in the
    // answer.
    store.commitIfRequested();
    if (store.isSaved()) return true;
    std::fprintf(stderr, "%s: the profile in %s was not saved (%s)\n", program, store.filePath().c_str(),
                 store.lastFailure().empty() ? "the stored files could not be read" : store.lastFailure().c_str());
    return false;
}

} // namespace gravok::app
