// StoreFiles: the file calls the key-value store makes, behind one small seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The store reaches the disk only through these calls, so that a test can make any one of them
// fail the way a phone's disk does (too many open files, permission denied, an I/O error, a
// full or read-only disk) and check that no stored value is lost. They mirror the POSIX calls:
// every call returns 0, a descriptor or a byte count on success and a negative errno value
// (-ENOENT, -EMFILE, ...) on failure, and an interrupted call is repeated inside, never
// reported. Main thread only, like the store.
class StoreFiles {
public:
    struct Status {
        bool regular = false;
        uint64_t size = 0;
    };

    virtual ~StoreFiles() = default;

    virtual int openForReading(const std::string& path) = 0;
    // Creates or truncates, permissions 0644.
    virtual int createForWriting(const std::string& path) = 0;
    virtual int openDirectory(const std::string& path) = 0;
    virtual int status(int fd, Status& out) = 0;
    // May return fewer bytes than asked; 0 at the end of the file.
    virtual int64_t read(int fd, void* buffer, size_t size) = 0;
    virtual int64_t write(int fd, const void* buffer, size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    // 0 when something (a file, a folder, a link) is at `path`, -ENOENT when nothing is.
    virtual int exists(const std::string& path) = 0;
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int remove(const std::string& path) = 0;

    // The real calls (engine/storage/PosixStoreFiles.cpp); one stateless instance per process.
    static StoreFiles& posix();

    // Two real calls for files that come from outside the store (a recording, an old crash
    // dump), with the same answers as above; the rest of the work goes through posix().
    // Opens without ever blocking (a FIFO or a device answers at once rather than waiting for a
    // writer), and, with `followLinks` false, fails with -ELOOP when `path` is a symbolic link.
    static int openOutsideForReading(const std::string& path, bool followLinks);
    // A new file for writing, permissions 0600; fails with -EEXIST when anything, a dangling
    // link included, is at `path`, so it can never write through a link.
    static int createNewFile(const std::string& path);
};

} // namespace engine
