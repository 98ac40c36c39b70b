// The store's file calls on a POSIX system: the one engine source that includes OS headers.
#include "engine/storage/StoreFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Repeats a call that a signal interrupted; any other failure comes back as -errno.
template <class Call> auto retried(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0) return result;
        if (errno != EINTR) return -errno;
    }
}

class PosixStoreFiles final : public StoreFiles {
public:
    // Never blocks: a FIFO left where the store belongs would otherwise hang the start for good
    // (it is then no regular file, so it reads as damaged and is moved aside).
    int openForReading(const std::string& path) override {
        return retried([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    }
    int createForWriting(const std::string& path) override {
        return retried([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); });
    }
    int openDirectory(const std::string& path) override {
        return retried([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    }
    int status(int fd, Status& out) override {
        struct stat st {};
        const int result = retried([&] { return ::fstat(fd, &st); });
        if (result < 0) return result;
        out.regular = S_ISREG(st.st_mode);
        out.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
        return 0;
    }
    int64_t read(int fd, void* buffer, size_t size) override {
        return retried([&] { return static_cast<int64_t>(::read(fd, buffer, size)); });
    }
    int64_t write(int fd, const void* buffer, size_t size) override {
        return retried([&] { return static_cast<int64_t>(::write(fd, buffer, size)); });
    }
    int sync(int fd) override {
        return retried([&] { return ::fsync(fd); });
    }
    // Never repeated: after an interrupted close the descriptor is already gone on Linux, and a
    // second close could hit a descriptor another thread has just been given.
    int close(int fd) override { return ::close(fd) == 0 || errno == EINTR ? 0 : -errno; }
    int exists(const std::string& path) override {
        struct stat st {};
        return retried([&] { return ::lstat(path.c_str(), &st); });
    }
    int link(const std::string& from, const std::string& to) override {
        return retried([&] { return ::link(from.c_str(), to.c_str()); });
    }
    int rename(const std::string& from, const std::string& to) override {
        return retried([&] { return ::rename(from.c_str(), to.c_str()); });
    }
    int remove(const std::string& path) override {
        return retried([&] { return ::unlink(path.c_str()); });
    }
};

} // namespace

int StoreFiles::openOutsideForReading(const std::string& path, bool followLinks) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    return retried([&] { return ::open(path.c_str(), flags); });
}

int StoreFiles::createNewFile(const std::string& path) {
    return retried([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
}

StoreFiles& StoreFiles::posix() {
    static PosixStoreFiles files;
    return files;
}

} // namespace engine
