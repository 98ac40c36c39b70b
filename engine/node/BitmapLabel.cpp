/*
 * Turns a text font description into a glyph table and lays UTF-8 text out as textured quads. The
 * first label of a font parses it and stores the result in a per-engine cache; later labels share
 * that read-only data. Each change of text or alignment runs the whole layout again, filling the
 * vertices and a parallel list of page indexes. Drawing only transforms and colours copies of
 * those quads, so moving or tinting a label needs no new layout.
 */
#include "engine/node/BitmapLabel.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "engine/app/Engine.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Files.h"
#include "engine/resource/TextureCache.h"

namespace engine {

// A font returned by parseFont keeps one promise that the layout relies on: the page of each glyph
// is a valid index into pages, and that entry has a name.
struct BitmapLabel::Font {
    int lineHeight = 0;
    int base = 0;
    // Indexed by page id; an id the font skipped leaves an empty name in its slot.
    std::vector<std::string> pages;  // asset names, prefix applied
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::unordered_map<uint64_t, int> kerning;  // (first << 32 | second) -> amount

    // Order matters, since the first code fills the high 32 bits of the key: A then V is a
    // different entry from V then A. A pair without an entry gets 0.
    int kerningBetween(uint32_t first, uint32_t second) const {
        const auto it = kerning.find((uint64_t{first} << 32) | second);
        return it == kerning.end() ? 0 : it->second;
    }
};

namespace {

// Parsed fonts of this engine, by file name: a score label made every frame must not re-read it.
struct BitmapFontCache {
    explicit BitmapFontCache(Engine&) {}
    // Holds successfully parsed fonts only, so a font that failed is read again on the next
    // attempt.
    std::map<std::string, std::shared_ptr<const BitmapLabel::Font>> fonts;
};

// The words of one line: a tag, then key=value pairs whose value may be quoted.
struct FntLine {
    // The tag and fields are views into the parsed text, which must outlive this object.
    std::string_view tag;
    std::vector<std::pair<std::string_view, std::string_view>> fields;

    // The first of several equal keys wins. The pointer refers into fields and is valid until that
    // vector changes.
    const std::string_view* find(std::string_view key) const {
        for (const auto& field : fields)
            if (field.first == key) return &field.second;
        return nullptr;
    }
    // True only if the whole value is a number that fits an int. A missing or empty value leaves
    // out untouched, so callers preset their defaults; "3px" returns false although 3 has already
    // been stored.
    bool integer(std::string_view key, int& out) const {
        const std::string_view* value = find(key);
        if (!value || value->empty()) return false;
        std::string_view text = *value;
        // std::from_chars takes a minus sign but not a plus, so a leading plus is dropped first.
        if (text.front() == '+') text.remove_prefix(1);
        const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
        return result.ec == std::errc() && result.ptr == text.data() + text.size();
    }
};

// Walks the line once with a single position. For example, page id=0 file="a b.png" gives the tag
// page and the pairs id, 0 and file, a b.png. Each round of the main loop moves forward by at
// least one character, so odd input cannot stall it.
FntLine splitLine(std::string_view line) {
    FntLine parsed;
    size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    };
    skipSpace();
    const size_t tagStart = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
    parsed.tag = line.substr(tagStart, pos - tagStart);
    while (pos < line.size()) {
        skipSpace();
        const size_t keyStart = pos;
        while (pos < line.size() && line[pos] != '=' && line[pos] != ' ' && line[pos] != '\t') ++pos;
        const std::string_view key = line.substr(keyStart, pos - keyStart);
        std::string_view value;
        if (pos < line.size() && line[pos] == '=') {
            ++pos;
            if (pos < line.size() && line[pos] == '"') {
                // Inside quotes blanks belong to the value. Without a closing quote the value runs
                // to the end of the line.
                const size_t valueStart = ++pos;
                while (pos < line.size() && line[pos] != '"') ++pos;
                value = line.substr(valueStart, pos - valueStart);
                if (pos < line.size()) ++pos;
            } else {
                const size_t valueStart = pos;
                while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
                value = line.substr(valueStart, pos - valueStart);
            }
        }
        // Trailing blanks and a lone equals sign produce an empty key, which is dropped. A word
        // without an equals sign stays, with an empty value that integer refuses.
        if (!key.empty()) parsed.fields.emplace_back(key, value);
    }
    return parsed;
}

// UTF-8 to code points; a broken sequence becomes U+FFFD and the reader moves on.
std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    // Each code point uses at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = c;
        if (c >= 0x80) {
            // The high bits of the lead byte tell how many bytes follow, and the rest start the
            // code point. C3 A9 begins with 3, then the loop shifts by six and adds 29 hex, giving
            // E9.
            if ((c >> 5) == 0x6) {
                extra = 1;
                cp = c & 0x1Fu;
            } else if ((c >> 4) == 0xE) {
                extra = 2;
                cp = c & 0x0Fu;
            } else if ((c >> 3) == 0x1E) {
                extra = 3;
                cp = c & 0x07u;
            } else {
                extra = text.size();  // a stray continuation byte: fails the check below
            }
        }
        // The last byte of the sequence must still lie within the text, or the loop would read
        // past its end.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after the broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

} // namespace

