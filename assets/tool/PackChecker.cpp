/*
 * Walks a pack folder, picks a check for each file by its extension and gathers what is wrong in a
 * shared report. Property lists that hold frames and bitmap fonts go further than parsing: they
 * lead to the textures they name, whose real pixel sizes then bound the rects inside them. One map
 * of frame names lives for the whole walk, so a name used by two sheets shows up when the second
 * is read. A problem in one file is reported and the walk moves on, so a single run can list many.
 */
#include "PackChecker.h"

#include "Fields.h"
#include "FileText.h"
#include "ImageWriter.h"
#include "Plist.h"

#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace assetgen {

namespace {

std::optional<std::vector<uint8_t>> readBytes(const fs::path& path) {
    auto text = readWholeFile(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

struct SheetContext {
    const fs::path& root;
    Report& report;
    std::map<std::string, std::string>& frameOwners; // frame name -> sheet
};

// Reports a missing or non-PNG texture against `rel`, the sheet or font that names it, not against
// the picture. An empty result therefore means the error is already reported, and callers just
// skip the checks that need a size.
std::optional<ImageSize> textureSize(const fs::path& file, const std::string& rel, const std::string& named, Report& report) {
    auto bytes = readBytes(file);
    if (!bytes) {
        report.error(rel, "texture \"" + named + "\" does not exist");
        return std::nullopt;
    }
    auto size = ImageWriter::pngSize(*bytes);
    if (!size) report.error(rel, "texture \"" + named + "\" is not a PNG");
    return size;
}

// Stops early only when there are no frames to walk. A texture that can't be measured leaves
// `size` empty, which turns off the bounds tests but not those for names, rect syntax and
// trimming.
void checkSheet(const PlistValue& root, const fs::path& file, const std::string& rel, SheetContext& context) {
    const PlistValue* frames = root.find("frames");
    const PlistValue* metadata = root.find("metadata");
    if (!frames || frames->type != PlistValue::Type::Dict) {
        context.report.error(rel, "\"frames\" is not a dict");
        return;
    }
    std::optional<ImageSize> size;
    std::string textureName;
    if (metadata && metadata->type == PlistValue::Type::Dict) {
        const PlistValue* name = metadata->find("textureFileName");
        if (name && name->type == PlistValue::Type::String) textureName = name->text;
    }
    if (textureName.empty()) {
        // The engine falls back to the sheet's own name with .png.
        textureName = file.stem().string() + ".png";
    }
    // The name is taken relative to the sheet's own folder, so ui/hud.plist without a texture name
    // looks for ui/hud.png.
    size = textureSize(file.parent_path() / textureName, rel, textureName, context.report);
    if (size && metadata) {
        const PlistValue* declared = metadata->find("size");
        auto pair = declared && declared->type == PlistValue::Type::String ? parsePair(declared->text) : std::nullopt;
        // A missing size is accepted; one that is present must parse and match the PNG exactly.
        if (declared && (!pair || pair->first != size->width || pair->second != size->height)) {
            context.report.error(rel, "metadata size " + (declared ? declared->text : std::string()) + " differs from the texture's " +
                                          std::to_string(size->width) + "x" + std::to_string(size->height));
        }
    }
    for (std::size_t i = 0; i < frames->keys.size(); ++i) {
        const std::string& name = frames->keys[i];
        const PlistValue& entry = frames->items[i];
        std::string where = "frame \"" + name + "\": ";
        // emplace leaves an existing entry alone, so the owner named in the message stays the
        // first sheet that had the frame. The name is claimed before the entry is examined, so a
        // malformed frame still holds it.
        auto [owner, inserted] = context.frameOwners.emplace(name, rel);
        if (!inserted) {
            context.report.error(rel, where + "the name is also a frame of " + owner->second);
        }
        if (entry.type != PlistValue::Type::Dict) {
            context.report.error(rel, where + "not a dict");
            continue;
        }
        const PlistValue* rectText = entry.find("frame");
        auto rect = rectText && rectText->type == PlistValue::Type::String ? parseRect(rectText->text) : std::nullopt;
        if (!rect) {
            context.report.error(rel, where + "\"frame\" is not \"{{x,y},{w,h}}\"");
            continue;
        }
        auto [pos, extent] = *rect;
        const PlistValue* rotated = entry.find("rotated");
        // Only a real boolean true counts; a string "true" leaves the frame unrotated.
        bool bRotated = rotated && rotated->type == PlistValue::Type::True;
        // The rect stores the upright size, while a rotated frame lies on its side in the texture.
        // With {{2,2},{10,30}} rotated, w is 30 and h is 10, so it reaches to x 32 and y 12.
        // Touching the texture's edge is allowed.
        double w = bRotated ? extent.second : extent.first;
        double h = bRotated ? extent.first : extent.second;
        if (extent.first <= 0 || extent.second <= 0) {
            context.report.error(rel, where + "has an empty rect");
        } else if (size && (pos.first < 0 || pos.second < 0 || pos.first + w > size->width || pos.second + h > size->height)) {
            context.report.error(rel, where + "rect " + rectText->text + " lies outside the " + std::to_string(size->width) + "x" +
                                          std::to_string(size->height) + " texture");
        }
        const PlistValue* sourceText = entry.find("sourceSize");
        auto source = sourceText && sourceText->type == PlistValue::Type::String ? parsePair(sourceText->text) : std::nullopt;
        const PlistValue* offsetText = entry.find("offset");
        auto offset = offsetText && offsetText->type == PlistValue::Type::String ? parsePair(offsetText->text) : std::nullopt;
        if (!source || !offset) {
            context.report.error(rel, where + "\"sourceSize\" or \"offset\" is not \"{a,b}\"");
            continue;
        }
        const auto [sourceW, sourceH] = source.value();
        const auto [offsetX, offsetY] = offset.value();
        // The offset runs from centre to centre, so it can be at most half the trimmed-away space.
        // With a source width of 100 and a rect 60 wide, 40 is left: offset 20 gives 40 and
        // passes, 21 gives 42 and fails. The upright extent is used here, since sourceSize is not
        // swapped for rotation.
        if (sourceW < extent.first || sourceH < extent.second || std::abs(offsetX) * 2 > sourceW - extent.first ||
            std::abs(offsetY) * 2 > sourceH - extent.second) {
            context.report.error(rel, where + "the trimmed rect does not fit its source size at its offset");
        }
    }
}

// Reads the font in one pass, so page lines must come before the chars that use them. A page whose
// texture failed is not stored, and its chars are then reported as well.
void checkBitmapFont(const std::string& text, const fs::path& file, const std::string& rel, Report& report) {
    std::istringstream lines(text);
    std::map<int, ImageSize> pages;
    bool bSawChar = false;
    auto value = [](const std::string& line, const std::string& key) -> std::string {
        // The leading space makes the key match only at the start of a word. In page id=0
        // file="a.png" the match is at 9, adding 4 + 2 lands on the quote at 15, and the text up
        // to the next quote is a.png. A missing key or an unclosed quote gives an empty string.
        std::size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) return {};
        at += key.size() + 2;
        if (at < line.size() && line[at] == '"') {
            std::size_t end = line.find('"', at + 1);
            return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
        }
        std::size_t end = line.find(' ', at);
        return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    // atoi turns an absent or non-numeric value into 0, so a char without a page field is looked
    // up on page 0.
    auto number = [&](const std::string& line, const std::string& key) { return std::atoi(value(line, key).c_str()); };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("page ", 0) == 0) {
            std::string name = value(line, "file");
            auto size = textureSize(file.parent_path() / name, rel, name, report);
            if (size) pages[number(line, "id")] = *size;
        } else if (line.rfind("char ", 0) == 0) {
            // Set before the page lookup, so a char on an unknown page still counts as a char line
            // for the final test.
            bSawChar = true;
            auto page = pages.find(number(line, "page"));
            if (page == pages.end()) {
                report.error(rel, "char " + value(line, "id") + " is on a page that does not exist");
                continue;
            }
            int x = number(line, "x"), y = number(line, "y"), w = number(line, "width"), h = number(line, "height");
            // Zero width or height passes, unlike in sheets, since a glyph such as a space may
            // have no pixels.
            if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > page->second.width || y + h > page->second.height) {
                report.error(rel, "char " + value(line, "id") + " lies outside its page");
            }
        }
    }
    if (pages.empty() || !bSawChar) {
        report.error(rel, "not a text bitmap font (no page or no char lines)");
    }
}

