#include "engine/resource/Files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/storage/StoreFiles.h"

#include <cerrno>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The error_code overload turns a failed lookup into false instead of an exception. A folder with
// the asset's name does not count as a match.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The whole file in one read: unbuffered, so the kernel is asked for the size the file has
// (reading it through a stream iterator went a byte at a time). A file that tells no size (a
// pipe, a file the kernel makes as it is read) is read in pieces to its end; one that grows
// while it is read is taken at the size it had.
template <class Container>
std::optional<Container> readWhole(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::setvbuf(file, nullptr, _IONBF, 0);
    Container out;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > 0) {
        out.resize(static_cast<size_t>(size));
        out.resize(std::fread(out.data(), 1, out.size(), file));
    } else {
        constexpr size_t PIECE = 64 * 1024;
        for (size_t got = PIECE; got == PIECE && !std::ferror(file);) {
            const size_t at = out.size();
            out.resize(at + PIECE);
            got = std::fread(out.data() + at, 1, PIECE, file);
            out.resize(at + got);
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return out;
}

} // namespace

Files::Files(Engine& engine) {
    for (const auto& root : engine.config().assetRoots)
        if (!root.empty()) addSearchPath(root);
    setWritablePath(engine.config().writableDir);
}

void Files::setWritablePath(const std::string& writableDir) {
    std::string dir = writableDir;
    if (dir.empty()) {
        logWarning("files: no writable directory configured; writing into the current directory");
        dir = ".";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) logWarning("files: cannot create the writable directory " + dir + ": " + ec.message());
    m_writablePath = withSlash(dir);
}

Files& Files::getInstance() { return Engine::get().service<Files>(); }

std::optional<std::vector<uint8_t>> Files::readFile(const std::string& path) {
    return readWhole<std::vector<uint8_t>>(path);
}

bool Files::readOutsideFile(const std::string& path, size_t maxBytes, Links links, std::vector<uint8_t>& out,
                            std::string& error) {
    out.clear();
    StoreFiles& files = StoreFiles::posix();
    const int fd = StoreFiles::openOutsideForReading(path, links == Links::Follow);
    if (fd < 0) {
        error = fd == -ELOOP && links == Links::Refuse ? "a symbolic link (not followed)" : std::strerror(-fd);
        return false;
    }
    auto fail = [&](std::string why) {
        files.close(fd);
        out.clear();
        error = std::move(why);
        return false;
    };
    StoreFiles::Status status;
    if (const int result = files.status(fd, status); result < 0) return fail(std::strerror(-result));
    if (!status.regular) return fail("not a regular file");
    if (status.size > maxBytes) return fail("larger than " + std::to_string(maxBytes) + " bytes");
    out.resize(static_cast<size_t>(status.size));
    size_t done = 0;
    while (done < out.size()) {
        const int64_t n = files.read(fd, out.data() + done, out.size() - done);
        if (n < 0) return fail(std::strerror(static_cast<int>(-n)));
        if (n == 0) break; // it shrank while we read: what is there is what it holds now
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    files.close(fd);
    return true;
}

std::string Files::withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// With roots a/ and b/, the name x.png is tried as a/x.png and then b/x.png. Absolute names skip
// the roots and need no lock.
std::string Files::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    std::lock_guard lock(m_mutex);
    for (const auto& root : m_searchPaths) {
        std::string candidate = root + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool Files::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::vector<uint8_t>> Files::getDataFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::vector<uint8_t>>(path);
}

std::optional<std::string> Files::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::string>(path);
}

std::vector<std::string> Files::listDirectory(const std::string& dir) const {
    std::vector<std::string> folders;
    if (!dir.empty() && dir.front() == '/') {
        folders.push_back(dir);
    } else {
        // The lock covers only the copying of the roots, not the slower directory walk below.
        std::lock_guard lock(m_mutex);
        for (const auto& root : m_searchPaths) folders.push_back(root + dir);
    }
    // The set both sorts the names and merges duplicates found under several roots.
    std::set<std::string> names;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.insert(it->path().filename().string());
    }
    return {names.begin(), names.end()};
}

void Files::addSearchPath(const std::string& path, bool front) {
    // withSlash would turn an empty path into the file system root.
    if (path.empty()) return;
    std::string root = withSlash(path);
    std::lock_guard lock(m_mutex);
    // Roots are compared as text after the slash is added, so assets and assets/ are the same root
    // but ./assets is another.
    auto known = std::find(m_searchPaths.begin(), m_searchPaths.end(), root);
    if (known != m_searchPaths.end()) {
        // Moves the known root to the front and keeps the order of the rest: a/, b/, c/ with c/
        // requested becomes c/, a/, b/.
        if (front) std::rotate(m_searchPaths.begin(), known, known + 1);
        return;
    }
    if (front)
        m_searchPaths.insert(m_searchPaths.begin(), std::move(root));
    else
        m_searchPaths.push_back(std::move(root));
}

// Returns a copy, so the caller can walk it without holding the lock.
std::vector<std::string> Files::getSearchPaths() const {
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

} // namespace engine
