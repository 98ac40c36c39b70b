// KeyValueStore: the durable, typed key-value store the profile and every catalogue keep their state in.
#pragma once

#include "engine/storage/KeyValueFile.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class StoreFiles;

// Typed values under flat keys, held in memory and written to the writable directory in
// commits. A read of a missing key, or of a key that holds another type, returns the caller's
// default. Main thread only.
//
// When it is written: flush() only asks for a commit. The director calls commitAtEndOfStep()
// once a frame, so every flush of a frame lands in one commit holding everything set so far (a
// purchase's price and its item land together or not at all), and commitIfRequested() runs at
// once when the app goes to the background and when the store is destroyed (the app exits).
// Stores without a frame loop (tools, tests) call commit() themselves.
//
// Durability: a commit writes a temporary file, syncs it, keeps the current file as the previous
// generation and renames the new one over it, then syncs the directory. A process killed at any
// moment leaves the last committed or the one-before state readable; a damaged file falls back
// to the previous generation (one log line), and files that do not load are moved aside, never
// deleted.
//
// Progress is never thrown away: only a missing file means an empty store. When the stored files
// cannot be read (too many open files, permission denied, an I/O error) they are left exactly as
// they are, the store runs on what is set in memory, writes nothing, and reads them again before
// each commit; see engine/storage/README.md for what happens once they can be read.
class KeyValueStore {
public:
    static constexpr const char* FILE_NAME = "store.kv";
    static constexpr const char* PREVIOUS_SUFFIX = ".1";
    static constexpr const char* TEMPORARY_SUFFIX = ".tmp";
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";
    // After a failed commit the next try waits this many steps (about a second), so that a full
    // or read-only disk is not hit every frame; going to the background or exiting tries at once.
    static constexpr int RETRY_STEPS = 60;

    enum class StoredState {
        Read,       // the stored generations were read (or there were none)
        Unreadable, // they could not be read yet: nothing is written, they are read again before each commit
        HeldBack,   // read late, after the game had changed some of their values: nothing of this run is
                    // written
    };

    // Opens the store in the engine's writable directory, through the engine's file calls
    // (EngineConfig::storeFiles, the real ones when null).
    explicit KeyValueStore(Engine& engine);
    // Opens the store in `directory` (tests, benchmarks, tools).
    explicit KeyValueStore(const std::string& directory);
    KeyValueStore(const std::string& directory, StoreFiles& files);
    // Commits what a flush asked for and has not been written yet.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    static KeyValueStore& getInstance();

    int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
    bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    float getFloatForKey(std::string_view key, float defaultValue = 0.0f) const;
    std::string getStringForKey(std::string_view key, const std::string& defaultValue = "") const;

    // A key that is empty or longer than KeyValueFile::MAX_KEY_LENGTH, or a string longer than
    // KeyValueFile::MAX_STRING_LENGTH, is refused with a log line (it could never be read back).
    void setIntegerForKey(std::string_view key, int value);
    void setBoolForKey(std::string_view key, bool value);
    void setFloatForKey(std::string_view key, float value);
    void setStringForKey(std::string_view key, const std::string& value);

    bool hasKey(std::string_view key) const;
    void removeKey(std::string_view key);

    // Asks for a commit: everything set by then (and later in the same frame) becomes durable at
    // the end of the frame. Never touches the disk itself.
    void flush();
    bool isCommitRequested() const { return m_bCommitRequested; }

    // Writes everything set so far, at once; nothing to do when nothing changed. Returns false
    // when it could not: the first failure of a run of them is logged, the values stay in memory
    // and the commit stays requested, to be tried again.
    bool commit();
    // The director's end of a step: commits when asked (a failed commit waits RETRY_STEPS).
    void commitAtEndOfStep();
    // Going to the background or exiting: commits at once when asked, failed or not.
    void commitIfRequested();

    StoredState storedState() const { return m_eStored; }

