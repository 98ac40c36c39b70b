// One logging funnel for the engine and the game; tests install a sink to read the lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    static void write(LogLevel level, std::string_view line);
    // Replaces the sink (stderr by default); returns the previous one so a test can restore it.
    static Sink setSink(Sink sink);
    static void setMinimumLevel(LogLevel level);
};

inline void logDebug(std::string_view line) { Log::write(LogLevel::Debug, line); }
inline void logInfo(std::string_view line) { Log::write(LogLevel::Info, line); }
inline void logWarning(std::string_view line) { Log::write(LogLevel::Warning, line); }
inline void logError(std::string_view line) { Log::write(LogLevel::Error, line); }

} // namespace engine
