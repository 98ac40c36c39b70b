#include "engine/resource/SpriteFrameCache.h"

#include <charconv>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/resource/Files.h"
#include "engine/resource/PropertyList.h"
#include "engine/resource/TextureCache.h"

namespace engine {
namespace {

// A tiny cursor over "{...}" strings; whitespace is allowed between tokens.
class BraceReader {
public:
    explicit BraceReader(std::string_view text) : m_text(text) {}
    // On a mismatch the position stays in front of the unexpected character, past any whitespace.
    bool expect(char c) {
        skipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    bool number(float& out) {
        skipSpace();
        std::string_view rest = m_text.substr(m_pos);
        if (!rest.empty() && rest.front() == '+') {
            rest.remove_prefix(1);
            ++m_pos;
        }
        const auto result = NumberText::read(rest.data(), rest.data() + rest.size(), out);
        if (result.ec != std::errc() || !std::isfinite(out)) return false;
        // `rest` starts after a '+', which has already moved m_pos by one, so only the number
        // itself is added here. In "+12," the position moves by 1, then by 2, and stops at the
        // comma.
        m_pos += static_cast<size_t>(result.ptr - rest.data());
        return true;
    }
    bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
    bool atEnd() {
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    std::string_view m_text;
    size_t m_pos = 0;
};

// A dot counts as an extension only after the last slash: "ui/hero.plist" gives "ui/hero.png",
// while "ui.v2/hero" gives "ui.v2/hero.png".
std::string withPngExtension(const std::string& plist) {
    const auto dot = plist.find_last_of('.');
    const auto slash = plist.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

} // namespace

// "{{2,4},{32,16}}" gives origin 2,4 and size 32 x 16. Negative numbers are accepted, so range
// checks are up to the caller. `out` is written only once the whole text has matched.
bool SpriteFrameCache::parseRect(std::string_view text, Rect& out) {
    BraceReader reader(text);
    float x, y, w, h;
    if (!(reader.expect('{') && reader.pair(x, y) && reader.expect(',') && reader.pair(w, h) && reader.expect('}') &&
          reader.atEnd()))
        return false;
    out = Rect(x, y, w, h);
    return true;
}

bool SpriteFrameCache::parseVec2(std::string_view text, Vec2& out) {
    BraceReader reader(text);
    float x, y;
    if (!(reader.pair(x, y) && reader.atEnd())) return false;
    out = Vec2(x, y);
    return true;
}

bool SpriteFrameCache::parseSize(std::string_view text, Size& out) {
    Vec2 v;
    if (!parseVec2(text, v)) return false;
    out = Size(v.x, v.y);
    return true;
}

bool SpriteFrameCache::parseSheet(std::string_view bytes, std::string_view nameForLog, Sheet& out) {
    out = Sheet{};
    PlistValue root;
    std::string error;
    if (!PropertyList::tryParse(bytes, root, error)) {
        logWarning("sprite sheet " + std::string(nameForLog) + ": " + error);
        return false;
    }
    const PlistValue* frames = root.isDict() ? root.find("frames") : nullptr;
    if (!frames || !frames->isDict()) {
        logWarning("sprite sheet " + std::string(nameForLog) + ": no \"frames\" dict at the root");
        return false;
    }
    // Metadata is optional: a missing or mistyped entry, or a negative size, leaves the default in
    // `out` and does not fail the sheet.
    if (const PlistValue* metadata = root.find("metadata"); metadata && metadata->isDict()) {
        if (const PlistValue* texture = metadata->find("textureFileName"); texture && texture->type() == PlistValue::Type::String)
            out.textureFileName = texture->text();
        if (const PlistValue* size = metadata->find("size"); size && size->type() == PlistValue::Type::String) {
            Size parsed;
            if (parseSize(size->text(), parsed) && parsed.width >= 0.f && parsed.height >= 0.f) out.size = parsed;
        }
    }

    size_t skipped = 0;
    std::string firstSkipped;
    for (const PlistEntry& entry : frames->entries()) {
        SheetFrame frame;
        frame.name = entry.key;
        // `ok` is carried through the checks below, and each runs only while the earlier ones
        // passed. An absent optional field keeps its default, but one that is present with the
        // wrong type or unreadable text rejects the frame.
        bool ok = entry.value.isDict() && !entry.key.empty();
        const PlistValue* rect = ok ? entry.value.find("frame") : nullptr;
        // Only the lower bounds can be checked here, as the texture's size is not known until
        // addParsedSheet.
        ok = ok && rect && rect->type() == PlistValue::Type::String && parseRect(rect->text(), frame.rect) &&
             frame.rect.size.width > 0.f && frame.rect.size.height > 0.f && frame.rect.origin.x >= 0.f &&
             frame.rect.origin.y >= 0.f;
        if (ok) {
            if (const PlistValue* offset = entry.value.find("offset"))
                ok = offset->type() == PlistValue::Type::String && parseVec2(offset->text(), frame.offset);
        }
        if (ok) {
            if (const PlistValue* rotated = entry.value.find("rotated")) {
                ok = rotated->type() == PlistValue::Type::Boolean;
                frame.rotated = rotated->asBoolean();
            }
        }
        // Without a sourceSize entry the frame counts as untrimmed, so its full size is that of
        // its rect.
        frame.sourceSize = frame.rect.size;
        // A 30x40 rect with a sourceSize of 32x48 passes; with 28x48 it is rejected for its width.
        if (ok) {
            if (const PlistValue* source = entry.value.find("sourceSize"))
                // A trimmed frame cannot be larger than the picture it was cut from.
                ok = source->type() == PlistValue::Type::String && parseSize(source->text(), frame.sourceSize) &&
                     frame.sourceSize.width >= frame.rect.size.width && frame.sourceSize.height >= frame.rect.size.height;
        }
        if (!ok) {
            if (skipped++ == 0) firstSkipped = entry.key;
            continue;
        }
        out.frames.push_back(std::move(frame));
    }
    if (skipped > 0)
        logWarning("sprite sheet " + std::string(nameForLog) + ": skipped " + std::to_string(skipped) +
                   " frame(s) with bad fields, the first '" + firstSkipped.substr(0, 64) + "'");
    return true;
}

SpriteFrameCache::SpriteFrameCache(Engine&) {}

SpriteFrameCache& SpriteFrameCache::getInstance() { return Engine::get().service<SpriteFrameCache>(); }

// Names that resolve to the same full path share one key. A name Files cannot resolve serves as
// its own key, so a sheet handed over as bytes needs no file behind it.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    const std::string full = Files::getInstance().fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    FrameTrace::Scope scope("sheet", plist);
    const std::optional<std::string> bytes = Files::getInstance().getStringFromFile(plist);
    if (!bytes) {
        logWarning("sprite sheet " + plist + ": file not found");
        return false;
    }
    Sheet sheet;
    if (!parseSheet(*bytes, plist, sheet)) return false;

    Texture* texture = nullptr;
    if (!sheet.textureFileName.empty()) {
        const std::string textureName = TextureCache::resolveRelativeName(plist, sheet.textureFileName);
        if (textureName.empty())
            logWarning("sprite sheet " + plist + ": texture name '" + sheet.textureFileName.substr(0, 64) +
                       "' leaves the asset folder; using the sheet's own name");
        else if (Files::getInstance().isFileExist(textureName))
            texture = TextureCache::getInstance().addImage(textureName);
    }
    if (!texture) {
        const std::string fallback = withPngExtension(plist);
        if (Files::getInstance().isFileExist(fallback)) texture = TextureCache::getInstance().addImage(fallback);
    }
    if (!texture) {
        logWarning("sprite sheet " + plist + ": its texture cannot be loaded");
        return false;
    }
    return addParsedSheet(sheet, plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    // Tested before the loaded check, so a null texture fails even for a sheet that is already
    // loaded.
    if (!texture) {
        logWarning("sprite sheet " + plist + ": no texture given");
        return false;
    }
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    const std::optional<std::string> bytes = Files::getInstance().getStringFromFile(plist);
    if (!bytes) {
        logWarning("sprite sheet " + plist + ": file not found");
        return false;
    }
    return addSpriteFramesWithData(*bytes, plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The texture is fetched first, even when the sheet is already loaded, and a failure here
    // returns false without reading the sheet.
    Texture* texture = TextureCache::getInstance().addImage(textureFile);
    return texture ? addSpriteFramesWithFile(plist, texture) : false;
}

bool SpriteFrameCache::addSpriteFramesWithData(std::string_view bytes, const std::string& plist, Texture* texture) {
    if (!texture) return false;
    // A loaded sheet keeps the frames it has: `bytes` and `texture` are ignored and the call still
    // succeeds.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    Sheet sheet;
    return parseSheet(bytes, plist, sheet) && addParsedSheet(sheet, plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithSheet(const Sheet& sheet, const std::string& plist, Texture* texture) {
    if (!texture) return false;
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    return addParsedSheet(sheet, plist, texture);
}

// Expects a non-null texture and a sheet that is not loaded yet; the callers check both.
bool SpriteFrameCache::addParsedSheet(const Sheet& sheet, const std::string& plist, Texture* texture) {
    const std::string key = sheetKey(plist);
    const float textureW = static_cast<float>(texture->getPixelsWide());
    const float textureH = static_cast<float>(texture->getPixelsHigh());
    // operator[] creates the entry even when no frame fits the texture, so such a sheet still
    // counts as loaded.
    std::vector<std::string>& added = m_sheets[key];
    size_t outside = 0;
    for (const SheetFrame& frame : sheet.frames) {
        // A rotated frame lies on its side in the texture.
        const float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
        const float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
        // A rotated 20x50 frame at x 480 covers 50 pixels across and ends at 530, so a 512-wide
        // texture drops it; upright it would end at 500 and fit. Touching the edge exactly is
        // allowed.
        if (frame.rect.origin.x + w > textureW || frame.rect.origin.y + h > textureH) {
            ++outside;
            continue;
        }
        SpriteFrame* sprite = SpriteFrame::create(texture, frame.rect, frame.rotated, frame.offset, frame.sourceSize);
        // A name already in use is taken over, together with its owner. The earlier sheet still
        // lists the name, which is why removal compares owners.
        m_frames[frame.name] = sprite;
        m_owners[frame.name] = key;
        added.push_back(frame.name);
    }
    if (outside > 0)
        logWarning("sprite sheet " + plist + ": skipped " + std::to_string(outside) +
                   " frame(s) outside its texture of " + std::to_string(texture->getPixelsWide()) + "x" +
                   std::to_string(texture->getPixelsHigh()));
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return m_sheets.count(sheetKey(plist)) > 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const auto sheet = m_sheets.find(sheetKey(plist));
    if (sheet == m_sheets.end()) return;
    for (const std::string& name : sheet->second) {
        const auto owner = m_owners.find(name);
        // The name may have been removed on its own, or taken by a later sheet or by
        // addSpriteFrame; the frame is then not this sheet's to remove.
        if (owner == m_owners.end() || owner->second != sheet->first) continue;
        m_owners.erase(owner);
        m_frames.erase(name);
    }
    // Erased last, because the loop reads both the key and the names through this iterator.
    m_sheets.erase(sheet);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    m_frames[name] = frame;
    // Replacing the owner too means that removing a sheet which once added this name leaves the
    // new frame in place.
    m_owners[name] = std::string();
}

// The pointer is borrowed from the cache; a caller that keeps it past a removal needs its own
// reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

// The sheet's list in m_sheets keeps the name, and removeSpriteFramesFromFile passes over it
// because it has no owner left.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
    m_owners.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
    m_owners.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the reference m_frames itself holds. The owner goes first, since
        // `it->first` is gone once the frame is erased.
        if (it->second->getReferenceCount() == 1) {
            m_owners.erase(it->first);
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
    // A sheet that lost frames counts as not loaded, so that loading it again brings them back.
    for (auto sheet = m_sheets.begin(); sheet != m_sheets.end();) {
        // Any owner will do here: a name that another sheet has taken still counts as present.
        // Only the sheet's entry is dropped, and its surviving frames stay available by name.
        bool complete = true;
        for (const std::string& name : sheet->second)
            if (!m_owners.count(name)) complete = false;
        sheet = complete ? std::next(sheet) : m_sheets.erase(sheet);
    }
}

} // namespace engine
