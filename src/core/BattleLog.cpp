/*
 * Turns battle events into text lines and hands them to the installed sink. Without a sink, write
 * returns at once; otherwise formatLine joins frame number and kind, and each Field then appends
 * itself in the caller's order. The sink pointer is the state shared by these calls and is not
 * owned here: replacing or resetting it neither closes nor deletes the old sink.
 */
#include "core/BattleLog.h"

#include "core/GameStatics.h"
#include "engine/app/Engine.h"
#include "engine/base/NumberText.h"
#include "engine/director/Director.h"

#include <charconv>
#include <cmath>

namespace {

const GameStatics::Registration s_registration("BattleLog", &BattleLog::resetStatics);

// Bytes are compared unsigned, so those from 0x80 up (UTF-8 text) count as printable and stay
// bare. Empty text is quoted, giving name="".
bool needsQuotes(std::string_view text) {
    if (text.empty()) return true;
    for (unsigned char c : text)
        if (c <= ' ' || c == '"' || c == '\\' || c == '=' || c == 0x7f) return true;
    return false;
}

void appendQuoted(std::string& line, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    line += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            line += "\\\"";
            break;
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            // Other control bytes become two hex digits, high half first: 0x1b prints as \x1b.
            if (c < ' ' || c == 0x7f) {
                line += "\\x";
                line += HEX[c >> 4];
                line += HEX[c & 0xf];
            } else {
                line += static_cast<char>(c);
            }
        }
    }
    line += '"';
}

uint64_t currentFrame() {
    if (!engine::Engine::current()) return 0;
    return engine::Director::getInstance().getFrameCount();
}

} // namespace

// Text is held as a view, so the caller's string must still be alive here; a temporary inside the
// call's braces is.
void BattleLog::Field::appendTo(std::string& line) const {
    line += ' ';
    line += m_name;
    line += '=';
    switch (m_type) {
    case Type::Integer:
        line += std::to_string(m_integer);
        break;
    case Type::Float:
        line += formatFloat(m_float);
        break;
    case Type::Text:
        if (needsQuotes(m_text))
            appendQuoted(line, m_text);
        else
            line += m_text;
        break;
    }
}

std::string BattleLog::formatFloat(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Three decimals are finer than anything the battle shows (positions, seconds, factors) and
    // to_chars rounds them exactly, without the locale printf would consult.
    char buffer[64];
    // The longest finite float needs 44 characters (sign, 39 digits, point, three decimals), so
    // the buffer has room.
    auto [end, error] = engine::NumberText::writeFixed(buffer, buffer + sizeof buffer, value, 3);
    if (error != std::errc()) return "nan";
    std::string text(buffer, end);
    // The decimal point stops this loop, which keeps the zeros of whole numbers: 100.000 becomes
    // "100." and then "100". The "-0" test has to follow the trimming: -0.0004 goes from "-0.000"
    // to "-0" to "0".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string BattleLog::formatLine(uint64_t frame, std::string_view kind,
                                  std::initializer_list<Field> fields) {
    std::string line = std::to_string(frame);
    line += ' ';
    line += kind;
    for (const Field& field : fields)
        field.appendTo(line);
    return line;
}

void BattleLog::write(std::string_view kind, std::initializer_list<Field> fields) {
    if (!s_sink) return;
    s_sink->writeLine(formatLine(currentFrame(), kind, fields));
}

BattleLog::Sink* BattleLog::setSink(Sink* sink) {
    Sink* previous = s_sink;
    s_sink = sink;
    return previous;
}

void BattleLog::resetStatics() {
    s_sink = nullptr;
}

void BattleLog::StringSink::writeLine(std::string_view line) {
    m_text += line;
    m_text += '\n';
}

BattleLog::FileSink::FileSink(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}

BattleLog::FileSink::~FileSink() {
    close();
}

void BattleLog::FileSink::writeLine(std::string_view line) {
    if (!m_file) return;
    if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::fputc('\n', m_file) == EOF)
        m_bFailed = true;
}

// The error flag is read before fclose, which ends the stream's life, and fclose runs even when
// the flush failed. A second call returns false, even after a successful first one. The destructor
// drops the result, so call this directly to learn it.
bool BattleLog::FileSink::close() {
    if (!m_file) return false;
    const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_bFailed = m_bFailed || !flushed || !closed;
    return !m_bFailed;
}
