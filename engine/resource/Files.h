// Files: finds assets along the search paths, reads them, and owns the writable directory.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

// Asset names are relative ("Cover/Cover.ExportJson") and are looked up in each search path in
// order; the first root that holds a regular file of that name wins. Reads may come from the
// texture loader's worker thread, so every method is safe to call from any thread once the
// service exists (create it on the main thread, as Engine::service is not thread-safe).
class Files {
public:
    explicit Files(Engine& engine);
    static Files& getInstance();

    // The full path of an asset, "" when no search path holds it. An existing absolute path is
    // returned as it is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file, or nothing when it is missing or cannot be read. An empty file is an
    // empty vector, not nothing.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Where the game may write (store, crash dumps); always ends with '/'.
    const std::string& getWritablePath() const { return m_writablePath; }
    // Moves the writable directory (created as at start), for an engine made ahead of the run
    // that takes it over (a warmed simulation's child). Main thread, before anything has written
    // there or kept the path: the store and crash dumps take it when they start.
    void setWritablePath(const std::string& dir);

    // Entry names (files and folders, no path) of a folder, sorted. An absolute folder is listed
    // as it is; a relative one is merged from every search path that has it. Missing: empty.
    std::vector<std::string> listDirectory(const std::string& dir) const;

    // Appends a search root, or puts it first; a root given twice is kept once (moved to the
    // front when asked to).
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The whole file at a full path, without the service (backends checking a file before a
    // library opens it); nothing when it cannot be read.
    static std::optional<std::vector<uint8_t>> readFile(const std::string& path);

    // A file from outside the game at a full path (a recording, an old crash dump), read whole
    // only when it is a regular file of at most `maxBytes`: it never blocks on a FIFO or a
    // device, never fills memory from /dev/zero, and with Links::Refuse a symbolic link at
    // `path` is refused rather than followed. False with a few words in `error` ("not a regular
    // file", "larger than N bytes", the system's reason) otherwise.
    enum class Links { Follow, Refuse };
    static bool readOutsideFile(const std::string& path, size_t maxBytes, Links links, std::vector<uint8_t>& out,
                                std::string& error);

private:
    static std::string withSlash(std::string path);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_searchPaths;  // each ends with '/'
    std::string m_writablePath;
};

} // namespace engine
