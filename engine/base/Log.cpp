/*
 * Sends log lines to one replaceable sink, with the sink, the minimum level and every write
 * guarded by one mutex.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex() {
    // Function-local statics are built on first use, so logging works even from another file's
    // static initialiser.
    static std::mutex m;
    return m;
}

void stderrSink(LogLevel level, std::string_view line) {
    static constexpr const char* kTags[] = {"debug", "info", "warning", "error"};
    std::fprintf(stderr, "[%s] %.*s\n", kTags[static_cast<int>(level)], static_cast<int>(line.size()), line.data());
}

Log::Sink& sink() {
    static Log::Sink s = stderrSink;
    return s;
}

LogLevel& minimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

} // namespace

void Log::write(LogLevel level, std::string_view line) {
    std::lock_guard lock(logMutex());
    if (level < minimumLevel()) return;
    // The lock is still held here, so a sink must not log or call setSink() itself.
    if (sink()) sink()(level, line);
}

Log::Sink Log::setSink(Sink newSink) {
    std::lock_guard lock(logMutex());
    Sink old = std::move(sink());
    sink() = newSink ? std::move(newSink) : Sink(stderrSink);
    return old;
}

void Log::setMinimumLevel(LogLevel level) {
    std::lock_guard lock(logMutex());
    minimumLevel() = level;
}

} // namespace engine
