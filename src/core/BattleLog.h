// BattleLog: the battle's event log, one line per event, for golden seeded runs, replays and balance reports.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

// A line reads "<frame> <kind> field=value field=value ...": the director's frame number, the
// event's kind and its fields in the order the caller gave them. The log is off until a sink is
// set (a test or gravok-sim does it); while it is off an event costs one load and one branch,
// because BATTLE_LOG tests isOn() before it builds a single field.
//
// Lines are compared byte for byte against committed golden logs, so every value prints the same
// way on every machine and in every locale: integers in decimal, floats with at most three
// decimals (trailing zeros dropped, "-0" printed as "0"), strings bare unless they hold a blank, a
// quote, a backslash, an '=' or a control character, in which case they are quoted with C-style
// escapes. Main thread only, like the rest of the game logic.
class BattleLog {
public:
    // One field of an event. Built from braces: {"hp", 120}, {"x", 301.5f}, {"kind", "zombie"}.
    class Field {
    public:
        template <std::integral T>
        Field(const char* name, T value) : m_name(name), m_type(Type::Integer), m_integer(toInteger(value)) {}
        template <std::floating_point T>
        Field(const char* name, T value)
            : m_name(name), m_type(Type::Float), m_float(static_cast<float>(value)) {}
        Field(const char* name, const char* value)
            : m_name(name), m_type(Type::Text), m_text(value ? value : "") {}
        Field(const char* name, std::string_view value) : m_name(name), m_type(Type::Text), m_text(value) {}
        Field(const char* name, const std::string& value) : m_name(name), m_type(Type::Text), m_text(value) {}

        // Appends " name=value".
        void appendTo(std::string& line) const;

    private:
        enum class Type { Integer, Float, Text };
        template <std::integral T> static int64_t toInteger(T value) {
            if constexpr (std::same_as<T, bool>)
                return value ? 1 : 0;
            else
                return static_cast<int64_t>(value);
        }

        const char* m_name;
        Type m_type;
        int64_t m_integer = 0;
        float m_float = 0.f;
        std::string_view m_text;
    };

    // Where the lines go. Called once per event with the whole line, without its newline.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void writeLine(std::string_view line) = 0;
    };

    // Collects every line, each followed by '\n', into text().
    class StringSink final : public Sink {
    public:
        void writeLine(std::string_view line) override;
        const std::string& text() const { return m_text; }
        void clear() { m_text.clear(); }

    private:
        std::string m_text;
    };

    // Writes every line to a file (created or truncated when opened); ok() says whether it
    // opened.
    class FileSink final : public Sink {
    public:
        explicit FileSink(const std::string& path);
        ~FileSink() override;
        FileSink(const FileSink&) = delete;
        FileSink& operator=(const FileSink&) = delete;
        bool ok() const { return m_file != nullptr; }
        void writeLine(std::string_view line) override;
        // Writes out what is buffered and closes the file: false when any line did not reach it
        // (a full disk says so only here), so a program never reports a log it did not make.
        bool close();

    private:
        std::FILE* m_file = nullptr;
        bool m_bFailed = false;
    };

    // Installs the sink (nullptr turns the log off) and returns the one it replaces. The caller
    // keeps ownership and removes the sink before it goes.
    static Sink* setSink(Sink* sink);
    static bool isOn() { return s_sink != nullptr; }

    // Writes one event; does nothing while the log is off. Call it through BATTLE_LOG.
    static void write(std::string_view kind, std::initializer_list<Field> fields = {});

    // The line write() would send at this frame (exposed for the format's own tests).
    static std::string formatLine(uint64_t frame, std::string_view kind, std::initializer_list<Field> fields);
    static std::string formatFloat(float value);

    // Turns the log off; registered with GameStatics.
    static void resetStatics();

private:
    static inline Sink* s_sink = nullptr;
};

// BATTLE_LOG("kill", {{"monster", type}, {"coins", coins}}): the fields are not even built while
// the log is off.
#define BATTLE_LOG(...)                                                                                      \
    do {                                                                                                     \
        if (BattleLog::isOn()) BattleLog::write(__VA_ARGS__);                                                \
    } while (false)
