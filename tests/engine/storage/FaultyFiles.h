// FaultyFiles: the store's real file calls, with chosen calls made to fail and every call counted.
#pragma once

#include "engine/storage/StoreFiles.h"

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine::test {

// Each override goes through pass(), which counts the call and then either returns a chosen error
// or runs the real call. The open calls also record the path of their descriptor, so that later
// calls on that descriptor can be matched by path.
class FaultyFiles final : public StoreFiles {
public:
    enum class Call {
        OpenForReading,
        CreateForWriting,
        OpenDirectory,
        Status,
        Read,
        Write,
        Sync,
        Close,
        Exists,
        Link,
        Rename,
        Remove
    };

    // Calls of `call` on a path ending in `pathEnd` (for calls on a descriptor: the path it was
    // opened with; "" matches every path) fail with `error` (a positive errno value), `times`
    // times or, with -1, until clear().
    void fail(Call call, std::string pathEnd, int error, int times = -1) {
        // Entries are tried in the order they were added and the first live match decides, so a
        // second entry for the same call and path takes effect once the first is used up.
        m_faults.push_back({call, std::move(pathEnd), error, times});
    }
    // Drops the pending failures only; counts and the paths of open descriptors stay.
    void clear() { m_faults.clear(); }

    // Calls made so far, failed ones included.
    int count(Call call) const {
        auto it = m_counts.find(call);
        return it == m_counts.end() ? 0 : it->second;
    }
    void resetCounts() { m_counts.clear(); }

    int openForReading(const std::string& path) override {
        return opened(path, pass(Call::OpenForReading, path, [&] { return real().openForReading(path); }));
    }
    int createForWriting(const std::string& path) override {
        return opened(path,
                      pass(Call::CreateForWriting, path, [&] { return real().createForWriting(path); }));
    }
    int openDirectory(const std::string& path) override {
        return opened(path, pass(Call::OpenDirectory, path, [&] { return real().openDirectory(path); }));
    }
    int status(int fd, Status& out) override {
        return pass(Call::Status, pathOf(fd), [&] { return real().status(fd, out); });
    }
    int64_t read(int fd, void* buffer, size_t size) override {
        return pass(Call::Read, pathOf(fd), [&] { return real().read(fd, buffer, size); });
    }
    int64_t write(int fd, const void* buffer, size_t size) override {
        return pass(Call::Write, pathOf(fd), [&] { return real().write(fd, buffer, size); });
    }
    int sync(int fd) override {
        return pass(Call::Sync, pathOf(fd), [&] { return real().sync(fd); });
    }
    int close(int fd) override {
        const std::string path = pathOf(fd);
        // The path is looked up before this and the entry dropped before the real close, because
        // the system may hand out the same number again for another file.
        m_paths.erase(fd);
        // The descriptor is closed whatever the answer, as the real call does.
        const int result = real().close(fd);
        // The close has already happened, so the callback only hands back its result. A chosen
        // error replaces that answer without leaking the descriptor.
        return pass(Call::Close, path, [&] { return result; });
    }
    int exists(const std::string& path) override {
        return pass(Call::Exists, path, [&] { return real().exists(path); });
    }
    int link(const std::string& from, const std::string& to) override {
        // Matched by the target path, as in rename(): a failure on the final name hits the step
        // that puts a file in place under that name.
        return pass(Call::Link, to, [&] { return real().link(from, to); });
    }
    int rename(const std::string& from, const std::string& to) override {
        return pass(Call::Rename, to, [&] { return real().rename(from, to); });
    }
    int remove(const std::string& path) override {
        return pass(Call::Remove, path, [&] { return real().remove(path); });
    }

private:
    struct Fault {
        Call call;
        std::string pathEnd;
        int error;
        // Failures left: counts down to 0, where the entry no longer matches; a negative value
        // never runs down.
        int times;
    };

    static StoreFiles& real() { return StoreFiles::posix(); }
    static bool endsWith(const std::string& s, const std::string& end) {
        // The size check comes first because the subtraction is unsigned and would wrap for a
        // short path. Matching the end means "dir/a.tmp" matches "a.tmp" but not "a".
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }

    template <class Real>
    auto pass(Call call, const std::string& path, Real realCall) -> decltype(realCall()) {
        ++m_counts[call];
        for (Fault& f : m_faults) {
            // With times at 1, the first matching call fails and lowers it to 0; the next one
            // skips this entry and can reach the real call.
            if (f.call != call || f.times == 0 || !endsWith(path, f.pathEnd)) continue;
            if (f.times > 0) --f.times;
            // Errors travel as negated errno values, so EIO is returned as -EIO and errno itself
            // is not set.
            return -f.error;
        }
        return realCall();
    }
    int opened(const std::string& path, int fd) {
        // Only a successful open is recorded. Assigning also replaces an older path if the number
        // has been used before.
        if (fd >= 0) m_paths[fd] = path;
        return fd;
    }
    std::string pathOf(int fd) const {
        auto it = m_paths.find(fd);
        // A descriptor that was not opened through this object has an empty path, which only an
        // entry with an empty pathEnd matches.
        return it == m_paths.end() ? std::string() : it->second;
    }

    std::vector<Fault> m_faults;
    std::map<Call, int> m_counts;
    std::map<int, std::string> m_paths;
};

} // namespace engine::test
