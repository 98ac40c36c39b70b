/*
 * Turns a JSON manifest into textures and the text files that describe them. Each section's
 * entries go to their own builder, which checks the fields, paints on a Canvas and hands the
 * encoded bytes to the PackWriter. Sheets and bitmap fonts first paint or render their pieces,
 * then have SheetPacker place them, and rely on pieces, packer items and places sharing one index.
 * Most bad entries are reported and skipped, so one run can list many errors. The manifest's path
 * is kept in m_where for the writes, so one builder must not run two manifests at the same time.
 */
#include "SheetBuilder.h"

#include "Canvas.h"
#include "FileText.h"
#include "ImageWriter.h"
#include "Painter.h"
#include "Plist.h"
#include "SheetPacker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <filesystem>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Swaps the last extension, or appends one when the file name has none: "ui/main.plist" gives
// "ui/main.png", while in "v1.2/main" the dot belongs to a folder, so the result is
// "v1.2/main.png".
std::string withExtension(const std::string& path, const std::string& extension) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

std::string fileName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result holds a colour on every path, which is why callers dereference it unchecked. Absent
// or empty text gives the fallback quietly; malformed text is reported and then also gives the
// fallback, so the rest of the entry can still be checked.
std::optional<Rgba> colorField(const Fields& fields, const char* key, Rgba fallback) {
    std::string text = fields.string(key);
    if (text.empty()) {
        return fallback;
    }
    auto colour = parseColor(text);
    if (!colour) {
        fields.error(std::string("\"") + key + "\" must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    return colour.value_or(fallback);
}

// One painted sheet frame. `size` is what gets packed and `source` the untrimmed size; without
// trimming or an explicit "source" the two are equal.
struct Frame {
    std::string name;
    Size2i size;
    Size2i source;
    Vec2f offset;
    Canvas picture{0, 0};
};

// `left` and `top` place the fill, not the outline, which spreads out around that point. The
// outline goes down first so that the fill covers its inner part.
void drawGlyphInto(Canvas& canvas, const CoverageMask& fill, const CoverageMask* outline, int left, int top,
                   const Rgba& colour, const Rgba& outlineColour) {
    if (outline) {
        // The outline mask is larger by the same margin on all sides: a fill 10 wide with an
        // outline 14 wide gives r = 2, so the outline starts 2 pixels further left and up.
        int r = (outline->width - fill.width) / 2;
        for (int y = 0; y < outline->height; ++y)
            for (int x = 0; x < outline->width; ++x)
                canvas.blend(left - r + x, top - r + y, outlineColour, outline->at(x, y));
    }
    for (int y = 0; y < fill.height; ++y)
        for (int x = 0; x < fill.width; ++x)
            canvas.blend(left + x, top + y, colour, fill.at(x, y));
}

} // namespace

void SheetBuilder::trimFrame(Canvas& picture, Size2i& size, Vec2f& offset) {
    Canvas::Box box = picture.opaqueBounds();
    if (box.w == 0) {
        // Nothing drawn: keep one clear pixel in the middle, the engine needs a rect.
        box = Canvas::Box{picture.width() / 2, picture.height() / 2, 1, 1};
    }
    // Trimmed centre minus untrimmed centre, with y up as the sheets store it.
    offset.x = static_cast<float>(box.x) + static_cast<float>(box.w) / 2.f - static_cast<float>(picture.width()) / 2.f;
    // Picture rows count downwards, hence the swapped subtraction. In a 10 x 10 picture a box at
    // (2,0) sized 4 x 6 gives x = 2 + 2 - 5 = -1 and y = 5 - (0 + 3) = 2. Both offsets need the
    // full picture size, so they must be computed before the crop below.
    offset.y = static_cast<float>(picture.height()) / 2.f - (static_cast<float>(box.y) + static_cast<float>(box.h) / 2.f);
    size = Size2i{box.w, box.h};
    picture = picture.cropped(box);
}

// The caller must have checked that "vars" exists, since the pointer is used without a null test.
// A list longer than the sequence is accepted; one too short for `position` is an error.
std::optional<nlohmann::json> SheetBuilder::expandVars(const Fields& frame, int position) {
    const nlohmann::json* vars = frame.find("vars");
    if (!vars->is_object()) {
        frame.error("\"vars\" must map names to lists of texts, one per sequence frame");
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [key, list] : vars->items()) {
        if (!list.is_array() || static_cast<int>(list.size()) <= position || !list[static_cast<std::size_t>(position)].is_string()) {
            frame.error("\"vars\"." + key + " needs a text for every frame of the sequence");
            return std::nullopt;
        }
        values.emplace_back("{" + key + "}", list[static_cast<std::size_t>(position)].get<std::string>());
    }
    // Substitutes in every string of the frame's description, keys untouched.
    std::function<void(nlohmann::json&)> substitute = [&](nlohmann::json& node) {
        if (node.is_string()) {
            std::string text = node.get<std::string>();
            for (const auto& [token, value] : values) {
                // The search resumes after the inserted value, so a value that contains its own
                // token, such as "{n}" replaced by "x{n}", does not loop forever.
                for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
                    text.replace(at, token.size(), value);
                }
            }
            node = text;
        } else if (node.is_structured()) {
            for (auto& child : node) substitute(child);
        }
    };
    nlohmann::json copy = frame.json();
    // Work happens on a copy, so the next sequence frame starts again from the unexpanded tokens.
    // "vars" goes first, which keeps its lists out of the substitution.
    copy.erase("vars");
    substitute(copy);
    return copy;
}