// Reads line by line and dispatches on the tag. A bad record is skipped and counted, so one
// damaged glyph does not cost the whole font; only a missing common line, an invalid line height
// or the lack of any page gives nullptr. Problems are gathered into one warning at the end.
std::shared_ptr<const BitmapLabel::Font> BitmapLabel::parseFont(std::string_view text, const std::string& fntFile,
                                                                std::string_view nameForLog) {
    auto font = std::make_shared<Font>();
    bool haveCommon = false;
    size_t badLines = 0;
    // What the "chars" and "kernings" lines announce against what follows: a file cut at a line
    // break parses cleanly and would otherwise lose its last glyphs without a word.
    int announcedChars = -1, announcedKernings = -1;
    size_t charLines = 0, kerningLines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then lands past the end and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const FntLine line = splitLine(text.substr(start, end - start));
        start = end + 1;
        if (line.tag == "common") {
            haveCommon = line.integer("lineHeight", font->lineHeight) && font->lineHeight > 0;
            if (!line.integer("base", font->base)) font->base = font->lineHeight;
            if (!haveCommon) ++badLines;
        } else if (line.tag == "page") {
            int id = -1;
            const std::string_view* file = line.find("file");
            // Page ids are small and dense; a wild id would make us allocate without bound.
            const std::string page = file ? TextureCache::resolveRelativeName(fntFile, std::string(*file)) : std::string();
            if (!line.integer("id", id) || id < 0 || id > 255 || page.empty()) {
                ++badLines;
                continue;
            }
            // Pages may come in any order: id 2 first makes three slots, with 0 and 1 empty until
            // their own lines arrive.
            if (font->pages.size() <= static_cast<size_t>(id)) font->pages.resize(static_cast<size_t>(id) + 1);
            font->pages[static_cast<size_t>(id)] = page;
        } else if (line.tag == "chars") {
            // Without a count the value stays -1, which turns the completeness check off.
            line.integer("count", announcedChars);
        } else if (line.tag == "kernings") {
            line.integer("count", announcedKernings);
        } else if (line.tag == "char") {
            // Counted before validation, so a malformed record is reported as bad and not also as
            // cut off.
            ++charLines;
            int id = 0;
            Glyph g;
            // Position, size and advance are required. A negative id is refused because the cast
            // to unsigned below would turn it into a huge code.
            if (!line.integer("id", id) || id < 0 || !line.integer("x", g.x) || !line.integer("y", g.y) ||
                !line.integer("width", g.width) || !line.integer("height", g.height) ||
                !line.integer("xadvance", g.xAdvance) || g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0) {
                ++badLines;
                continue;
            }
            // Offsets are optional and stay 0 when absent.
            line.integer("xoffset", g.xOffset);
            line.integer("yoffset", g.yOffset);
            // Reset explicitly, because integer may have stored the leading digits of a value it
            // then refused.
            if (!line.integer("page", g.page)) g.page = 0;
            // A repeated id replaces the earlier glyph.
            font->glyphs[static_cast<uint32_t>(id)] = g;
        } else if (line.tag == "kerning") {
            ++kerningLines;
            int first = 0, second = 0, amount = 0;
            if (!line.integer("first", first) || !line.integer("second", second) || !line.integer("amount", amount) ||
                first < 0 || second < 0) {
                ++badLines;
                continue;
            }
            font->kerning[(uint64_t{static_cast<uint32_t>(first)} << 32) | static_cast<uint32_t>(second)] = amount;
        }
        // info and unknown tags carry nothing we draw with.
    }
    // Glyphs pointing at a page the file never named cannot be drawn.
    for (auto it = font->glyphs.begin(); it != font->glyphs.end();) {
        // Checked only after all lines are read, since a page line may follow the glyphs that use
        // it. The range tests come first because the name lookup indexes the vector.
        const bool pageKnown = it->second.page >= 0 && static_cast<size_t>(it->second.page) < font->pages.size() &&
                               !font->pages[static_cast<size_t>(it->second.page)].empty();
        if (pageKnown) {
            ++it;
        } else {
            ++badLines;
            it = font->glyphs.erase(it);
        }
    }
    if (!haveCommon || font->pages.empty()) {
        logWarning("bitmap font " + std::string(nameForLog) + ": no usable common or page line");
        return nullptr;
    }
    std::string problems;
    if (badLines > 0) problems = "skipped " + std::to_string(badLines) + " bad line(s)";
    // Reports a shortfall only: 95 announced and 90 found is worth a warning, while more than
    // announced passes.
    const auto shortOf = [&problems](int announced, size_t found, const char* what) {
        if (announced < 0 || found >= static_cast<size_t>(announced)) return;
        problems += (problems.empty() ? "" : "; ") + std::string("holds ") + std::to_string(found) + " of the " +
                    std::to_string(announced) + " " + what + " it announces (cut short?)";
    };
    shortOf(announcedChars, charLines, "characters");
    shortOf(announcedKernings, kerningLines, "kerning pairs");
    if (!problems.empty()) logWarning("bitmap font " + std::string(nameForLog) + ": " + problems);
    return font;
}