    // --- when the stored files could not be read at start ---------------------------------
    // Reads them again now, before anything was set (a start-up retry, the player's "retry"):
    // true when they could be read, and the store goes on as if it had loaded normally.
    bool readAgainNow();
    // Why they could not be read, in a few words ("" when they could).
    const std::string& unreadableReason() const { return m_unreadableReason; }
    // The player chose to play without saving: nothing this run sets is ever written over the
    // stored files, even once they can be read (it was built on defaults, not on their progress),
    // except the credits below. Only while they are unreadable.
    void keepThisRunUnsaved();
    bool isRunUnsaved() const { return m_bRunUnsaved; }
    // What the host gave in such a run (a paid pack, an offer, a login award) is owed to the
    // stored profile: each credit is added to the stored value (or `defaultValue`, when the
    // stored profile has none) once the stored files read, in one commit, exactly once; until
    // then it is kept in memory and asks for a commit (each commit reads the files again). A
    // no-op while the store saves normally: the game's own writes carry the value then.
    void creditInteger(std::string_view key, int delta, int defaultValue);
    void creditBool(std::string_view key, bool value);
    bool hasPendingCredit() const { return !m_credits.empty(); }
    // Called on the main thread after the commit that brought credits to the disk.
    void setCreditLandedListener(std::function<void()> listener) { m_onCreditLanded = std::move(listener); }
    // Whether everything a flush asked for is on the disk: false while commits fail, and while
    // (or because) the stored files could not be read, once the run has changed anything. A
    // program checks it before it ends, so that a run that saved nothing never reports success.
    bool isSaved() const { return !m_bCommitRequested && !(m_bDirty && m_eStored != StoredState::Read); }
    // Why the last commit did not land, in a few words ("" when it did).
    const std::string& lastFailure() const { return m_lastFailure; }

    // Skipping the syncs is for a store that is thrown away with its folder
    // (EngineConfig::throwAwayStore) and for measuring a commit without the disk; nothing else.
    void setSyncEnabled(bool enabled) { m_bSyncEnabled = enabled; }
    // The largest file a commit writes, at most KeyValueFile::MAX_FILE_SIZE (the largest that
    // loads); lower only to show what happens past it without building a huge profile.
    void setSizeLimit(size_t bytes);

    // Paths of the current and previous generation.
    const std::string& filePath() const { return m_filePath; }
    std::string previousPath() const { return m_filePath + PREVIOUS_SUFFIX; }
    size_t size() const { return m_entries.size(); }

private:
    struct Credit {
        std::string key;
        KeyValue value; // an int32_t delta, or the bool to set
        int defaultValue = 0;
    };

    bool readStored(KeyValueEntries& out, bool sayUnreadable);
    bool readAgain();
    bool commitHeldBack();
    static void applyCredits(KeyValueEntries& entries, const std::vector<Credit>& credits);
    bool writeGeneration(const KeyValueEntries& entries);
    bool failed(const std::string& why);
    std::string moveAside(const std::string& path);
    bool validKey(std::string_view key) const;
    void put(std::string_view key, KeyValue value);
    template <class T> const T* find(std::string_view key) const;

    StoreFiles& m_files;
    std::string m_directory; // ends with '/'
    std::string m_filePath;
    KeyValueEntries m_entries;
    // While the stored files are unreadable: keys removed in memory that they may still hold.
    std::set<std::string, std::less<>> m_removedUnread;
    StoredState m_eStored = StoredState::Read;
    std::string m_unreadableReason;
    bool m_bRunUnsaved = false;
    // A run held back: the stored values as read, with the credits owed to them applied.
    KeyValueEntries m_heldStored;
    bool m_bHeldStoredDirty = false;
    std::vector<Credit> m_credits;
    std::function<void()> m_onCreditLanded;
    bool m_bDirty = false;
    bool m_bCurrentGood = false; // the file under the current name is a generation that loads
    bool m_bCommitRequested = false;
    bool m_bFailing = false; // the last commit failed; said once until one succeeds
    bool m_bDirectorySyncWarned = false;
    int m_nFailedCommits = 0;
    std::string m_lastFailure;
    int m_nStepsToRetry = 0;
    bool m_bSyncEnabled = true;
    size_t m_sizeLimit = KeyValueFile::MAX_FILE_SIZE;
};

} // namespace engine
