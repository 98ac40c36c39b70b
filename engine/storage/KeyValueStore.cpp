#include "engine/storage/KeyValueStore.h"

#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"
#include "engine/storage/StoreFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::string withSlash(std::string path) {
    if (path.empty()) path = ".";
    if (path.back() != '/') path += '/';
    return path;
}

std::string describe(int error) {
    return std::strerror(error < 0 ? -error : error);
}

// One generation on disk. Damaged means its bytes are there but are not a store we can load;
// failed means the bytes could not be read at all, which says nothing about them.
struct Generation {
    enum class Read { Good, Missing, Damaged, Failed };
    Read read = Read::Missing;
    std::string error;
    KeyValueEntries entries;
};

Generation inspect(StoreFiles& files, const std::string& path) {
    using Read = Generation::Read;
    Generation g;
    const int fd = files.openForReading(path);
    if (fd < 0) {
        g.read = fd == -ENOENT ? Read::Missing : Read::Failed;
        g.error = describe(fd);
        return g;
    }
    auto finish = [&](Read read, std::string error) {
        files.close(fd);
        g.read = read;
        g.error = std::move(error);
        return std::move(g);
    };
    StoreFiles::Status st;
    if (const int result = files.status(fd, st); result < 0) return finish(Read::Failed, describe(result));
    if (!st.regular) return finish(Read::Damaged, "not a regular file");
    if (st.size > KeyValueFile::MAX_FILE_SIZE) return finish(Read::Damaged, "file too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = files.read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return finish(Read::Failed, describe(static_cast<int>(n)));
        // The file shrank under us: something else is writing it, so what we have is no verdict.
        if (n == 0) return finish(Read::Failed, "short read");
        done += static_cast<size_t>(n);
    }
    files.close(fd);
    std::string error;
    if (!KeyValueFile::decode(bytes, g.entries, error)) {
        g.read = Read::Damaged;
        g.error = std::move(error);
        return g;
    }
    g.read = Read::Good;
    return g;
}

int writeAll(StoreFiles& files, int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = files.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) return static_cast<int>(n);
        if (n == 0) return -EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

KeyValueStore::KeyValueStore(Engine& engine)
    : KeyValueStore(engine.service<Files>().getWritablePath(),
                    engine.config().storeFiles ? *engine.config().storeFiles : StoreFiles::posix()) {
    m_bSyncEnabled = !engine.config().throwAwayStore;
}

KeyValueStore::KeyValueStore(const std::string& directory) : KeyValueStore(directory, StoreFiles::posix()) {}

KeyValueStore::KeyValueStore(const std::string& directory, StoreFiles& files)
    : m_files(files), m_directory(withSlash(directory)), m_filePath(m_directory + FILE_NAME) {
    if (readStored(m_entries, true)) return;
    m_eStored = StoredState::Unreadable;
    m_bFailing = true; // said above; the failed commits until they can be read say nothing more
}

KeyValueStore::~KeyValueStore() {
    commitIfRequested();
}

KeyValueStore& KeyValueStore::getInstance() {
    return Engine::get().service<KeyValueStore>();
}

void KeyValueStore::setSizeLimit(size_t bytes) {
    m_sizeLimit = std::min(bytes, KeyValueFile::MAX_FILE_SIZE);
}

// Reads the current generation, or the previous one when the current is missing or damaged.
// Returns false, having touched nothing, when either could not be read at all: then the files
// may hold the player's progress and only a later read can tell.
bool KeyValueStore::readStored(KeyValueEntries& out, bool sayUnreadable) {
    using Read = Generation::Read;
    const std::string previous = previousPath();
    auto unreadable = [&](const std::string& path, const std::string& error) {
        m_unreadableReason = error;
        if (!sayUnreadable) return false;
        logError("key-value store: cannot read " + path + " (" + error +
                 "); the stored files are left as they are and nothing is written until they can be read "
                 "(tried again before each commit); until then the game runs on the values in memory");
        return false;
    };

    Generation current = inspect(m_files, m_filePath);
    if (current.read == Read::Good) {
        out = std::move(current.entries);
        m_bCurrentGood = true;
        return true;
    }
    if (current.read == Read::Failed) return unreadable(m_filePath, current.error);
    Generation older = inspect(m_files, previous);
    if (older.read == Read::Failed) return unreadable(previous, older.error);
    m_bCurrentGood = false;
    out.clear();
    if (current.read == Read::Missing && older.read == Read::Missing)
        return true; // first start: nothing to say

    // Whatever happens below is said in one line: what was wrong, what was loaded, where the
    // files that do not load went.
    std::string line = "key-value store: ";
    if (current.read == Read::Damaged) {
        line += m_filePath + " does not load (" + current.error + ")";
        const std::string aside = moveAside(m_filePath);
        line += aside.empty() ? " and could not be moved aside" : ", kept as " + aside;
    } else {
        line += m_filePath + " is missing";
    }
    if (older.read == Read::Good) {
        out = std::move(older.entries);
        line += "; loaded the previous generation " + previous + " (" + std::to_string(out.size()) + " keys)";
        logWarning(line);
        return true;
    }
    if (older.read == Read::Damaged) {
        line += "; the previous generation " + previous + " does not load either (" + older.error + ")";
        const std::string aside = moveAside(previous);
        line += aside.empty() ? " and could not be moved aside" : ", kept as " + aside;
    } else {
        line += "; there is no previous generation";
    }
    logError(line + "; starting with an empty store");
    return true;
}

