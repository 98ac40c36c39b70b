#include "engine/storage/KeyValueStore.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"

namespace engine {
namespace {

std::string withSlash(std::string path) {
    if (path.empty()) path = ".";
    if (path.back() != '/') path += '/';
    return path;
}

std::string lastError() { return std::strerror(errno); }

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// One generation on disk: absent, unreadable or damaged (with the reason), or good.
struct Generation {
    bool exists = false;
    bool good = false;
    std::string error;
    KeyValueEntries entries;
};

Generation inspect(const std::string& path) {
    Generation g;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        g.exists = errno != ENOENT;
        g.error = lastError();
        return g;
    }
    g.exists = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        g.error = "not a regular file";
        ::close(fd);
        return g;
    }
    if (static_cast<uint64_t>(st.st_size) > KeyValueFile::MAX_FILE_SIZE) {
        g.error = "file too large";
        ::close(fd);
        return g;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) {
        g.error = "short read";
        return g;
    }
    g.good = KeyValueFile::decode(bytes, g.entries, g.error);
    return g;
}

// Renames a file that cannot be read out of the way (never deletes it) and returns its new
// name, or "" when even that failed.
std::string moveAside(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        std::string aside = path + KeyValueStore::DAMAGED_SUFFIX;
        if (n > 0) aside += "." + std::to_string(n);
        if (exists(aside)) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return {};
    }
    return {};
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

KeyValueStore::KeyValueStore(Engine& engine) : KeyValueStore(engine.service<Files>().getWritablePath()) {}

KeyValueStore::KeyValueStore(const std::string& directory)
    : m_directory(withSlash(directory)), m_filePath(m_directory + FILE_NAME) {
    load();
}

KeyValueStore& KeyValueStore::getInstance() { return Engine::get().service<KeyValueStore>(); }

void KeyValueStore::load() {
    const std::string previous = previousPath();
    Generation current = inspect(m_filePath);
    if (current.good) {
        m_entries = std::move(current.entries);
        m_bCurrentGood = true;
        return;
    }
    Generation older = inspect(previous);
    if (!current.exists && !older.exists) return;  // first start: an empty store, nothing to say

    // Whatever happens below is said in one line: what was wrong, what was loaded, where the
    // unreadable files went.
    std::string line = "key-value store: ";
    line += current.exists ? m_filePath + " is unreadable (" + current.error + ")" : m_filePath + " is missing";
    if (current.exists) {
        const std::string aside = moveAside(m_filePath);
        line += aside.empty() ? " and could not be moved aside" : ", kept as " + aside;
    }
    if (older.good) {
        m_entries = std::move(older.entries);
        line += "; loaded the previous generation " + previous + " (" + std::to_string(m_entries.size()) + " keys)";
        logWarning(line);
        return;
    }
    if (older.exists) {
        line += "; the previous generation " + previous + " is unreadable too (" + older.error + ")";
        const std::string aside = moveAside(previous);
        line += aside.empty() ? " and could not be moved aside" : ", kept as " + aside;
    } else {
        line += "; there is no previous generation";
    }
    logError(line + "; starting with an empty store");
}

bool KeyValueStore::validKey(std::string_view key) const {
    if (!key.empty() && key.size() <= KeyValueFile::MAX_KEY_LENGTH && key.find('\0') == std::string_view::npos)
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
    m_bDirty = true;
}

template <class T>
const T* KeyValueStore::find(std::string_view key) const {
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

void KeyValueStore::setIntegerForKey(std::string_view key, int value) { put(key, static_cast<int32_t>(value)); }
void KeyValueStore::setBoolForKey(std::string_view key, bool value) { put(key, value); }
void KeyValueStore::setFloatForKey(std::string_view key, float value) { put(key, value); }

void KeyValueStore::setStringForKey(std::string_view key, const std::string& value) {
    if (value.size() > KeyValueFile::MAX_STRING_LENGTH) {
        logWarning("key-value store: refused a string of " + std::to_string(value.size()) + " bytes for " +
                   std::string(key.substr(0, 64)));
        return;
    }
    put(key, value);
}

bool KeyValueStore::hasKey(std::string_view key) const { return m_entries.find(key) != m_entries.end(); }

void KeyValueStore::removeKey(std::string_view key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    m_entries.erase(it);
    m_bDirty = true;
}

bool KeyValueStore::flush() {
    if (!m_bDirty && m_bCurrentGood) return true;

    const std::vector<uint8_t> bytes = KeyValueFile::encode(m_entries);
    if (bytes.size() > KeyValueFile::MAX_FILE_SIZE) {
        logError("key-value store: " + std::to_string(bytes.size()) + " bytes would not load again; not written");
        return false;
    }

    const std::string temporary = m_filePath + TEMPORARY_SUFFIX;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("key-value store: cannot create " + temporary + ": " + lastError());
        return false;
    }
    bool ok = writeAll(fd, bytes);
    std::string failed = ok ? "" : "write";
    if (ok && m_bSyncEnabled && ::fsync(fd) != 0) {
        ok = false;
        failed = "sync";
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        failed = "close";
    }
    if (!ok) {
        logError("key-value store: " + failed + " of " + temporary + " failed: " + lastError());
        ::unlink(temporary.c_str());
        return false;
    }

    // The file being replaced becomes the previous generation. A hard link keeps the current
    // name in place the whole time; where links are not supported, a rename leaves a short
    // window without a current file, which load() covers by reading the previous one.
    const std::string previous = previousPath();
    if (m_bCurrentGood && exists(m_filePath)) {
        const std::string previousTemporary = previous + TEMPORARY_SUFFIX;
        ::unlink(previousTemporary.c_str());
        const bool linked = ::link(m_filePath.c_str(), previousTemporary.c_str()) == 0 &&
                            ::rename(previousTemporary.c_str(), previous.c_str()) == 0;
        if (!linked && ::rename(m_filePath.c_str(), previous.c_str()) != 0)
            logWarning("key-value store: cannot keep " + m_filePath + " as the previous generation: " + lastError());
    } else if (exists(m_filePath)) {
        // Not a generation we wrote or could read: keep it for whoever wants to look at it.
        moveAside(m_filePath);
    }

    if (::rename(temporary.c_str(), m_filePath.c_str()) != 0) {
        logError("key-value store: cannot rename " + temporary + " to " + m_filePath + ": " + lastError());
        return false;
    }
    if (m_bSyncEnabled && !syncDirectory(m_directory))
        logWarning("key-value store: cannot sync the directory " + m_directory + ": " + lastError());
    m_bDirty = false;
    m_bCurrentGood = true;
    return true;
}

} // namespace engine
