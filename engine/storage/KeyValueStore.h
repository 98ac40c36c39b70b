// KeyValueStore: the durable, typed key-value store the profile and every catalogue keep their state in.
#pragma once

#include <string>
#include <string_view>

#include "engine/storage/KeyValueFile.h"

namespace engine {

class Engine;

// Typed values under flat keys, held in memory and written to the writable directory by
// flush(). A read of a missing key, or of a key that holds another type, returns the caller's
// default. Main thread only.
//
// Durability: a flush writes a temporary file, syncs it, keeps the current file as the previous
// generation and renames the new one over it, then syncs the directory. A process killed at any
// moment leaves the last or the one-before state readable; a damaged file falls back to the
// previous generation (one log line), and files that cannot be read are moved aside, never
// deleted.
class KeyValueStore {
public:
    static constexpr const char* FILE_NAME = "store.kv";
    static constexpr const char* PREVIOUS_SUFFIX = ".1";
    static constexpr const char* TEMPORARY_SUFFIX = ".tmp";
    static constexpr const char* DAMAGED_SUFFIX = ".damaged";

    // Opens the store in the engine's writable directory.
    explicit KeyValueStore(Engine& engine);
    // Opens the store in `directory` (tests, benchmarks, tools).
    explicit KeyValueStore(const std::string& directory);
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

    // Makes every change so far durable. Nothing to do when nothing changed. Returns false (and
    // logs) when the file could not be written; the values stay in memory for the next flush.
    bool flush();

    // Skipping the syncs is for measuring the cost of a flush without the disk; nothing else.
    void setSyncEnabled(bool enabled) { m_bSyncEnabled = enabled; }

    // Paths of the current and previous generation.
    const std::string& filePath() const { return m_filePath; }
    std::string previousPath() const { return m_filePath + PREVIOUS_SUFFIX; }
    size_t size() const { return m_entries.size(); }

private:
    void load();
    bool validKey(std::string_view key) const;
    void put(std::string_view key, KeyValue value);
    template <class T>
    const T* find(std::string_view key) const;

    std::string m_directory;  // ends with '/'
    std::string m_filePath;
    KeyValueEntries m_entries;
    bool m_bDirty = false;
    bool m_bCurrentGood = false;  // the file under the current name is a generation that loads
    bool m_bSyncEnabled = true;
};

} // namespace engine