// True only when the picture was both encoded and written; callers use this to decide whether the
// describing file may follow.
bool SheetBuilder::writePng(const Fields& entry, const std::string& path, const Canvas& canvas) {
    auto png = ImageWriter::encodePng(canvas);
    if (!png) {
        entry.error("cannot encode " + path);
        return false;
    }
    return m_out.write(path, *png, m_where);
}

// With index 7, "run_%d" gives "run_7", "run_%03d" gives "run_007" and "run_%3d" pads with spaces.
// A pattern without a placeholder is refused as well, because all frames of the sequence would get
// the same name.
std::optional<std::string> SheetBuilder::formatIndexedName(const std::string& pattern, int index) {
    std::string out;
    bool bUsed = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        std::size_t j = i + 1;
        int width = 0;
        bool bZero = j < pattern.size() && pattern[j] == '0';
        // A leading zero is read as a digit too and adds nothing to the width. Reading stops once
        // the width reaches 10, so it cannot exceed 99; a further digit then fails the test for
        // 'd'.
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 10) {
            width = width * 10 + (pattern[j] - '0');
            ++j;
        }
        if (j >= pattern.size() || pattern[j] != 'd' || bUsed) {
            return std::nullopt;
        }
        std::string digits = std::to_string(index);
        if (static_cast<int>(digits.size()) < width) {
            digits.insert(0, static_cast<std::size_t>(width) - digits.size(), bZero ? '0' : ' ');
        }
        out += digits;
        bUsed = true;
        // Leaves i on the 'd', and the loop's own increment steps past it.
        i = j;
    }
    if (!bUsed) {
        return std::nullopt;
    }
    return out;
}

// For "ui/main.png" seen from "ui/main.plist" the result is "main.png". The work is purely on the
// text of the paths, so neither file has to exist, and the separators come out as forward slashes
// on any platform.
std::string SheetBuilder::relativeTo(const std::string& file, const std::string& from) {
    std::filesystem::path base = std::filesystem::path(from).parent_path();
    return std::filesystem::path(file).lexically_relative(base.empty() ? std::filesystem::path(".") : base).generic_string();
}

// An unknown section is an error but does not stop the known ones from being built.
void SheetBuilder::build(const nlohmann::json& manifest, const std::string& where) {
    m_where = where;
    Fields root(manifest, where, "", m_report);
    static const std::set<std::string> known = {"sheets", "pictures", "digits", "bmfonts", "comment"};
    for (const auto& [key, value] : root.json().items()) {
        if (!known.count(key)) {
            root.error("unknown section \"" + key + "\" (sheets, pictures, digits, bmfonts)");
        }
    }
    for (const Fields& sheet : root.objects("sheets")) buildSheet(sheet);
    for (const Fields& picture : root.objects("pictures")) buildPicture(picture);
    for (const Fields& digits : root.objects("digits")) buildDigits(digits);
    for (const Fields& font : root.objects("bmfonts")) buildBitmapFont(font);
}