// Before a commit while the stored files were unreadable. What the game set in the meantime was
// built on defaults, not on the player's progress, so it may only be added to the stored values,
// never written over one of them: when it would be, the stored files stay as they are for the
// rest of the run (the next start reads them) and nothing of this run is written.
bool KeyValueStore::readAgain() {
    KeyValueEntries stored;
    if (!readStored(stored, false)) return false;
    m_unreadableReason.clear();
    if (m_bRunUnsaved) {
        // The player chose to play this run on defaults: the stored progress stays as it is,
        // and only what the host gave is added to it.
        m_removedUnread.clear();
        m_eStored = StoredState::HeldBack;
        m_heldStored = std::move(stored);
        logInfo("key-value store: the stored files can be read now; this run stays unsaved, as chosen" +
                std::string(m_credits.empty() ? "" : ", and what the host gave in it is added to them"));
        return false;
    }
    size_t clashes = 0;
    std::string first;
    auto clash = [&](const std::string& key) {
        if (clashes++ == 0) first = key;
    };
    for (const auto& [key, value] : m_entries) {
        auto it = stored.find(key);
        if (it != stored.end() && it->second != value) clash(key);
    }
    for (const std::string& key : m_removedUnread)
        if (stored.count(key)) clash(key);
    m_removedUnread.clear();
    if (clashes > 0) {
        m_eStored = StoredState::HeldBack;
        m_heldStored = std::move(stored);
        logError("key-value store: the stored files could be read only after the game had changed " +
                 std::to_string(clashes) + " of their values (" + first +
                 " the first); they are kept as they are and nothing of this run is written");
        return false;
    }
    stored.merge(m_entries);
    m_entries = std::move(stored);
    m_eStored = StoredState::Read;
    logInfo("key-value store: the stored files can be read again (" + std::to_string(m_entries.size()) +
            " keys with what was set meanwhile)");
    return true;
}

bool KeyValueStore::readAgainNow() {
    if (m_eStored == StoredState::Unreadable && readAgain() && m_eStored == StoredState::Read) {
        m_bFailing = false;
        m_nFailedCommits = 0;
        m_nStepsToRetry = 0;
    }
    return m_eStored == StoredState::Read;
}

void KeyValueStore::keepThisRunUnsaved() {
    if (m_eStored == StoredState::Unreadable) m_bRunUnsaved = true;
}

void KeyValueStore::creditInteger(std::string_view key, int delta, int defaultValue) {
    if (m_eStored == StoredState::Read || !validKey(key)) return;
    m_credits.push_back({std::string(key), static_cast<int32_t>(delta), defaultValue});
    flush();
}

void KeyValueStore::creditBool(std::string_view key, bool value) {
    if (m_eStored == StoredState::Read || !validKey(key)) return;
    m_credits.push_back({std::string(key), value, 0});
    flush();
}

void KeyValueStore::applyCredits(KeyValueEntries& entries, const std::vector<Credit>& credits) {
    for (const Credit& credit : credits) {
        const int32_t* delta = std::get_if<int32_t>(&credit.value);
        if (!delta) {
            entries[credit.key] = credit.value;
            continue;
        }
        auto it = entries.find(credit.key);
        const int32_t* stored = it == entries.end() ? nullptr : std::get_if<int32_t>(&it->second);
        const int64_t sum = static_cast<int64_t>(stored ? *stored : credit.defaultValue) + *delta;
        entries[credit.key] = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    }
}

