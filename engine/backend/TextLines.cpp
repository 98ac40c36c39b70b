/*
 * Splits UTF-8 text into drawable lines with greedy wrapping. layout() first divides the text at
 * '\n', then walks each paragraph one code point at a time through nextCodePoint(), asking the
 * caller's measure callback whether the growing line still fits. Nothing is kept between calls,
 * and positions are byte offsets, not character counts.
 */
#include "engine/backend/TextLines.h"

namespace engine {

namespace {

// Ideographs, kana, hangul and full-width forms: a line may break before or after them.
bool breaksBeside(uint32_t cp) {
    return (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7af) || (cp >= 0xf900 && cp <= 0xfaff) ||
           (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xffef) || (cp >= 0x20000 && cp <= 0x2fa1f);
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    return s;
}

} // namespace

size_t TextLines::nextCodePoint(const std::string& s, size_t i, uint32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(s[i]);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4.
    const size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        codePoint = 0xfffd;
        return 1;
    }
    // The mask keeps the lead's payload bits. For E2 82 AC the value goes from 2 to 0x82 to
    // 0x20ac.
    codePoint = len == 1 ? lead : lead & (0x7fu >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xc0) != 0x80) {
            codePoint = 0xfffd;
            return 1;
        }
        codePoint = (codePoint << 6) | (c & 0x3fu);
    }
    return len;
}

std::vector<std::string> TextLines::layout(const std::string& text, float width, const Measure& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (width <= 0.f || paragraph.empty()) {
            lines.push_back(trimRight(paragraph));
        } else {
            // Greedy: grow the line a character at a time; when it no longer fits, cut at the
            // last break opportunity, or before the character that overflowed.
            size_t lineStart = 0;
            while (lineStart < paragraph.size()) {
                size_t i = lineStart, fitEnd = lineStart, lastBreak = std::string::npos;
                uint32_t prev = 0;
                bool overflow = false;
                while (i < paragraph.size()) {
                    uint32_t cp = 0;
                    const size_t len = nextCodePoint(paragraph, i, cp);
                    // Requiring i > lineStart keeps a cut past the line's start, so the outer loop
                    // advances.
                    if (i > lineStart && (cp == ' ' || breaksBeside(cp) || breaksBeside(prev))) lastBreak = i;
                    // Spaces are not measured, so blanks hanging over the edge never force a
                    // break. With one unit per character and width 4, "ab cd" overflows at 'd',
                    // cuts at offset 2 and gives "ab" and "cd".
                    if (cp != ' ' && measure(paragraph.substr(lineStart, i + len - lineStart)) > width) {
                        overflow = true;
                        break;
                    }
                    i += len;
                    fitEnd = i;
                    prev = cp;
                }
                size_t cut = fitEnd;
                if (overflow) {
                    if (lastBreak != std::string::npos)
                        cut = lastBreak;
                    else if (fitEnd == lineStart)  // not even one character fits: it gets a line of its own
                        cut = lineStart + nextCodePoint(paragraph, lineStart, prev);
                }
                lines.push_back(trimRight(paragraph.substr(lineStart, cut - lineStart)));
                lineStart = cut;
                while (lineStart < paragraph.size() && paragraph[lineStart] == ' ') ++lineStart;
            }
        }
        // Text that ends in '\n' gets one more, empty line, and empty text yields a single empty
        // line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace engine