void SheetBuilder::buildSheet(const Fields& sheet) {
    std::string plistPath = sheet.requiredString("plist");
    if (plistPath.empty()) return;
    if (!endsWith(plistPath, ".plist")) {
        sheet.error("\"plist\" must end in .plist");
        return;
    }
    std::string texturePath = sheet.string("texture", withExtension(plistPath, ".png"));
    if (!endsWith(texturePath, ".png")) {
        sheet.error("\"texture\" must end in .png");
        return;
    }
    // Out-of-range spacing is pulled into range without a message. With the default padding of 2
    // extrude can be at most 1, and with padding 0 or 1 it becomes 0.
    int padding = std::clamp(sheet.integer("padding", 2), 0, 16);
    // Half the gap at most, so that two neighbours' copies never meet.
    int extrude = std::clamp(sheet.integer("extrude", 1), 0, padding / 2);
    bool bPowerOfTwo = sheet.flag("powerOfTwo", true);
    bool bTrimSheet = sheet.flag("trim", false);

    // Frames are all painted before anything is packed, because trimming can change the sizes the
    // packer needs. `names` spans all entries, so a sequence cannot collide with a single frame
    // either.
    std::vector<Frame> frames;
    std::set<std::string> names;
    for (const Fields& entry : sheet.objects("frames")) {
        std::string pattern = entry.requiredString("name");
        auto size = entry.size("size", true);
        if (pattern.empty() || !size) continue;
        auto source = entry.size("source", false).value_or(*size);
        Vec2f offset = entry.vec2("offset").value_or(Vec2f{});
        bool bTrim = entry.flag("trim", bTrimSheet);
        // Trimming computes the offset and keeps "size" as the untrimmed size, so values given by
        // hand would contradict it. This also catches a "trim" inherited from the sheet; such an
        // entry must set "trim" to false.
        if (bTrim && (entry.has("source") || entry.has("offset"))) {
            entry.error("a trimmed frame takes its offset from its picture: give \"size\" only");
            continue;
        }
        if (source.w < size->w || source.h < size->h) {
            entry.error("\"source\" (the untrimmed size) must be at least \"size\"");
            continue;
        }
        // The trimmed picture must lie inside the untrimmed one, or the engine would draw it
        // outside the sprite's own bounds.
        if (std::fabs(offset.x) * 2 > static_cast<float>(source.w - size->w) ||
            std::fabs(offset.y) * 2 > static_cast<float>(source.h - size->h)) {
            // With a source 100 wide and a size 60 wide, 40 pixels are spare, 20 on either side of
            // the centre: an x offset of 20 passes and 21 is refused.
            entry.error("\"offset\" moves the trimmed picture out of its untrimmed size");
            continue;
        }
        // A frame without "sequence" runs the loop below once, with index 0 and its name taken
        // literally, so a '%' in it is not expanded.
        std::vector<int> indices{0};
        bool bSequence = entry.has("sequence");
        if (bSequence) {
            const nlohmann::json* range = entry.find("sequence");
            // The type checks come first because get<int>() throws on a value that is not a
            // number. The last test limits a sequence to 1000 frames.
            if (!range->is_array() || range->size() != 2 || !(*range)[0].is_number_integer() ||
                !(*range)[1].is_number_integer() || (*range)[0].get<int>() > (*range)[1].get<int>() ||
                (*range)[1].get<int>() - (*range)[0].get<int>() > 999) {
                entry.error("\"sequence\" must be [first, last] with first <= last");
                continue;
            }
            indices.clear();
            for (int i = (*range)[0].get<int>(); i <= (*range)[1].get<int>(); ++i) indices.push_back(i);
        }
        for (int index : indices) {
            std::string name = pattern;
            if (bSequence) {
                auto formatted = formatIndexedName(pattern, index);
                if (!formatted) {
                    entry.error("a sequence name needs exactly one %d or %0Nd");
                    // A bad pattern fails for any index, so the whole sequence ends here with one
                    // message, whereas a duplicate name below skips just that frame.
                    break;
                }
                name = *formatted;
            }
            // Names become dict keys in the property list, where Plist::parse refuses duplicates.
            if (!names.insert(name).second) {
                entry.error("frame \"" + name + "\" appears twice in the sheet");
                continue;
            }
            Frame frame{name, *size, source, offset, Canvas(size->w, size->h)};
            Painter painter(frame.picture, m_text);
            if (bSequence && entry.has("vars")) {
                // "vars" lists are indexed by place in the sequence, not by frame number: for [5,
                // 8], frame 6 takes the text at position 1.
                auto expanded = expandVars(entry, index - indices.front());
                if (!expanded) break;
                painter.drawPicture(Fields(*expanded, entry.where(), entry.context(), entry.report()), name, index);
            } else {
                painter.drawPicture(entry, name, bSequence ? index : 0);
            }
            // Must follow the drawing, since it measures the painted pixels. `source` stays at the
            // untrimmed size, which lets the offset be read against it later.
            if (bTrim) trimFrame(frame.picture, frame.size, frame.offset);
            frames.push_back(std::move(frame));
        }
    }
    // Refused entries are simply left out, so this fires only when no frame at all was painted.
    if (frames.empty()) {
        sheet.error("the sheet has no frames");
        return;
    }
    // Built in frame order from the trimmed sizes; packed->places[i] therefore belongs to
    // frames[i].
    std::vector<SheetPacker::Item> items;
    for (const Frame& f : frames) items.push_back({f.size.w, f.size.h});
    auto packed = SheetPacker::pack(items, padding, bPowerOfTwo);
    if (!packed) {
        sheet.error("the frames do not fit in a 4096 x 4096 texture");
        return;
    }
    Canvas texture(packed->width, packed->height);
    PlistValue framesDict = PlistValue::dict();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const PackedRect& at = packed->places[i];
        texture.paste(f.picture, at.x, at.y);
        // Extruding comes after the paste because it works from the pixels now in the texture, and
        // its reach stays within the padding around the frame.
        texture.extrude(at.x, at.y, f.size.w, f.size.h, extrude);
        PlistValue entry = PlistValue::dict();
        // The rect is the frame's place in the texture, for example "{{2,2},{60,40}}". It leaves
        // out the extruded border.
        entry.set("frame", PlistValue::string(formatRect(at.x, at.y, f.size.w, f.size.h)));
        entry.set("offset", PlistValue::string(formatPair(f.offset.x, f.offset.y)));
        // The packer places items without turning them.
        entry.set("rotated", PlistValue::boolean(false));
        entry.set("sourceSize", PlistValue::string(formatPair(f.source.w, f.source.h)));
        framesDict.set(f.name, std::move(entry));
    }
    PlistValue metadata = PlistValue::dict();
    metadata.set("format", PlistValue::integer(2));
    metadata.set("size", PlistValue::string(formatPair(packed->width, packed->height)));
    // Stored relative to the property list's own folder, so the pair can be moved together.
    metadata.set("textureFileName", PlistValue::string(relativeTo(texturePath, plistPath)));
    PlistValue root = PlistValue::dict();
    root.set("frames", std::move(framesDict));
    root.set("metadata", std::move(metadata));

    // The texture goes first; if it fails, no property list is written that would name a picture
    // the pack lacks.
    if (!writePng(sheet, texturePath, texture)) return;
    m_out.write(plistPath, Plist::write(root), m_where);
}