// A run held back writes nothing of its own; what it owes the stored values (the credits) goes
// onto them in one commit, and is forgotten only once that commit has landed.
bool KeyValueStore::commitHeldBack() {
    if (!m_credits.empty()) {
        KeyValueEntries owed = m_heldStored;
        applyCredits(owed, m_credits);
        if (!writeGeneration(owed)) return false;
        m_heldStored = std::move(owed);
        m_bCurrentGood = true;
        logInfo("key-value store: " + std::to_string(m_credits.size()) +
                " credit(s) of this unsaved run added to the stored values");
        m_credits.clear();
        m_bFailing = false;
        m_nFailedCommits = 0;
        m_nStepsToRetry = 0;
        if (m_onCreditLanded) m_onCreditLanded();
    }
    m_lastFailure = m_bRunUnsaved ? "the player chose to play this run without saving"
                                  : "the stored files were read only after this run had changed them; nothing of it is written";
    return false;
}

std::string KeyValueStore::moveAside(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        std::string aside = path + DAMAGED_SUFFIX;
        if (n > 0) aside += "." + std::to_string(n);
        if (m_files.exists(aside) != -ENOENT) continue;
        if (m_files.rename(path, aside) == 0) return aside;
        return {};
    }
    return {};
}

bool KeyValueStore::validKey(std::string_view key) const {
    if (!key.empty() && key.size() <= KeyValueFile::MAX_KEY_LENGTH &&
        key.find('\0') == std::string_view::npos)
        return true;
    logWarning("key-value store: refused a key of " + std::to_string(key.size()) +
               " bytes (empty, too long or holding a NUL byte)");
    return false;
}

void KeyValueStore::put(std::string_view key, KeyValue value) {
    if (!validKey(key)) return;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        if (m_entries.size() >= KeyValueFile::MAX_ENTRIES) {
            logWarning("key-value store: full, refused the new key " + std::string(key));
            return;
        }
        m_entries.emplace(std::string(key), std::move(value));
    }
    if (m_eStored == StoredState::Unreadable)
        if (auto removed = m_removedUnread.find(key); removed != m_removedUnread.end())
            m_removedUnread.erase(removed);
    m_bDirty = true;
}

template <class T> const T* KeyValueStore::find(std::string_view key) const {
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : std::get_if<T>(&it->second);
}

int KeyValueStore::getIntegerForKey(std::string_view key, int defaultValue) const {
    const int32_t* v = find<int32_t>(key);
    return v ? *v : defaultValue;
}

bool KeyValueStore::getBoolForKey(std::string_view key, bool defaultValue) const {
    const bool* v = find<bool>(key);
    return v ? *v : defaultValue;
}

float KeyValueStore::getFloatForKey(std::string_view key, float defaultValue) const {
    const float* v = find<float>(key);
    return v ? *v : defaultValue;
}

std::string KeyValueStore::getStringForKey(std::string_view key, const std::string& defaultValue) const {
    const std::string* v = find<std::string>(key);
    return v ? *v : defaultValue;
}

void KeyValueStore::setIntegerForKey(std::string_view key, int value) {
    put(key, static_cast<int32_t>(value));
}
void KeyValueStore::setBoolForKey(std::string_view key, bool value) {
    put(key, value);
}
void KeyValueStore::setFloatForKey(std::string_view key, float value) {
    put(key, value);
}

void KeyValueStore::setStringForKey(std::string_view key, const std::string& value) {
    if (value.size() > KeyValueFile::MAX_STRING_LENGTH) {
        logWarning("key-value store: refused a string of " + std::to_string(value.size()) + " bytes for " +
                   std::string(key.substr(0, 64)));
        return;
    }
    put(key, value);
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return m_entries.find(key) != m_entries.end();
}

void KeyValueStore::removeKey(std::string_view key) {
    // Unread files may hold the key even when memory does not; the late read must know.
    if (m_eStored == StoredState::Unreadable) {
        m_removedUnread.emplace(key);
        m_bDirty = true;
    }
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    m_entries.erase(it);
    m_bDirty = true;
}

void KeyValueStore::flush() {
    m_bCommitRequested = true;
}

void KeyValueStore::commitAtEndOfStep() {
    if (!m_bCommitRequested) return;
    if (m_nStepsToRetry > 0) {
        --m_nStepsToRetry;
        return;
    }
    commit();
}

