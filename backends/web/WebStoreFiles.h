// WebStoreFiles: the key-value store's file calls, noting each commit so the page can write the
// writable folder back to the browser's storage.
#pragma once

#include "engine/storage/StoreFiles.h"

namespace engine::web {

// The writable folder lives in memory while the page runs and is read from and written to the
// browser's storage as a whole (emscripten's IDBFS). Every call goes to the real calls; a
// rename is the moment a commit's file takes its place, so it marks the folder for writing back.
class WebStoreFiles final : public StoreFiles {
public:
    explicit WebStoreFiles(StoreFiles& real = StoreFiles::posix()) : m_real(real) {}

    // True once after a commit: the platform then starts one write-back.
    bool takeCommitted() {
        const bool committed = m_committed;
        m_committed = false;
        return committed;
    }

    int openForReading(const std::string& path) override { return m_real.openForReading(path); }
    int createForWriting(const std::string& path) override { return m_real.createForWriting(path); }
    int openDirectory(const std::string& path) override { return m_real.openDirectory(path); }
    int status(int fd, Status& out) override { return m_real.status(fd, out); }
    int64_t read(int fd, void* buffer, size_t size) override { return m_real.read(fd, buffer, size); }
    int64_t write(int fd, const void* buffer, size_t size) override { return m_real.write(fd, buffer, size); }
    int sync(int fd) override { return m_real.sync(fd); }
    int close(int fd) override { return m_real.close(fd); }
    int exists(const std::string& path) override { return m_real.exists(path); }
    int link(const std::string& from, const std::string& to) override { return m_real.link(from, to); }
    int rename(const std::string& from, const std::string& to) override {
        const int result = m_real.rename(from, to);
        if (result == 0) m_committed = true;
        return result;
    }
    int remove(const std::string& path) override { return m_real.remove(path); }

private:
    StoreFiles& m_real;
    bool m_committed = false;
};

} // namespace engine::web