// The pack is also the binary folder CMake made for assets/, where it keeps a few files of its own.
bool isBuildSystemFile(const std::string& name) {
    return name == "CMakeFiles" || name == "Makefile" || name == "cmake_install.cmake" || name == "CTestTestfile.cmake";
}

} // namespace

bool PackChecker::check(const std::string& packDir) {
    fs::path root(packDir);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        m_report.error(packDir, "is not a folder");
        return false;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it.depth() == 0 && isBuildSystemFile(it->path().filename().string())) {
            // Without this the walk would still enter the skipped folder, where the depth is no
            // longer 0 and nothing would be filtered.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().filename().string()[0] != '.') files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the messages, and which sheet owns a duplicate
    // frame name, the same from run to run.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> frameOwners;
    SheetContext sheets{root, m_report, frameOwners};
    int checked = 0;
    for (const fs::path& file : files) {
        std::string rel = fs::relative(file, root).generic_string();
        auto bytes = readBytes(file);
        if (!bytes) {
            m_report.error(rel, "cannot read the file");
            continue;
        }
        std::string text(bytes->begin(), bytes->end());
        ++checked;
        if (endsWith(rel, ".plist") || endsWith(rel, ".xml")) {
            std::string error;
            auto plist = Plist::parse(text, error);
            if (!plist) {
                m_report.error(rel, "not a well-formed property list: " + error);
            } else if (plist->type == PlistValue::Type::Dict && plist->find("frames")) {
                checkSheet(*plist, file, rel, sheets);
            }
        } else if (endsWith(rel, ".json") || endsWith(rel, ".ExportJson")) {
            parseJsonText(text, rel, m_report);
        } else if (endsWith(rel, ".fnt")) {
            checkBitmapFont(text, file, rel, m_report);
        } else if (endsWith(rel, ".png")) {
            // Whole, not by its header: the headless game reads headers only, and a cut or
            // flipped picture would reach players drawn half grey or not at all.
            if (!ImageWriter::pngSize(*bytes))
                m_report.error(rel, "not a PNG");
            else if (const std::string problem = ImageWriter::pngProblem(*bytes); !problem.empty())
                m_report.error(rel, "a damaged PNG: " + problem);
        } else if (endsWith(rel, ".jpg") || endsWith(rel, ".jpeg")) {
            // The length test comes first because the next two read bytes 0 and 1.
            if (bytes->size() < 4 || (*bytes)[0] != 0xFF || (*bytes)[1] != 0xD8)
                m_report.error(rel, "not a JPEG");
            else if (const std::string problem = ImageWriter::jpegProblem(*bytes); !problem.empty())
                m_report.error(rel, "a damaged JPEG: " + problem);
        } else if (endsWith(rel, ".ogg")) {
            if (text.rfind("OggS", 0) != 0 || text.find("vorbis") == std::string::npos) m_report.error(rel, "not Ogg Vorbis");
        } else if (endsWith(rel, ".ttf") || endsWith(rel, ".ttc") || endsWith(rel, ".otf")) {
            // The first signature begins with a zero byte, so its length is given explicitly;
            // built from a plain literal, the string would be empty.
            if (text.size() < 4 || (text.compare(0, 4, std::string("\0\1\0\0", 4)) != 0 && text.compare(0, 4, "ttcf") != 0 &&
                                    text.compare(0, 4, "OTTO") != 0 && text.compare(0, 4, "true") != 0)) {
                m_report.error(rel, "not a TrueType or OpenType font");
            }
        }
    }
    m_report.note("checked " + std::to_string(checked) + " files, " + std::to_string(frameOwners.size()) + " sprite frames in " + packDir);
    // Looks at the whole report, so an error recorded in it before this call also makes the result
    // false.
    return !m_report.failed();
}

} // namespace assetgen