void KeyValueStore::commitIfRequested() {
    if (m_bCommitRequested) commit();
}

bool KeyValueStore::failed(const std::string& why) {
    ++m_nFailedCommits;
    m_lastFailure = why;
    m_bCommitRequested = true;
    m_nStepsToRetry = RETRY_STEPS;
    if (!m_bFailing)
        logError("key-value store: " + why + "; the values stay in memory and the commit is tried again");
    m_bFailing = true;
    return false;
}

bool KeyValueStore::commit() {
    m_bCommitRequested = false;
    if (m_eStored == StoredState::HeldBack) return commitHeldBack();
    if (m_eStored == StoredState::Unreadable && !readAgain()) {
        if (m_eStored == StoredState::HeldBack) return commitHeldBack();
        return failed("the stored files are still unreadable (" + m_unreadableReason + ")");
    }
    if (!m_bDirty && m_bCurrentGood) return true;
    if (!writeGeneration(m_entries)) return false;
    m_bDirty = false;
    m_bCurrentGood = true;
    if (m_bFailing && m_nFailedCommits > 0)
        logInfo("key-value store: committed after " + std::to_string(m_nFailedCommits) + " failed tries");
    m_bFailing = false;
    m_nFailedCommits = 0;
    m_nStepsToRetry = 0;
    m_lastFailure.clear();
    return true;
}

bool KeyValueStore::writeGeneration(const KeyValueEntries& entries) {
    const size_t size = KeyValueFile::encodedSize(entries);
    if (size > m_sizeLimit || entries.size() > KeyValueFile::MAX_ENTRIES)
        return failed(std::to_string(size) + " bytes in " + std::to_string(entries.size()) +
                      " keys would not load again (at most " + std::to_string(m_sizeLimit) + " bytes in " +
                      std::to_string(KeyValueFile::MAX_ENTRIES) + " keys); not written");
    const std::vector<uint8_t> bytes = KeyValueFile::encode(entries);

    const std::string temporary = m_filePath + TEMPORARY_SUFFIX;
    const int fd = m_files.createForWriting(temporary);
    if (fd < 0) return failed("cannot create " + temporary + ": " + describe(fd));
    int result = writeAll(m_files, fd, bytes);
    std::string step = "write";
    if (result == 0 && m_bSyncEnabled) {
        result = m_files.sync(fd);
        step = "sync";
    }
    if (const int closed = m_files.close(fd); result == 0 && closed < 0) {
        result = closed;
        step = "close";
    }
    if (result < 0) {
        m_files.remove(temporary);
        return failed(step + " of " + temporary + " failed: " + describe(result));
    }

    // The file being replaced becomes the previous generation. A hard link keeps the current
    // name in place the whole time; where links are not supported, a rename leaves a short
    // window without a current file, which loading covers by reading the previous one.
    const std::string previous = previousPath();
    const bool currentThere = m_files.exists(m_filePath) != -ENOENT;
    if (m_bCurrentGood && currentThere) {
        const std::string previousTemporary = previous + TEMPORARY_SUFFIX;
        m_files.remove(previousTemporary);
        const bool linked = m_files.link(m_filePath, previousTemporary) == 0 &&
                            m_files.rename(previousTemporary, previous) == 0;
        if (!linked)
            if (const int moved = m_files.rename(m_filePath, previous); moved < 0)
                logWarning("key-value store: cannot keep " + m_filePath +
                           " as the previous generation: " + describe(moved));
    } else if (currentThere) {
        // Not a generation we wrote or could read: keep it for whoever wants to look at it.
        moveAside(m_filePath);
    }

    if (const int renamed = m_files.rename(temporary, m_filePath); renamed < 0) {
        m_files.remove(temporary);
        return failed("cannot rename " + temporary + " to " + m_filePath + ": " + describe(renamed));
    }
    if (m_bSyncEnabled) {
        int synced = m_files.openDirectory(m_directory);
        if (synced >= 0) {
            const int directory = synced;
            synced = m_files.sync(directory);
            m_files.close(directory);
        }
        // The new file is in place; only its name may not survive a power cut. Said once a run.
        if (synced < 0 && !m_bDirectorySyncWarned) {
            m_bDirectorySyncWarned = true;
            logWarning("key-value store: cannot sync the directory " + m_directory + ": " + describe(synced));
        }
    }
    return true;
}

} // namespace engine
