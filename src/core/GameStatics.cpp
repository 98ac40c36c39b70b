#include "core/GameStatics.h"

#include <cstring>

namespace {

struct Entry {
    const char* owner;
    GameStatics::Reset reset;
};

// Built on first use: file-scope registrations of other files run before main, in an order
// nobody controls.
std::vector<Entry>& entries() {
    static std::vector<Entry> registered;
    return registered;
}

} // namespace

bool GameStatics::add(const char* owner, Reset reset) {
    if (!owner || !reset || has(owner)) return false;
    entries().push_back({owner, reset});
    return true;
}

bool GameStatics::has(const char* owner) {
    if (!owner) return false;
    for (const Entry& entry : entries())
        if (std::strcmp(entry.owner, owner) == 0) return true;
    return false;
}

void GameStatics::resetAll() {
    // By index: a reset may register an owner it touches for the first time.
    for (size_t i = 0; i < entries().size(); ++i)
        entries()[i].reset();
}

std::vector<std::string> GameStatics::owners() {
    std::vector<std::string> names;
    for (const Entry& entry : entries())
        names.emplace_back(entry.owner);
    return names;
}