void SheetBuilder::buildPicture(const Fields& picture) {
    std::string path = picture.requiredString("path");
    auto size = picture.size("size", true);
    if (path.empty() || !size) return;
    bool bJpeg = endsWith(path, ".jpg") || endsWith(path, ".jpeg");
    if (!bJpeg && !endsWith(path, ".png")) {
        picture.error("\"path\" must end in .png or .jpg");
        return;
    }
    Canvas canvas(size->w, size->h);
    Painter painter(canvas, m_text);
    painter.drawPicture(picture, fileName(path), 0);
    // JPEG has no alpha channel, so its encoder is also given an opaque black. "quality" is read
    // for JPEG alone and is held to 10 to 100.
    auto bytes = bJpeg ? ImageWriter::encodeJpeg(canvas, std::clamp(picture.integer("quality", 85), 10, 100), Rgba{0, 0, 0, 1})
                       : ImageWriter::encodePng(canvas);
    if (!bytes) {
        picture.error("cannot encode the picture");
        return;
    }
    m_out.write(path, *bytes, m_where);
}

void SheetBuilder::buildDigits(const Fields& digits) {
    std::string path = digits.requiredString("path");
    auto cell = digits.size("cell", true);
    if (path.empty() || !cell) return;
    if (!endsWith(path, ".png")) {
        digits.error("\"path\" must end in .png");
        return;
    }
    // Decoded to code points, so that one element is one cell even when a character takes several
    // bytes.
    std::u32string chars = decodeUtf8(digits.string("chars", "0123456789"));
    if (chars.empty()) {
        digits.error("\"chars\" is empty");
        return;
    }
    // A character-map label finds glyph c at cell (c - first), so the characters must run on
    // without gaps.
    for (std::size_t i = 1; i < chars.size(); ++i) {
        // For "0123456789" the element at 3 must be '0' + 3; "012345678." fails at its last
        // character.
        if (chars[i] != chars[0] + i) {
            digits.error("\"chars\" must be consecutive characters (the label finds glyph c in cell c - first)");
            return;
        }
    }
    if (cell->w * static_cast<int>(chars.size()) > 8192) {
        digits.error("the row of cells is wider than 8192 pixels");
        return;
    }
    TextStyle style;
    style.font = digits.string("font", "latin");
    // By default the text takes 17/20 of the cell height, so a cell 40 high gets size 34, with 6
    // as the floor for tiny cells.
    style.size = digits.integer("fontSize", std::max(6, cell->h * 17 / 20));
    style.color = *colorField(digits, "color", Rgba{1, 1, 1, 1});
    if (digits.has("outline")) {
        style.outline = *colorField(digits, "outline", style.outline);
        style.outlineWidth = digits.number("outlineWidth", 2.f);
    }
    style.maxWidth = static_cast<float>(cell->w);
    Canvas canvas(cell->w * static_cast<int>(chars.size()), cell->h);
    // Each glyph is centred in its own cell, drawn alone so a wide glyph cannot shrink the rest.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        Canvas glyph(cell->w, cell->h);
        Painter painter(glyph, m_text);
        std::string utf8;
        char32_t c = chars[i];
        // Encodes the code point back to UTF-8 for drawText, with one, two or three bytes by
        // range. U+00E9 takes the second branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
        if (c < 0x80) utf8 = static_cast<char>(c);
        else if (c < 0x800) { utf8 += static_cast<char>(0xC0 | (c >> 6)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
        else { utf8 += static_cast<char>(0xE0 | (c >> 12)); utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
        painter.drawText(utf8, Vec2f{static_cast<float>(cell->w) / 2.f, static_cast<float>(cell->h) / 2.f}, style);
        // Cells touch without padding, so glyph i starts exactly at i times the cell width, as the
        // label computes it.
        canvas.paste(glyph, static_cast<int>(i) * cell->w, 0);
    }
    if (!writePng(digits, path, canvas)) return;
}

void SheetBuilder::buildBitmapFont(const Fields& font) {
    std::string fntPath = font.requiredString("fnt");
    if (fntPath.empty()) return;
    if (!endsWith(fntPath, ".fnt")) {
        font.error("\"fnt\" must end in .fnt");
        return;
    }
    std::string texturePath = font.string("texture", withExtension(fntPath, ".png"));
    std::string alias = font.string("font", "latin");
    int size = std::clamp(font.integer("size", 24), 6, 256);
    int padding = std::clamp(font.integer("padding", 2), 0, 16);
    Rgba colour = *colorField(font, "color", Rgba{1, 1, 1, 1});
    Rgba outlineColour = *colorField(font, "outline", Rgba{0, 0, 0, 1});
    // The outline colour has a default, but a missing "outline" gives width 0, which switches off
    // both the mask and the extra margin.
    float outlineWidth = font.has("outline") ? std::clamp(font.number("outlineWidth", 2.f), 0.f, 8.f) : 0.f;
    std::u32string chars;
    if (font.has("chars")) {
        chars = decodeUtf8(font.string("chars"));
    } else {
        // Without "chars" the font covers printable ASCII, 32 to 126, which makes 95 glyphs.
        for (char32_t c = 32; c < 127; ++c) chars.push_back(c);
    }
    // unique() drops only neighbouring repeats, so the sort must come first. It also puts the char
    // lines in ascending order of id.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    if (chars.empty()) {
        font.error("\"chars\" is empty");
        return;
    }
    FontMetrics metrics = m_text.metrics(alias, size);
    // Whole pixels added on each side of a glyph; a width of 1.5 reserves 2.
    int grow = static_cast<int>(std::ceil(outlineWidth));
    struct Glyph {
        char32_t id;
        CoverageMask fill;
        std::optional<CoverageMask> outline;
        int width = 0, height = 0, xoffset = 0, yoffset = 0, advance = 0;
    };
    std::vector<Glyph> glyphs;
    std::vector<SheetPacker::Item> items;
    for (char32_t c : chars) {
        Glyph g{c, m_text.renderGlyph(c, alias, size), std::nullopt};
        if (outlineWidth > 0.f && g.fill.width > 0) g.outline = g.fill.dilated(outlineWidth);
        // A glyph without pixels, such as a space, keeps an empty box and no outline, but still
        // has its advance.
        g.width = g.fill.width > 0 ? g.fill.width + 2 * grow : 0;
        g.height = g.fill.height > 0 ? g.fill.height + 2 * grow : 0;
        g.xoffset = -g.fill.originX - grow;
        // The box starts `grow` above the glyph and the line's base moved down by `grow` too.
        g.yoffset = metrics.ascender - g.fill.baseline;
        g.advance = g.fill.advance + grow;
        // Empty glyphs still take a 1 x 1 place, so the indices of glyphs and places stay aligned.
        items.push_back({std::max(g.width, 1), std::max(g.height, 1)});
        glyphs.push_back(std::move(g));
    }
    auto packed = SheetPacker::pack(items, padding, true);
    if (!packed) {
        font.error("the glyphs do not fit in a 4096 x 4096 texture");
        return;
    }
    Canvas texture(packed->width, packed->height);
    std::ostringstream fnt;
    fnt << "info face=\"" << alias << "\" size=" << size << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
        << padding << "," << padding << " outline=" << grow << "\n";
    // The line grows by both margins and the base by the upper one, which leaves room for outlines
    // above and below.
    fnt << "common lineHeight=" << metrics.lineHeight + 2 * grow << " base=" << metrics.ascender + grow << " scaleW=" << packed->width
        << " scaleH=" << packed->height << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << relativeTo(texturePath, fntPath) << "\"\n";
    fnt << "chars count=" << glyphs.size() << "\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const PackedRect& at = packed->places[i];
        if (g.width > 0) {
            // The packed place is the corner of the outlined box, so the fill goes in by `grow`
            // and the outline fills the margin.
            drawGlyphInto(texture, g.fill, g.outline ? &*g.outline : nullptr, at.x + grow, at.y + grow, colour, outlineColour);
        }
        // Empty glyphs are listed with a zero rect instead of their 1 x 1 place, because the text
        // still needs their xadvance.
        fnt << "char id=" << static_cast<uint32_t>(g.id) << " x=" << (g.width > 0 ? at.x : 0) << " y=" << (g.width > 0 ? at.y : 0)
            << " width=" << g.width << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    if (!writePng(font, texturePath, texture)) return;
    m_out.write(fntPath, fnt.str(), m_where);
}

} // namespace assetgen