// On failure the label is deleted directly, as it has not been handed to autorelease yet.
BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile, TextHAlignment hAlign) {
    auto* label = new BitmapLabel();
    if (label->initWithFont(text, fntFile, hAlign)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

// Fails when the font cannot be read or parsed. The font and its page textures must be in place
// before rebuild, which looks up glyphs in one and textures in the other.
bool BitmapLabel::initWithFont(const std::string& text, const std::string& fntFile, TextHAlignment hAlign) {
    if (!Node::init()) return false;
    auto& cache = Engine::get().service<BitmapFontCache>().fonts;
    auto found = cache.find(fntFile);
    if (found == cache.end()) {
        const std::optional<std::string> bytes = Files::getInstance().getStringFromFile(fntFile);
        if (!bytes) {
            logWarning("bitmap font " + fntFile + ": file not found");
            return false;
        }
        std::shared_ptr<const Font> parsed = parseFont(*bytes, fntFile, fntFile);
        if (!parsed) return false;
        found = cache.emplace(fntFile, std::move(parsed)).first;
    }
    m_font = found->second;
    for (const std::string& page : m_font->pages) {
        Texture* texture = page.empty() ? nullptr : TextureCache::getInstance().addImage(page);
        // A page without a texture is still added as null, so indexes here match those in the
        // font. Its glyphs take up room but are not drawn.
        m_pages.emplace_back(texture);
    }
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_fntFile = fntFile;
    m_text = text;
    m_align = hAlign;
    rebuild();
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void BitmapLabel::setAlignment(TextHAlignment align) {
    if (align == m_align) return;
    m_align = align;
    rebuild();
}

// Lays every line out from the left first, recording its width and first quad, then shifts lines
// for centre or right alignment. Two steps are needed because the widest line is known only once
// all are measured.
void BitmapLabel::rebuild() {
    m_vertices.clear();
    m_pageOfQuad.clear();
    if (!m_font) return;
    const std::vector<uint32_t> codes = decodeUtf8(m_text);
    const float lineHeight = static_cast<float>(m_font->lineHeight);
    // A final newline adds an empty line, and empty text still has one line's height.
    const size_t lineCount = 1 + static_cast<size_t>(std::count(codes.begin(), codes.end(), uint32_t{'\n'}));
    const float height = lineHeight * static_cast<float>(lineCount);
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());

    std::vector<float> lineWidths;
    // One entry per line, giving its first quad: if all glyphs are drawn, "AB\nC" yields 0 and 2.
    std::vector<size_t> lineFirstQuad{0};
    float pen = 0.f;
    size_t line = 0;
    uint32_t previous = 0;
    for (uint32_t code : codes) {
        if (code == '\n') {
            lineWidths.push_back(pen);
            lineFirstQuad.push_back(m_pageOfQuad.size());
            pen = 0.f;
            ++line;
            // Zero means no glyph before this one, so kerning never reaches across a line break.
            previous = 0;
            continue;
        }
        const auto found = m_font->glyphs.find(code);
        // An unknown character takes no room and leaves previous alone, so its neighbours are
        // kerned as if they were adjacent.
        if (found == m_font->glyphs.end()) continue;
        const Glyph& g = found->second;
        const float kern = previous ? static_cast<float>(m_font->kerningBetween(previous, code)) : 0.f;
        previous = code;
        pen += kern;
        const Texture* page = m_pages[static_cast<size_t>(g.page)].get();
        // Glyphs without an area, such as a typical space, make no quad but still advance the pen
        // below.
        if (g.width > 0 && g.height > 0 && page) {
            // Glyph offsets count down from the top of the line; we build upwards.
            const float x0 = pen + static_cast<float>(g.xOffset);
            // With two lines of height 20, the second line and a y offset of 3 give 40 - 20 - 3 =
            // 17 as the top edge.
            const float top = height - static_cast<float>(line) * lineHeight - static_cast<float>(g.yOffset);
            const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
            Vertex quad[4];
            Sprite::texCoordsForRect(page, Rect(static_cast<float>(g.x), static_cast<float>(g.y), w, h), false, false,
                                     false, quad);
            // Corners run bottom left, bottom right, top left, top right.
            quad[0].x = x0;     quad[0].y = top - h;
            quad[1].x = x0 + w; quad[1].y = top - h;
            quad[2].x = x0;     quad[2].y = top;
            quad[3].x = x0 + w; quad[3].y = top;
            for (Vertex& v : quad) {
                v.color = color;
                m_vertices.push_back(v);
            }
            // Added once per four vertices; both the alignment step and draw find the vertices of
            // quad q at q * 4.
            m_pageOfQuad.push_back(static_cast<uint32_t>(g.page));
        }
        pen += static_cast<float>(g.xAdvance);
    }
    // The last line has no newline to close it, so its width is stored here.
    lineWidths.push_back(pen);

    const float width = lineWidths.empty() ? 0.f : *std::max_element(lineWidths.begin(), lineWidths.end());
    if (m_align != TextHAlignment::Left) {
        const float share = m_align == TextHAlignment::Center ? 0.5f : 1.f;
        for (size_t l = 0; l < lineWidths.size(); ++l) {
            const float shift = (width - lineWidths[l]) * share;
            const size_t last = l + 1 < lineFirstQuad.size() ? lineFirstQuad[l + 1] : m_pageOfQuad.size();
            for (size_t q = lineFirstQuad[l]; q < last; ++q)
                for (size_t k = 0; k < 4; ++k) m_vertices[q * 4 + k].x += shift;
        }
    }
    // The width comes from pen advances, so a glyph's ink may reach past the content size.
    setContentSize(Size(width, height));
}

// Works on a copy of each quad, leaving m_vertices in content space for the next frame. Colour and
// opacity are read here, so they take effect without a rebuild.
void BitmapLabel::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (size_t q = 0; q < m_pageOfQuad.size(); ++q) {
        Vertex quad[4];
        for (size_t k = 0; k < 4; ++k) {
            quad[k] = m_vertices[q * 4 + k];
            const Vec2 p = transform.apply({quad[k].x, quad[k].y});
            quad[k].x = p.x;
            quad[k].y = p.y;
            quad[k].color = color;
        }
        renderer.drawQuad(m_pages[m_pageOfQuad[q]].get(), m_blend, quad);
    }
}

} // namespace engine
